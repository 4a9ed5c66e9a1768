#!/usr/bin/env bash
# Tries the Debian package on a clean Debian root, by hand (as root, with
# the network; not part of ./test.sh): makes a minimal root of this
# machine's Debian release with debootstrap, from the mirror this machine's
# apt is set to (or MIRROR=URI), kept in ROOT_DIR for the next try;
# installs the package there with dpkg -i, lets apt-get fetch what its
# Depends names and the clean root lacks, then runs what was installed:
# recpatch without a terminal (its notice, status 2), the tools' --version,
# and recpatch in a real terminal (a tmux pane on this machine) on the demo
# data, deleting the first record with F5 and copying the rest with F10.
# Usage: tools/try-package-on-clean-root.sh PACKAGE.deb [ROOT_DIR]
set -euo pipefail
deb=$(realpath "${1:?usage: try-package-on-clean-root.sh PACKAGE.deb [ROOT_DIR]}")
root=${2:-/tmp/tollbrook-clean-root}
for tool in debootstrap tmux; do
  command -v $tool >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $tool
done

if [ ! -x "$root/usr/bin/apt-get" ]; then
  # The package was built here: its Depends name this release's packages.
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$release" ] || { echo "no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }
  # The source of that release in apt's configuration (no list need have
  # been fetched); Debian's own when apt knows which that is.
  mirror=${MIRROR:-$(apt-get indextargets --format '$(RELEASE) $(REPO_URI) $(LABEL)' 'Created-By: Packages' |
    awk -v r="$release" '$1 != r { next } $3 == "Debian" { print $2; found = 1; exit } !any { any = $2 }
                         END { if (!found && any) print any }')}
  [ -n "$mirror" ] || { echo "apt has no source for $release here; give one as MIRROR=URI" >&2; exit 1; }
  echo "== debootstrap --variant=minbase $release $root $mirror"
  debootstrap --variant=minbase "$release" "$root" "$mirror" >"$root.log" 2>&1 \
    || { tail "$root.log"; exit 1; }
fi
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== dpkg -i $(basename "$deb")"
cp "$deb" "$root/tmp/package.deb"
in_root dpkg -i /tmp/package.deb || {
  echo "== apt-get install -f (what Depends names and the root lacks)"
  in_root apt-get update -qq
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -f -y -qq
}
in_root dpkg -s "$(dpkg-deb -f "$deb" Package)" | grep -E '^(Status|Version|Depends):'

echo "== recpatch without a terminal"
status=0; in_root recpatch </dev/null || status=$?; echo "status $status"
echo "== --version of the tools"
for tool in pclview menus; do
  [ -x "$root/usr/bin/$tool" ] && in_root $tool --version
done

echo "== recpatch in a tmux pane, on /usr/share/doc/tollbrook-utilities/examples/XDAT3.TXT"
in_root sh -c 'rm -rf /root/work && mkdir /root/work && cp /usr/share/doc/tollbrook-utilities/examples/XDAT3.TXT /root/work/'
sock=clean-root-$$
tmx() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tmx kill-server 2>/dev/null || true' EXIT
# Each key waits for the screen it answers, however long the machine takes.
# (The history too: once the command has ended, tmux scrolls the screen up
# a line for its notice.)
screen() { tmx capture-pane -p -t try; }
seen() { tmx capture-pane -p -S - -t try; }
wait_text() {
  local i
  for ((i = 0; i < 1200; i++)); do
    seen | grep -F -- "$1" >/dev/null && return 0
    sleep 0.05
  done
  echo "\"$1\" never appeared; the screen:" >&2
  screen >&2
  exit 1
}
tmx start-server \; set -g remain-on-exit on \; set -g status off \; new-session -d -x 80 -y 25 -s try \
  "chroot $root env -i PATH=/usr/bin:/bin HOME=/root TERM=screen LANG=C.UTF-8 ESCDELAY=25 sh -c 'cd /root/work && recpatch; echo status \$?'"
wait_text "File XDAT"
tmx send-keys -t try 3 Enter
for prompt in "Start:" "Record Size:" "View:" "Change Byte:"; do
  wait_text "$prompt"
  tmx send-keys -t try Enter
done
wait_text "Write Y/N?"
tmx send-keys -t try y
wait_text "Record: 1"
screen | sed -n '1,3p;25p'
tmx send-keys -t try F5
wait_text "Record: 2"
tmx send-keys -t try F10
wait_text "status "
seen | grep '^status '
ls -l "$root/root/work"
if cmp <(tail -c +385 "$root/root/work/XDAT3.TXT") "$root/root/work/XDAT7.TXT"; then
  echo "XDAT7.TXT is XDAT3.TXT without its first 384-byte record"
else
  echo "XDAT7.TXT is not what was asked for"
  exit 1
fi
