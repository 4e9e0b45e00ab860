# On X11 the main window's WM_CLASS is "trevan", "trevan": the desktop entry's file name and its
# StartupWMClass, by which task-bars group the window under the entry. The window also hands the
# window manager the 48 x 48 icon. Runs the program on a private Xvfb.
source "$(dirname "$0")/lib.sh"

private_x_session

start_xvfb 24
export DISPLAY=$display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$tmp

"$TREVAN_PROGRAM" 2>"$tmp/program.log" &
program=$!
find_window() { window=$(xdotool search --onlyvisible --name '^ТРЕВАН!$' 2>/dev/null | sed -n 1p) && [ -n "$window" ]; }
window=
window_or_end() { find_window || ! running "$program"; }
wait_until 10 window_or_end && [ -n "$window" ] ||
  fail "no visible window titled ТРЕВАН! appeared$(running "$program" || echo ", the program ended"): $(tail -n5 "$tmp/program.log")"

class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "trevan", "trevan"' ] || fail "the window's $class"
ok "the window's WM_CLASS is \"trevan\", \"trevan\""

entry=$TREVAN_SOURCE_DIR/resources/desktop/trevan.desktop
[ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = trevan ] || fail "trevan.desktop names another StartupWMClass"
ok "which is trevan.desktop's file name and StartupWMClass"

# All of xprop's output is read before any is cut: head would leave while xprop still writes,
# and under pipefail xprop's SIGPIPE would end the script without a word.
icon=$(xprop -id "$window" _NET_WM_ICON)
icon=$(head -n2 <<<"$icon")
[[ $icon == *"Icon (48 x 48):"* ]] || fail "the window offers no 48 x 48 icon: $icon"
ok "the window offers its 48 x 48 icon in _NET_WM_ICON"
