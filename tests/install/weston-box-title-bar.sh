# Under weston, which draws title bars for no one, the credit box has one all the same, drawn
# as Qt draws its own: across the top of the box, in the box's colour, the window's icon at the
# left, the title in the middle and a cross at the right end, each apart from the next, above and
# apart from the text. Dragged by it, the box moves; a click on the cross dismisses the box, and
# the program runs on until Escape ends it, status 0, leaving nothing behind. (Before Qt 6.8 Qt
# is told to draw no title bars, QtTitleBarCheck.h says why, and the box draws its own,
# BoxTitleBar; from 6.8 on Qt draws its own: either passes.) weston runs on its X11 backend
# inside a private Xvfb, so that the key and the click reach the program as a person's would:
# xdotool types and clicks into weston's window, and what weston shows is read back from the Xvfb.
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
# weston gives the keyboard to the program's window a moment after it shows, and a key typed
# before that reaches no one: Return is typed again until the program has begun the box, whose
# text is the program's first, and so the first to bring in fontconfig's caches (a Return more
# after that would dismiss the box).
box_begun() { grep -qE 'fontconfig/.*\.cache-[0-9]+$' "/proc/$program/maps" 2>/dev/null; }
return_opens() { xdo windowfocus --sync "$output" key Return && wait_until 3 box_begun; }
wait_until_slowly 20 return_opens || fail "Return began no box in 20 s: $(tail -n5 "$work/program.log")"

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

# Ink: what is darker than 40 % grey. ink WIDTHxHEIGHT+X+Y rows|columns: the runs of rows (or
# columns) of that part of the screenshot that hold ink, one "first last" line each, counted
# from the part's own top (left).
ink() {
  [[ $1 =~ ^([0-9]+)x([0-9]+) ]] || return 1
  local profile="1x${BASH_REMATCH[2]}!" field=2
  [ "$2" = rows ] || profile="${BASH_REMATCH[1]}x1!" field=1
  convert "$work/box.png" -crop "$1" +repage -colorspace Gray -threshold 40% -negate -scale "$profile" -depth 8 txt:- |
    awk -F'[,:() ]+' -v field="$field" 'NR > 1 { i = $field; v = $3 + 0
        if (v > 0 && !on) { first = i; on = 1 } else if (v == 0 && on) { print first, last; on = 0 }; last = i }
      END { if (on) print first, last }'
}
# The box's corners may be rounded, the black behind showing there: its edges are left out.
edge=4
# The bar: the first rows of ink in the box, apart from the text below them.
mapfile -t rows < <(ink "$((bw - 2 * edge))x${bh}+$((bx + edge))+$by" rows)
((${#rows[@]} >= 3)) || fail "the ${bw}x${bh} box at +$bx+$by shows too little: rows of ink ${rows[*]}"
read -r bar_first bar_last <<<"${rows[0]}"
read -r text_first _ <<<"${rows[1]}"
height=$((bar_last - bar_first + 1))
((bar_first <= bh / 8 && height >= 10 && text_first > bar_last + 2)) ||
  fail "no title bar across the top of the box: its rows of ink are ${rows[*]}"
# Across it: the icon in its left fifth, the title about the middle, the cross at the right end.
mapfile -t columns < <(ink "$((bw - 2 * edge))x${height}+$((bx + edge))+$((by + bar_first))" columns)
((${#columns[@]} >= 3)) || fail "the bar holds too little: columns of ink ${columns[*]}"
read -r icon_first _ <<<"${columns[0]}"
read -r close_first close_last <<<"${columns[-1]}"
icon_first=$((icon_first + edge)) close_first=$((close_first + edge)) close_last=$((close_last + edge))
title=0
for run in "${columns[@]:1:${#columns[@]}-2}"; do
  read -r first last <<<"$run"
  first=$((first + edge)) last=$((last + edge))
  ((first < bw / 2 + bw / 5 && last > bw / 2 - bw / 5)) && title=1
done
((icon_first < bw / 5)) || fail "the bar has no icon at its left end: columns of ink ${columns[*]}"
((title)) || fail "the bar has no title in its middle: columns of ink ${columns[*]}"
((close_last > bw - bw / 8 && close_last - close_first < height)) ||
  fail "the bar has no cross at its right end: columns of ink ${columns[*]}"
ok "the box has a title bar: ${bw} px wide, its icon, title and close button across the top $((bar_last + 1)) px"

# Dragged by its title, the box follows the pointer; towards the middle of the screen, where
# the whole box stays in sight wherever weston put it.
from_x=$bx from_y=$by
grab_x=$((bx + bw / 2)) grab_y=$((by + bar_first + height / 2))
dx=150 dy=100
((grab_x < 640)) || dx=-150
((grab_y < 360)) || dy=-100
xdo mousemove 1290 730 sleep 0.1 mousemove "$grab_x" "$grab_y" sleep 0.1 mousedown 1 sleep 0.1 \
  mousemove_relative -- "$dx" "$dy" sleep 0.1 mouseup 1
moved() { box_found && ((bx == from_x + dx && by == from_y + dy)); }
wait_until_slowly 20 moved || fail "dragged by its title bar by $dx, $dy px, the box went from +$from_x+$from_y to +$bx+$by"
ok "dragged by its title bar, the box moved with the pointer"

# The cross closes the box.
xdo mousemove 1290 730 sleep 0.1 mousemove $((bx + (close_first + close_last) / 2)) $((by + bar_first + height / 2)) \
  sleep 0.1 click 1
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
