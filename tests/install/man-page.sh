# The installed manual page trevan.6 renders without a single groff or man warning, is found by
# whatis/apropos under its NAME line, and tells what the program does and its keys.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
install_into "$tmp/root" /usr
page=$tmp/root/usr/$TREVAN_MANDIR/man6/trevan.6.gz

gzip -t "$page" || fail "trevan.6.gz is not a sound gzip file"
# Piped, man gives plain text; no hyphenation or justification, so phrases can be looked up.
export LC_ALL=C.UTF-8 MANWIDTH=80
text=$(man --warnings -E UTF-8 --no-hyphenation --no-justification -l "$page" 2>"$tmp/warnings") || fail "man -l could not render trevan.6.gz"
[ ! -s "$tmp/warnings" ] || fail "rendering trevan.6 gives warnings: $(cat "$tmp/warnings")"
ok "man -l renders trevan.6.gz with no warnings"

whatis=$(lexgrog "$page") || fail "lexgrog cannot parse the NAME section: $whatis"
case $whatis in
*'"trevan - '*) ;;
*) fail "the NAME line is not for trevan: $whatis" ;;
esac
ok "lexgrog reads its NAME line: ${whatis#*: }"

# has TEXT: the rendered page says TEXT, whatever the line breaks and justification.
flat=$(echo "$text" | tr -s ' \n' '  ')
has() {
  case $flat in
  *"$1"*) ;;
  *) fail "the rendered page does not say '$1'" ;;
  esac
}
has "TREVAN(6)"
has "trevan $TREVAN_VERSION"
has "SYNOPSIS trevan"
has "ТРЕВАН!"
has "Escape Ends the program."
has "Enter or Left arrow Shows a message box"
has "how far the spray has grown"
has "EXIT STATUS"
has "trevan [--help|--version]"
has "OPTIONS --help Prints a short usage message"
has "--version Prints the version"
ok "it describes the program, its options --help and --version, its keys Escape, Enter and Left arrow, and its exit status"
