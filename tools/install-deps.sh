#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake g++ clang libclang-rt-dev make libncurses-dev libgtest-dev libbenchmark-dev tmux ncurses-term
  mandoc dpkg-dev file  # the last three: the install and package tests
  # Building: the printer's print queues (libcups), its PDF (cairo, with
  # fontconfig) and paper size (libpaper), found through pkg-config.
  pkgconf libcups2-dev libcairo2-dev libfontconfig-dev libpaper-dev
  # Running: the PDF's monospaced font.
  fonts-dejavu-core
  # Tests only: a private print server and its queues (cups-daemon,
  # cups-client's lpadmin), and the PDFs' pages and text (poppler-utils).
  cups-daemon cups-client poppler-utils)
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
