# The window's name reads "ТРЕВАН!" and the boxes' texts are right in whatever locale the program
# is started: LANG and LC_ALL unset (a fresh machine), C, POSIX, C.UTF-8, ru_RU.UTF-8, a Cyrillic
# locale that is not UTF-8 (ru_RU.KOI8-R) and locales that do not exist. Both names the window
# gives the X server, WM_NAME (ICCCM, read by older window lists and by xdotool) and
# _NET_WM_NAME (EWMH), are read back with xprop and looked up with xdotool --name. The box texts
# are read by the keyboard tests on Qt's offscreen platform, started in the same locale.
source "$(dirname "$0")/lib.sh"

private_x_session

# The two Russian locales, made here from the C library's sources (Debian's locales package),
# so the test needs no locale installed on the machine and changes none.
locales=$tmp/locales
mkdir -p "$locales"
for charmap in UTF-8 KOI8-R; do
  localedef -i ru_RU -f "$charmap" "$locales/ru_RU.$charmap" 2>"$tmp/localedef.log" ||
    fail "localedef cannot make ru_RU.$charmap: $(cat "$tmp/localedef.log")"
done
export LOCPATH=$locales:/usr/lib/locale
[ "$(LC_ALL=ru_RU.KOI8-R locale charmap 2>&1)" = KOI8-R ] || fail "the made ru_RU.KOI8-R does not load"
[ "$(LC_ALL=ru_RU.UTF-8 locale charmap 2>&1)" = UTF-8 ] || fail "the made ru_RU.UTF-8 does not load"

start_xvfb 24

# Each case: a name and the locale variables it sets; nothing else comes from this shell.
cases=(
  "unset|"
  "LANG=C|LANG=C"
  "LC_ALL=C|LC_ALL=C"
  "LC_ALL=POSIX|LC_ALL=POSIX"
  "LANG=C.UTF-8|LANG=C.UTF-8"
  "LANG=ru_RU.UTF-8|LANG=ru_RU.UTF-8"
  "LC_ALL=ru_RU.KOI8-R|LC_ALL=ru_RU.KOI8-R"
  "LANG=xx_XX.UTF-8 (no such locale)|LANG=xx_XX.UTF-8"
  "LC_ALL=bogus (no such locale)|LC_ALL=bogus LANG=ru_RU.UTF-8"
)

# The readers run as a Russian-reading user's would, in UTF-8; xdotool also in C.
reader() { env LC_ALL=C.UTF-8 "$@"; }
window_of() { window=$(xdotool search --onlyvisible --class '^trevan$' 2>/dev/null | sed -n 1p) && [ -n "$window" ]; }

for case in "${cases[@]}"; do
  name=${case%%|*}
  read -ra vars <<<"${case#*|}"
  base=(env -i PATH=/usr/bin:/bin HOME="$tmp" LOCPATH="$LOCPATH" "${vars[@]}")

  export DISPLAY=$display
  "${base[@]}" DISPLAY="$display" XDG_RUNTIME_DIR="$tmp" "$TREVAN_PROGRAM" 2>"$tmp/program.log" &
  program=$!
  window=
  window_or_end() { window_of || ! running "$program"; }
  wait_until 30 window_or_end && [ -n "$window" ] ||
    fail "$name: no trevan window appeared$(running "$program" || echo ", the program ended"): $(tail -n5 "$tmp/program.log")"

  wm_name=$(reader xprop -id "$window" WM_NAME)
  case $wm_name in
  'WM_NAME(COMPOUND_TEXT) = "ТРЕВАН!"' | 'WM_NAME(UTF8_STRING) = "ТРЕВАН!"') ;;
  *) fail "$name: the window's $wm_name" ;;
  esac
  net_name=$(reader xprop -id "$window" _NET_WM_NAME)
  [ "$net_name" = '_NET_WM_NAME(UTF8_STRING) = "ТРЕВАН!"' ] || fail "$name: the window's $net_name"
  for reader_locale in C.UTF-8 C; do
    found=$(LC_ALL=$reader_locale xdotool search --onlyvisible --name '^ТРЕВАН!$' 2>/dev/null | sed -n 1p) || true
    [ "$found" = "$window" ] || fail "$name: xdotool search --name '^ТРЕВАН!\$' (in $reader_locale) finds '$found', not $window"
  done
  [ ! -s "$tmp/program.log" ] || fail "$name: the program wrote to stderr: $(head -n3 "$tmp/program.log")"
  kill -KILL "$program"
  wait "$program" 2>/dev/null || true
  program=

  "${base[@]}" QT_QPA_PLATFORM=offscreen "$TREVAN_KEYBOARD_TESTS" \
    --gtest_filter='Keyboard.EnterShowsTheCreditBox*:Keyboard.LeftArrowShowsTheDedicationBox' >"$tmp/boxes.log" 2>&1 ||
    fail "$name: the boxes' texts are wrong:
$(grep -A4 -E 'Failure|Expected|Which is' "$tmp/boxes.log" | head -n 30)"
  # A filter that matches nothing passes too: the two box tests must have run.
  grep -q '^\[  PASSED  \] 2 tests' "$tmp/boxes.log" ||
    fail "$name: the box tests did not run: $(tail -n3 "$tmp/boxes.log")"
  ok "$name: WM_NAME ${wm_name#WM_NAME}, _NET_WM_NAME the same, xdotool --name finds it, box texts right"
done
