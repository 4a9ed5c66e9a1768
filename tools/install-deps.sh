#!/usr/bin/env bash
# Installs the Debian packages a set-up needs, when missing (apt-get, as root
# or through sudo; otherwise it names them):
#   tools/install-deps.sh build     what building the programs needs (./demo.sh)
#   tools/install-deps.sh package   that, and what making the Debian package needs
#   tools/install-deps.sh test      all of it, and what the tests need (./test.sh);
#                                   also the default
#   tools/install-deps.sh --list SET   names the packages of SET, one a line,
#                                   and installs nothing
set -euo pipefail

# Building the programs: also the printer's print queues (libcups), its PDF
# (cairo, with fontconfig) and paper size (libpaper), found through
# pkg-config; to run them, the PDF's monospaced font; and mandoc, which
# shows the manual pages of the build tree where there is no man (a
# minimal Debian has none).
build_packages=(cmake g++ make libncurses-dev pkgconf libcups2-dev libcairo2-dev libfontconfig-dev libpaper-dev
  fonts-dejavu-core mandoc)
# Making the Debian package: cpack's dpkg-shlibdeps and file, dpkg-buildflags.
package_packages=(dpkg-dev file)
# The tests: the clang build with its sanitizers and libFuzzer, the test and
# benchmark libraries, tmux and terminal types for the terminal tests, the
# package's checks; a private print server and its
# queues (cups-daemon, cups-client's lpadmin), queues of real drivers (cups:
# the server's sample drivers; cups-filters: the Generic PDF and IPP
# Everywhere drivers and their filters; ghostscript; printer-driver-cups-pdf:
# the "print to PDF" driver), the PDFs' pages and text (poppler-utils) and
# perl (a misbehaving print server, the PDFs' word boxes) for the print
# tests; fontconfig's fc-match, which finds the PDF's font for the
# package's test; GNU time, which reads the programs' peak memory for the
# benchmarks.
test_packages=(clang libclang-rt-dev libgtest-dev libbenchmark-dev tmux ncurses-term lintian
  cups-daemon cups-client poppler-utils cups cups-filters ghostscript printer-driver-cups-pdf perl fontconfig time)

usage() { echo "usage: $0 [build|package|test] | --list build|package|test" >&2; exit 2; }
list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
  [ $# -eq 1 ] || usage
fi
case ${1:-test} in
  build) packages=("${build_packages[@]}") ;;
  package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Please install these Debian packages first: ${missing[*]}" >&2
  exit 1
fi
