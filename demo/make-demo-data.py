#!/usr/bin/env python3
"""Writes the demo data files: XDAT3.TXT (384-byte records) and XDAT4.TXT
(640-byte records, the last one short). Each record holds readable text
fields, CR LF line ends, a few control and high bytes, and zero fill."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

CUSTOMERS = [
    ("Harbour Lane Supplies", "14 Quay Street", "Portmere", 1250),
    ("Ridgeway Timber Ltd", "Unit 7, Mill Yard", "Ashcombe", 480),
    ("Orchard & Sons", "3 Market Row", "Fenwick", 9925),
    ("Westbrook Garage", "The Old Forge", "Lowhill", 72),
    ("Kingfisher Printers", "22 Canal Walk", "Brayford", 3310),
]


def record(index, size, fields):
    body = bytearray()
    body += b"REC%04d\x1f" % index
    for f in fields:
        body += f.encode("ascii") + b"\r\n"
    body += bytes([0xA7, 0x00, 0xFF, 0x1A, 0x7B, 0x41])  # section mark, NUL, high, EOF, '{', 'A'
    body += b"Notes: checked " + str(1990 + index).encode() + b"; balance in pence"
    trailer = b"<END %d>" % index
    body += b"\x00" * (size - len(body) - len(trailer)) + trailer
    assert len(body) == size
    return bytes(body)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    xdat3 = b"".join(
        record(i + 1, 384, [n, a, t, "Balance %d" % b]) for i, (n, a, t, b) in enumerate(CUSTOMERS)
    )
    write("XDAT3.TXT", xdat3)
    xdat4 = b"".join(
        record(i + 1, 640, [n, a, t, "Balance %d" % b, "Terms 30 days", "Rep: K. Marsh"])
        for i, (n, a, t, b) in enumerate(CUSTOMERS[:3])
    )
    xdat4 += record(4, 200, ["Short last record", "Ends the file"])
    write("XDAT4.TXT", xdat4)


main()
