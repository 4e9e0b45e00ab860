# Under a Wayland compositor every picture the compositor shows of the program's window is one
# whole tick: the canvas after some tick, pixel for pixel, never a tick half written nor parts of
# two. The program is the frozen build (tests/e2e/FrozenProgram.cpp) with its timer at 1 ms, so
# that ticks come faster than weston (headless, CPU renderer, which reads the client's buffer in
# place as it composites) repaints, and with the hash of its canvas written after every tick.
# weston's screenshots, taken one after another while the spray runs, once the window stands
# (weston zooms a new one in), must each hash as one of those ticks, and between them show the
# spray moving on.
# TREVAN_KEEP=1 keeps the screenshots and logs in the temporary directory.
source "$(dirname "$0")/lib.sh"

: "${TREVAN_FROZEN_PROGRAM:?the frozen build of the program}"
: "${TREVAN_FRAME_HASH:?the tool that hashes a screenshot as the program hashes its canvas}"
weston_workspace

runtime=$work
socket=trevan-whole-frames
start_headless_weston "$runtime" "$socket" 640 480

ticks=$runtime/ticks
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  TREVAN_FROZEN_TICK_HASHES="$ticks" TREVAN_FROZEN_INTERVAL_MS=1 \
  "$TREVAN_FROZEN_PROGRAM" "$runtime/canvas.ppm" 1000000000 >"$runtime/program.out" 2>"$runtime/program.log" &
program=$!
announced() { grep -q '^presenter ' "$runtime/program.out"; }
wait_until 40 announced || fail "the program never showed its window: $(tail -n5 "$runtime/program.log")"
grep -qx "presenter wayland" "$runtime/program.out" ||
  fail "the program chose another presenter than its own frames: $(cat "$runtime/program.out")"

wait_until_slowly 30 shows_a_tick "$runtime" "$socket" "$ticks" "$TREVAN_FRAME_HASH" "$runtime/first" ||
  fail "no screenshot showed a tick of the program's: $(tail -n5 "$runtime/program.log")"

# From then on every screenshot, as fast as they come, then their hashes, all in one go.
count=24
shots=()
for ((i = 0; i < count; i++)); do
  weston_screenshot "$runtime" "$socket" "$runtime/shot-$i"
  mv "$shot" "$runtime/shot-$i.png"
  shots+=("$runtime/shot-$i.png")
done
running "$program" || fail "the program ended: $(tail -n5 "$runtime/program.log")"
mapfile -t hashes < <("$TREVAN_FRAME_HASH" "${shots[@]}")
((${#hashes[@]} == count)) || fail "trevan_frame_hash gave ${#hashes[@]} hashes for $count screenshots"
shown=()
for ((i = 0; i < count; i++)); do
  tick=$(tick_of "$ticks" "${hashes[i]}")
  [ -n "$tick" ] || fail "screenshot $i of $count, after $i that each showed one whole tick, is no tick of the program's: torn between two ticks, or one half written (the program is at tick $(tail -n1 "$ticks" | cut -d' ' -f1))"
  shown+=("$tick")
done
distinct=$(printf '%s\n' "$first_tick" "${shown[@]}" | sort -un | wc -l)
((distinct >= 3)) || fail "the screenshots showed only $distinct different ticks ($first_tick ${shown[*]}): the spray hardly ran while they were taken"
ok "each of $count screenshots shows one whole tick, $distinct different ones among them (ticks ${shown[*]})"
[ ! -s "$runtime/program.log" ] || fail "the program wrote on stderr: $(head -n5 "$runtime/program.log")"
