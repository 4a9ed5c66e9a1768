#!/usr/bin/env bash
# Tries the Debian package on a clean Debian root, by hand (as root, with
# the network; not part of ./test.sh): makes a minimal bookworm root with
# debootstrap from the mirror of this machine's apt configuration (kept in
# ROOT_DIR for the next try), installs the package
# there with dpkg -i, lets apt-get fetch what its Depends names and the
# clean root lacks, then runs what was installed: recpatch without a
# terminal (its notice, status 2), the tools' --version, and recpatch in a
# real terminal (a tmux pane on this machine) on the demo data, deleting
# the first record with F5 and copying the rest with F10.
# Usage: tools/try-package-on-clean-root.sh PACKAGE.deb [ROOT_DIR]
set -euo pipefail
deb=$(realpath "${1:?usage: try-package-on-clean-root.sh PACKAGE.deb [ROOT_DIR]}")
root=${2:-/tmp/tollbrook-clean-root}
for tool in debootstrap tmux; do
  command -v $tool >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $tool
done

# The Debian mirror this machine's apt uses, for its release.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(LABEL)' 2>/dev/null \
  | awk -v c="$codename" '$2 == c && $3 == "Debian" {print $1; exit}')
[ -n "$mirror" ] || { echo "no Debian mirror for $codename in the apt configuration (apt-get update first)"; exit 1; }
if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "== debootstrap --variant=minbase $codename $root $mirror"
  debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$root.log" 2>&1 \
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
tmx new-session -d -x 80 -y 25 -s try \
  "chroot $root env -i PATH=/usr/bin:/bin HOME=/root TERM=screen LANG=C.UTF-8 ESCDELAY=25 sh -c 'cd /root/work && recpatch; echo status \$?; sleep 60'"
tmx set -g status off
sleep 1
tmx send-keys -t try 3 Enter
for _ in 1 2 3 4; do sleep 0.3; tmx send-keys -t try Enter; done
sleep 0.3
tmx send-keys -t try y
sleep 1
tmx capture-pane -p -t try | sed -n '1,3p;25p'
tmx send-keys -t try F5
sleep 0.5
tmx send-keys -t try F10
sleep 1
tmx capture-pane -p -t try | grep -v '^$' | tail -n 1
ls -l "$root/root/work"
if cmp <(tail -c +385 "$root/root/work/XDAT3.TXT") "$root/root/work/XDAT7.TXT"; then
  echo "XDAT7.TXT is XDAT3.TXT without its first 384-byte record"
else
  echo "XDAT7.TXT is not what was asked for"
  exit 1
fi
