# Where xscreensaver finds the program: its description in the settings dialog's config
# directory, naming the --root command line, and a link in the daemon's directory of programs,
# which it puts first on PATH, leading to the installed program; the same in the Debian
# package, where the link is /usr/libexec/xscreensaver/trevan.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check_saver_files() {
  local root=$1 where=$2 xml link
  xml=$root/$TREVAN_DATADIR/xscreensaver/config/trevan.xml
  [ -f "$xml" ] || fail "$where has no $TREVAN_DATADIR/xscreensaver/config/trevan.xml"
  head -n1 "$xml" | grep -q '^<?xml version="1.0" encoding="UTF-8"?>$' || fail "$where: trevan.xml has no XML declaration"
  grep -q '<screensaver name="trevan" _label="Trevan">' "$xml" || fail "$where: trevan.xml does not name the program"
  [ "$(grep -c '<command ' "$xml")" = 1 ] || fail "$where: trevan.xml gives not one command line"
  grep -q '<command arg="--root"/>' "$xml" || fail "$where: trevan.xml does not start the program with --root"
  grep -q '</_description>' "$xml" && grep -q '</screensaver>' "$xml" || fail "$where: trevan.xml is not closed"
  link=$root/$TREVAN_LIBEXECDIR/xscreensaver/trevan
  [ -L "$link" ] || fail "$where has no link $TREVAN_LIBEXECDIR/xscreensaver/trevan"
  [ "$(readlink -f "$link")" = "$(readlink -f "$root/$TREVAN_BINDIR/trevan")" ] ||
    fail "$where: $TREVAN_LIBEXECDIR/xscreensaver/trevan leads to $(readlink -f "$link"), not the program"
  # As the daemon runs it: by name, its directory first on PATH.
  PATH=$(dirname "$link"):/usr/bin:/bin trevan --version | head -n1 | grep -qx "trevan $TREVAN_VERSION" ||
    fail "$where: the program is not run through the link"
  ok "$where: trevan.xml with the --root command line, and the program by name in xscreensaver's directory"
}

install_into "$tmp/usr-root" /usr
check_saver_files "$tmp/usr-root/usr" "cmake --install --prefix /usr"

deb=$(build_deb "$tmp/out")
dpkg-deb --extract "$deb" "$tmp/deb-root"
check_saver_files "$tmp/deb-root/usr" "the Debian package"
[ -L "$tmp/deb-root/usr/libexec/xscreensaver/trevan" ] || fail "the package has no /usr/libexec/xscreensaver/trevan"
ok "the package links /usr/libexec/xscreensaver/trevan to /usr/bin/trevan"

# And the program says how: in --help and in its manual page.
help=$("$TREVAN_PROGRAM" --help)
for option in "--window " "--root " "--output NAME" "--window-id ID" "XSCREENSAVER_WINDOW" "WAYLAND_DISPLAY"; do
  grep -qF -- "$option" <<<"$help" || fail "trevan --help does not mention '$option'"
done
page=$(MANWIDTH=200 man -E UTF-8 -l "$tmp/usr-root/usr/$TREVAN_MANDIR/man6/trevan.6.gz" 2>/dev/null)
for text in "trevan [--window|--root [--output name]|--window-id id]" "SCREEN SAVER" "--output name" "exec trevan --root" "XSCREENSAVER_WINDOW" "trevan --root \n\\"; do
  grep -qF -- "$text" <<<"$page" || fail "the manual page does not say '$text'"
done
ok "--help and the manual page give --window, --root, --output and --window-id, the line for ~/.xscreensaver and the one for sway"
