# Under a Wayland compositor, the memory of the program's own frames is refused once its
# presenter has been chosen (a preloaded library refuses it beyond the one-pixel probe): the
# window must fall back to Qt's painting and keep drawing. The program is the frozen build
# (tests/e2e/FrozenProgram.cpp), which runs 150 live ticks and writes its canvas out; the screen,
# read back from weston (headless, CPU renderer), must match that canvas pixel for pixel, so
# every tick's drawing reached the screen after the fallback. The program maps no frame of its
# own by then, and says nothing on stderr.
# TREVAN_KEEP=1 keeps the screenshots and logs in the temporary directory.
source "$(dirname "$0")/lib.sh"

: "${TREVAN_FROZEN_PROGRAM:?the frozen build of the program}"
: "${TREVAN_FAILING_FRAMES:?the library that refuses the frames their memory}"
weston_workspace

runtime=$work
socket=trevan-lost-frames
start_headless_weston "$runtime" "$socket" 1280 720

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  LD_PRELOAD="$TREVAN_FAILING_FRAMES" TREVAN_TEST_FAILING_FRAMES=1 \
  "$TREVAN_FROZEN_PROGRAM" "$runtime/canvas.ppm" 150 >"$runtime/program.out" 2>"$runtime/program.log" &
program=$!
wait_until 40 test -s "$runtime/canvas.ppm" || fail "the program wrote no canvas: $(tail -n5 "$runtime/program.log")"
running "$program" || fail "the program ended: $(tail -n5 "$runtime/program.log")"

frames=$(grep -c 'trevan-wayland-frame' "/proc/$program/maps" || true)
((frames == 0)) || fail "the program still maps $frames frames of its own"
ok "the frames' memory was refused and the program maps none of its own"

expected=$runtime/expected.png
convert "$runtime/canvas.ppm" "$expected"
lit=$(convert "$runtime/canvas.ppm" -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
((lit > 1000)) || fail "the canvas holds only $lit lit pixels, too few for a match to mean anything"
matches() {
  weston_screenshot "$runtime" "$socket" "$runtime/shot"
  count=$(pixels_unlike "$shot" "$expected")
  [ "$count" = 0 ]
}
count=
wait_until_slowly 10 matches || fail "$count screen pixels differ from the canvas ($lit lit): the drawing stopped at the fallback"
ok "through Qt's painting, the screen matches the canvas of 150 ticks pixel for pixel ($lit lit pixels)"

running "$program" || fail "the program ended"
[ ! -s "$runtime/program.log" ] || fail "the program wrote on stderr: $(head -n5 "$runtime/program.log")"
ok "the program runs on and has said nothing"
