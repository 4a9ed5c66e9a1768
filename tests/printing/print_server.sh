# A private print server for the tests, sourced after setting $work (a
# scratch directory) and sourcing tests/check_lib.sh (its waits): cupsd in the foreground with its own configuration in
# $work/cups, listening only on the local socket $work/cups/cups.sock, which
# CUPS_SERVER names for every program started from here. Its queues deliver
# through a backend of the test's own, which copies each job into the
# directory its device URI names ($work/out/<queue>/, one file per job,
# named by the job's number):
#   RAW   a raw queue
#   PDFQ  a queue that takes PDF and refuses PCL (a PPD whose only filter
#         passes PDF through)
#   REJ   a raw queue that refuses jobs
# Each job's name goes into the directory's .titles, a line "NUMBER NAME".
# start_print_server starts it and waits until it answers; stop_print_server
# stops it by its pid. make_driver_queues adds queues with real drivers
# (below). Needs cups-daemon and cups-client; the driver queues need cups
# (the sample drivers' filters), cups-filters, ghostscript and
# printer-driver-cups-pdf.

cups=$work/cups
server_pid=

_server_files() {
  mkdir -p "$cups"/bin/backend "$cups"/spool/temp "$cups"/log "$cups"/cache "$cups"/state "$cups"/ppd
  for d in /usr/lib/cups/*; do
    [ "$(basename "$d")" = backend ] || ln -s "$d" "$cups/bin/$(basename "$d")"
  done
  # Mode 0700: the server runs it as root (when it is root itself), which
  # may enter $work; the lp user may not.
  cat >"$cups/bin/backend/testcopy" <<'BACKEND'
#!/bin/sh
# testcopy:DIR -- copies job $1 (file $6, or standard input) into DIR.
[ $# -eq 0 ] && { echo 'direct testcopy "Unknown" "Test copy"'; exit 0; }
dir=${DEVICE_URI#testcopy:}
out=$(printf '%s/job-%06d' "$dir" "$1")
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$out.part" && printf '%s %s\n' "$1" "$3" >>"$dir/.titles" &&
  mv "$out.part" "$out"
BACKEND
  chmod 0700 "$cups/bin/backend/testcopy"
  cat >"$cups/cupsd.conf" <<CONF
LogLevel info
Listen $cups/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
CONF
  cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups
StateDir $cups/state
CacheDir $cups/cache
ServerBin $cups/bin
RequestRoot $cups/spool
TempDir $cups/spool/temp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
Printcap $cups/printcap
CONF
  cat >"$cups/pdf-only.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFONLY.PPD"
*Manufacturer: "Test"
*Product: "(PDF only)"
*ModelName: "PDF only"
*ShortNickName: "PDF only"
*NickName: "PDF only"
*PSVersion: "(3010.000) 0"
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultPageRegion: A4
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD
}

# The queues of real drivers, each delivering what its filters put out:
#   LJA4, LJLETTER  the print server's sample HP LaserJet PCL driver, A4 and
#                   Letter (its printer says it speaks PCL)
#   PS              the sample Generic PostScript driver, A4
#   GPDF            cups-filters' Generic PDF driver, Letter
#   QUARTER         a PDF-passing driver of the test's own with margins of a
#                   quarter inch, A4
#   CUPSPDF         the "print to PDF" driver of printer-driver-cups-pdf, A4:
#                   PostScript, which its own backend would hand to
#                   Ghostscript (the test does that)
#   IPPE            cups-filters' Generic IPP Everywhere driver, Letter: PWG
#                   raster
make_driver_queues() {
  # The drivers' programs run as the server's own user (lp), which must
  # reach the server's files through $work: it may pass, not list.
  chmod 0711 "$work"
  cat >"$cups/quarter.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QUARTER.PPD"
*Manufacturer: "Test"
*Product: "(Quarter inch)"
*ModelName: "Quarter inch"
*ShortNickName: "Quarter inch"
*NickName: "Quarter inch"
*PSVersion: "(3010.000) 0"
*1284DeviceID: "MFG:Test;MDL:Quarter inch;CMD:PDF;"
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultPageRegion: A4
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/Letter: "18 18 594 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
PPD
  local q
  for q in LJA4:drv:///sample.drv/laserjet.ppd:A4 LJLETTER:drv:///sample.drv/laserjet.ppd:Letter \
    PS:drv:///sample.drv/generic.ppd:A4 GPDF:/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd:Letter \
    QUARTER:$cups/quarter.ppd:A4 CUPSPDF:/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd:A4 \
    IPPE:drv:///cupsfilters.drv/pwgrast.ppd:Letter; do
    local name=${q%%:*} rest=${q#*:}
    local driver=${rest%:*} paper=${rest##*:}
    local how=(-m "$driver")
    [ "${driver#/}" != "$driver" ] && how=(-P "$driver")
    mkdir -p "$work/out/$name"
    lpadmin -p "$name" -v "testcopy:$work/out/$name" "${how[@]}" -o PageSize="$paper" -E 2>"$cups/log/lpadmin.out" ||
      { cat "$cups/log/lpadmin.out" >&2; return 1; }
  done
}

server_answers() { lpstat -r 2>/dev/null | grep -q "is running"; }

start_print_server() {
  [ -f "$cups/cupsd.conf" ] || _server_files
  export CUPS_SERVER=$cups/cups.sock
  /usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >>"$cups/log/cupsd.out" 2>&1 &
  server_pid=$!
  if ! wait_seconds 120 server_answers; then
    echo "the print server does not answer; its log:" >&2
    tail -n 20 "$cups/log/error_log" "$cups/log/cupsd.out" >&2 2>/dev/null
    return 1
  fi
  if [ ! -e "$cups/queues-made" ]; then
    mkdir -p "$work/out/RAW" "$work/out/PDFQ" "$work/out/REJ"
    lpadmin -p RAW -v "testcopy:$work/out/RAW" -E &&
      lpadmin -p PDFQ -v "testcopy:$work/out/PDFQ" -P "$cups/pdf-only.ppd" -E 2>/dev/null &&
      lpadmin -p REJ -v "testcopy:$work/out/REJ" -E && cupsreject REJ || return 1
    touch "$cups/queues-made"
  fi
}

stop_print_server() {
  [ -n "$server_pid" ] || return 0
  kill -CONT "$server_pid" 2>/dev/null
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null || true  # its status is not the test's (set -e)
  server_pid=
}

# The jobs queue $1 has put out so far, in order.
jobs_of() { ls "$work/out/$1" 2>/dev/null | grep -v '\.part$' | sed "s|^|$work/out/$1/|"; }
job_count() { jobs_of "$1" | wc -l; }
_has_jobs() { [ "$(job_count "$1")" -ge "$2" ]; }
# Waits until queue $1 has put out $2 jobs (two minutes at most).
wait_for_jobs() { wait_seconds 120 _has_jobs "$1" "$2"; }
