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

# In the C locale man renders ASCII, which has no Cyrillic letters: the page spells the title in
# Latin ones there, rather than have troff complain of every letter it cannot find.
ascii=$(LC_ALL=C man --warnings --no-hyphenation --no-justification -l "$page" 2>"$tmp/warnings-c") ||
  fail "man -l could not render trevan.6.gz in the C locale"
[ ! -s "$tmp/warnings-c" ] || fail "rendering trevan.6 in the C locale gives warnings: $(head -n3 "$tmp/warnings-c")"
[[ $(head -n1 <<<"$ascii") == "TREVAN!(6) "* ]] || fail "the C locale's header is not TREVAN!(6): $(head -n1 <<<"$ascii")"
ok "in the C locale it renders with no warnings, titled TREVAN!(6)"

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
[[ $(head -n1 <<<"$text") == "ТРЕВАН!(6) "* ]] || fail "the header is not ТРЕВАН!(6): $(head -n1 <<<"$text")"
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
