# Under weston, which draws title bars for no one, the credit box has one all the same: a band
# across the whole top of the box, above the text, in a colour of its own, with the title written
# in it; dragged by it, the box moves; a click on the close button at its right end dismisses the
# box, and the program runs on until Escape ends it, status 0, leaving nothing behind. (Qt is
# told to draw no title bars, QtTitleBarCheck.h says why: the box draws its own.) weston runs on
# its X11 backend inside a
# private Xvfb, so that the key and the click reach the program as a person's would: xdotool
# types and clicks into weston's window, and what weston shows is read back from the Xvfb.
# TREVAN_KEEP=1 keeps the screenshots and logs in the temporary directory.
source "$(dirname "$0")/lib.sh"

for tool in weston Xvfb xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps test)"
done

work=$(mktemp -d)
chmod 700 "$work"
runtime=$work/runtime
mkdir -m 700 "$runtime"
xvfb= weston= program= display=
process_census "$work/census"
cleanup() {
  local status=$?
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  nothing_left "$work/census" "$display" "$runtime" || status=1
  [ -z "$weston" ] || kill -KILL "$weston" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${TREVAN_KEEP:-}" ] || rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# A little larger than weston's window, which is at its top left: weston's X11 backend takes the
# pointer's place only as it enters the window, and follows it by its moves from there, so a
# pointer put somewhere by xdotool must enter from outside to be where weston thinks it is.
Xvfb -displayfd 3 -screen 0 1300x740x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_until 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -n1 "$work/display")"

socket=trevan-title-bar
printf '[core]\nidle-time=0\n[shell]\nlocking=false\npanel-position=none\nbackground-color=0xff000000\n' \
  >"$runtime/weston.ini"
DISPLAY=$display XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --shell=desktop-shell.so \
  --socket="$socket" --config="$runtime/weston.ini" --width=1280 --height=720 >"$work/weston.log" 2>&1 &
weston=$!
wait_until 15 test -S "$runtime/$socket" || fail "weston did not start: $(tail -n5 "$work/weston.log")"
output_window() { xwininfo -display "$display" -root -children | awk '/"Weston Compositor/ { print $1; exit }'; }
wait_until 10 test -n "$(output_window)" || fail "weston's window is not on the Xvfb"
output=$(output_window)
ok "weston (X11 backend, desktop shell) listens on $socket"

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  "$TREVAN_PROGRAM" 2>"$work/program.log" &
program=$!
shown() { grep -q 'trevan-wayland-frame' "/proc/$program/maps" 2>/dev/null; }
wait_until 20 shown || fail "the program showed no window: $(tail -n5 "$work/program.log")"
ok "the program's window is up"

xdo() { DISPLAY=$display xdotool "$@"; }
xdo windowfocus --sync "$output" key Return

# The box's body is in the window colour of Qt's own palette, which nothing on the black picture
# around it takes: its extent is that of the colour's pixels, once they fill most of it (a
# particle of that very colour elsewhere would spread the extent; the next screenshot has it gone).
body=efefef # Fusion's window colour, 239, 239, 239
screenshot() { import -display "$display" -window root "$work/$1.png"; }
box_found() {
  screenshot box
  local extent filled
  read -r extent filled < <(convert "$work/box.png" -fill black +opaque "#$body" -fill white -opaque "#$body" \
    -format '%@ %[fx:round(mean*w*h)]\n' info: 2>/dev/null)
  [[ $extent =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  bw=${BASH_REMATCH[1]} bh=${BASH_REMATCH[2]} bx=${BASH_REMATCH[3]} by=${BASH_REMATCH[4]}
  ((bw >= 100 && bh >= 40 && filled * 10 >= bw * bh * 7))
}
wait_until_slowly 20 box_found || fail "no box showed after Return (the body colour's extent: ${bw:-?}x${bh:-?})"

pixel() { convert "$work/box.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
# The band: the rows right above the body, at the box's left edge (left of the title's margin),
# all of one colour that is neither the body's nor the black around the box.
bar=$(pixel "$bx" $((by - 1)))
[ "$bar" != 239,239,239 ] && [ "$bar" != 0,0,0 ] ||
  fail "the box has no title bar: the row above its ${bw}x${bh} body at +$bx+$by is $bar"
top=$by
while ((top > 0)) && [ "$(pixel "$bx" $((top - 1)))" = "$bar" ]; do top=$((top - 1)); done
height=$((by - top))
((height >= 16)) || fail "the band above the box is only $height px tall"
for x in $((bx + bw / 2)) $((bx + bw - 1)); do
  edge=$(pixel "$x" "$top")
  [ "$edge" = "$bar" ] || [ "$(pixel "$x" $((top + 1)))" = "$bar" ] ||
    fail "the band at +$bx+$top does not reach across the box: $edge at x $x"
done
# The title: dark pixels in the band's left half, where no button is.
dark=$(convert "$work/box.png" -crop "$((bw / 2))x$height+$bx+$top" +repage -threshold 40% -negate \
  -format '%[fx:round(mean*w*h)]' info:)
((dark >= 20)) || fail "the band holds no title ($dark dark pixels)"
ok "the box has a title bar of its own: ${bw} px wide, $height px tall, colour $bar, its title written in it"

# Dragged by its title, the box follows the pointer.
from_x=$bx from_y=$by
xdo mousemove 1290 730 sleep 0.1 mousemove $((bx + 4)) $((top + height / 2)) sleep 0.1 mousedown 1 sleep 0.1 \
  mousemove_relative -- -150 -100 sleep 0.1 mouseup 1
moved() { box_found && ((bx == from_x - 150 && by == from_y - 100)); }
wait_until_slowly 20 moved || fail "dragged by 150, 100 px up and left by its title bar, the box went from +$from_x+$from_y to +$bx+$by"
ok "dragged by its title bar, the box moved with the pointer"
top=$((by - height))

# The close button sits at the band's right end.
xdo mousemove 1290 730 sleep 0.1 mousemove $((bx + bw - height / 2 - 2)) $((top + height / 2)) sleep 0.1 click 1
box_gone() {
  screenshot gone
  local filled
  filled=$(convert "$work/gone.png" -fill black +opaque "#$body" -fill white -opaque "#$body" -format '%[fx:round(mean*w*h)]' info:)
  ((filled < bw * bh / 10))
}
wait_until_slowly 20 box_gone || fail "the box is still shown after a click on its title bar's close button"
running "$program" || fail "the program ended with the box"
ok "a click on the title bar's close button dismissed the box, and the program runs on"

# weston hands the keyboard back to the main window a moment after the box has gone (its desktop
# shell lets the box fade out first); a key typed before that reaches no one, and is typed again,
# as a person would.
stopped() { ! running "$program"; }
escape_ends() { xdo key Escape && wait_until 1 stopped; }
wait_until_slowly 20 escape_ends || fail "the program still ran after 20 s of Escape"
wait "$program" && status=0 || status=$?
program=
((status == 0)) || fail "the program ended with status $status: $(tail -n5 "$work/program.log")"
ok "Escape then ended the program, status 0"
