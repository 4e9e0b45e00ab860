# The installed desktop entry passes desktop-file-validate and says what a launcher needs: the
# name "ТРЕВАН!", the command, the installed icon and a screen toy's categories. That the window
# names itself after the entry is for window-class.sh (X11) and wayland.sh.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
install_into "$tmp/root" /usr
share=$tmp/root/usr/$TREVAN_DATADIR
entry=$share/applications/trevan.desktop

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
ok "desktop-file-validate accepts trevan.desktop"

# key NAME: the value of NAME in the [Desktop Entry] group.
key() {
  awk -v k="$1" '/^\[/ { group = $0 } group == "[Desktop Entry]" && index($0, k "=") == 1 {
    print substr($0, length(k) + 2) }' "$entry"
}
expect_key() {
  [ "$(key "$1")" = "$2" ] || fail "$1 is '$(key "$1")', expected '$2'"
}

expect_key Type Application
expect_key Name "ТРЕВАН!"
expect_key Exec trevan
expect_key Terminal false
expect_key Icon trevan
expect_key StartupWMClass trevan
expect_key Categories "Game;Amusement;"
ok "Name, Exec, Icon, StartupWMClass and Categories are those of a screen toy named ТРЕВАН!"

[ -f "$share/icons/hicolor/48x48/apps/$(key Icon).png" ] ||
  fail "Icon=$(key Icon) names no installed hicolor icon"
ok "Icon=trevan is the installed hicolor 48x48 icon"
