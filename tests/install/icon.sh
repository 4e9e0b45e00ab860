# The installed hicolor icon is byte for byte the MAINICON the executable carries, and both are
# 48 x 48 pixels in a palette of at most 256 colours, read by Qt as the program reads it and,
# for the installed file, by file(1) from the PNG header.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
install_into "$tmp/root" /usr
icon=$tmp/root/usr/$TREVAN_DATADIR/icons/hicolor/48x48/apps/trevan.png

"$TREVAN_ICON_PROBE" --dump "$tmp/embedded.png"
cmp -s "$icon" "$tmp/embedded.png" || fail "the installed icon is not the MAINICON the executable carries"
ok "the installed icon is the executable's MAINICON, byte for byte"

# check_probe WHAT LINE: LINE, from the probe, is 48x48 in a palette of 1 to 256 colours.
check_probe() {
  local what=$1 size kind colours
  read -r size kind colours <<<"$2"
  [ "$size" = 48x48 ] || fail "$what is $size pixels, not 48x48"
  [ "$kind" = palette ] || fail "$what has no colour palette ($kind colour)"
  ((colours >= 1 && colours <= 256)) || fail "$what uses $colours colours, more than 256"
  ok "$what: 48 x 48, palette, $colours colours"
}
check_probe "the installed icon" "$("$TREVAN_ICON_PROBE" "$icon")"
check_probe "the embedded MAINICON" "$("$TREVAN_ICON_PROBE" --embedded)"

header=$(file -b "$icon")
case $header in
"PNG image data, 48 x 48, 8-bit colormap"*) ok "file(1): $header" ;;
*) fail "file(1) says the installed icon is: $header" ;;
esac
