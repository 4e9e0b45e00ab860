# What a Wayland compositor shows of the program, read back from it, against the canvas the
# program holds, pixel for pixel, once the picture stands still. The program is the frozen build
# (tests/e2e/FrozenProgram.cpp): the real form, window and presenter, with the timer stopped
# after 150 live ticks presented one by one and the canvas written out then. weston runs
# headless with its CPU renderer, so the screenshot is what it composited from the buffers the
# program handed it. The picture was built up by 150 pushes of changed tiles, so a tile a frame
# missed would show. (A window that covers ours and goes is not tried: the compositor keeps our
# buffer and repaints from it without asking the program, and weston's desktop shell keeps a
# full-screen window on top.)
#
# Each case names the presenter the program must choose: on an unscaled screen frames of its
# own; on a scaled one (weston's output scale, or QT_SCALE_FACTOR) Qt's painting, which enlarges
# the picture with nearest-neighbour sampling (whole factors only here: at a fractional one the
# edge of a block may fall either way).
# TREVAN_KEEP=1 keeps the screenshots and logs in the temporary directory.
source "$(dirname "$0")/lib.sh"

: "${TREVAN_FROZEN_PROGRAM:?the frozen build of the program}"
weston_workspace

# run_case NAME WIDTH HEIGHT OUTPUT_SCALE QT_SCALE_FACTOR PRESENTER
run_case() {
  name=$1
  local width=$2 height=$3 output_scale=$4 qt_scale=$5 presenter=$6
  local scale=$((output_scale * qt_scale))
  runtime=$work/$name
  mkdir -m 700 -p "$runtime"
  socket=trevan-read-back
  start_headless_weston "$runtime" "$socket" "$width" "$height" --scale="$output_scale"

  local environment=(env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland)
  [ "$qt_scale" = 1 ] || environment+=(QT_SCALE_FACTOR="$qt_scale")
  "${environment[@]}" "$TREVAN_FROZEN_PROGRAM" "$runtime/canvas.ppm" 150 >"$runtime/program.out" 2>"$runtime/program.log" &
  program=$!
  wait_until 40 test -s "$runtime/canvas.ppm" ||
    fail "$name: the program wrote no canvas: $(tail -n5 "$runtime/program.log")"
  grep -qx "presenter $presenter" "$runtime/program.out" ||
    fail "$name: expected presenter $presenter, the program said: $(cat "$runtime/program.out")"

  expected=$runtime/expected.png
  convert "$runtime/canvas.ppm" -filter point -resize "$((scale * 100))%" "$expected"
  local lit
  lit=$(convert "$runtime/canvas.ppm" -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
  ((lit > 1000)) || fail "$name: the canvas holds only $lit lit pixels, too few for a match to mean anything"
  # The last frame reaches the screen when weston next composites; on a slow machine that can
  # take a while, so the screen is read until it matches, or for 10 s.
  local count
  matches() {
    weston_screenshot "$runtime" "$socket" "$runtime/still"
    count=$(pixels_unlike "$shot" "$expected")
    [ "$count" = 0 ]
  }
  wait_until_slowly 10 matches || fail "$name: $count screen pixels differ from the canvas (${width}x$height, $lit lit)"
  ok "$name: presenter $presenter, the screen matches the canvas pixel for pixel ($lit lit pixels)"

  running "$program" || fail "$name: the program ended"
  stop_all
}

run_case frames-1280x720 1280 720 1 1 wayland
run_case frames-odd-size 1001 703 1 1 wayland
run_case qt-output-scale-2 1280 720 2 1 qt
run_case qt-scale-factor-2 1280 720 1 2 qt
