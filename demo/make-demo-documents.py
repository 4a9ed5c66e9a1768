#!/usr/bin/env python3
"""Writes the demo documents for the heading printer into demo/documents/:
office texts with each kind of heading the printer finds (the first line, the
first text after a page break, the text before a marker byte 83h, four
capitals in a row), one without any, and the byte values of the office
application's text (A9h for a hyphen)."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "documents")
MARKER = b"\x83"
HYPHEN = b"\xa9"


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


def body(n):
    sentence = (b"the accounts were checked against the ledgers and the totals agree "
                b"with the figures sent to the branch offices last month")
    return crlf(*[sentence[i % 40:i % 40 + 64] for i in range(n)])


DOCUMENTS = {
    "ANNUAL.TXT": crlf(b"Annual Report 1993", b"")
    + body(6)
    + crlf(b"", b"FINANCIAL REVIEW OF THE YEAR", b"")
    + body(8)
    + b"\f  2   Outlook for 1994\r\n"
    + body(5)
    + crlf(b"Regional Summary")
    + MARKER
    + body(4),
    "MINUTES.TXT": b"Minutes of the Board\nheld on Tuesday 5 January\n\tPresent: the directors\n"
    + b"the meeting opened at ten; the U.S. AIR freight contract was discussed\n"
    + b"and approved.\n",
    "LETTER.TXT": crlf(b"", b"    dear sir,", b"")
    + body(7)
    + crlf(b"", b"    yours faithfully"),
    "PRICES.TXT": crlf(b"Price List", b"")
    + crlf(b"prices valid for the WORLD" + HYPHEN + b"WIDE range from 1 March", b"")
    + body(3),
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in DOCUMENTS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
