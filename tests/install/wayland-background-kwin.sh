# --root under kwin (its virtual backend, two outputs): the desktop's background as a layer
# surface there too. kwin's virtual backend gives no screenshot without a session bus and its
# permission, so what kwin was asked and answered is read from the protocol trace: a background
# layer surface on the output --output names, configured to the output's size and acknowledged,
# frames of that size committed tick after tick, none attached again before kwin released it;
# SIGTERM ends it with status 0, an output that is not there is one line and status 1, and so is
# kwin dying under it. No run leaves the program behind.
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d /tmp/trevan-background-kwin.XXXXXX)
kwin= program=
process_census "$work/census"
cleanup() {
  local status=$?
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  # Before the compositor goes: what the program started for itself carries its runtime directory.
  end_under_compositor "$status" "$work" "$work" "$kwin"
}
trap cleanup EXIT

socket=trevan-kwin
start_headless_kwin "$work" "$socket"
runtime=$work/runtime
ok "kwin (virtual, two outputs) listens on $socket"

start_program() { # LOG ARGS...
  local log=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" DISPLAY=:97 \
    "${debug[@]}" "$TREVAN_PROGRAM" "$@" 2>"$log" &
  program=$!
}
stopped() { ! running "$program"; }
end_program() {
  wait_until 10 stopped || fail "the program was still running 10 s after it should have ended"
  wait "$program" && status=0 || status=$?
  program=
}
# What the program said itself: libwayland's log lines start with a time stamp in brackets.
said() { grep -av '^\[' "$1" || true; }

trace=$work/trace.log
debug=(WAYLAND_DEBUG=client)
start_program "$trace" --root --output Virtual-1
# 50 frames attached: a second of ticks once the spray has begun.
attached() { (($(grep -Ec -- '-> wl_surface[@#][0-9]+\.attach\(wl_buffer' "$trace") >= 50)); }
wait_until 60 attached || fail "the program did not commit 50 frames: $(said "$trace" | tail -n3)"
grep -Eq 'get_layer_surface\(new id zwlr_layer_surface_v1[@#][0-9]+, wl_surface[@#][0-9]+, wl_output[@#][0-9]+, 0, ' "$trace" ||
  fail "the program asked for no background layer surface on an output"
serial=$(sed -En 's/.*zwlr_layer_surface_v1[@#][0-9]+\.configure\(([0-9]+), 800, 600\).*/\1/p' "$trace" | head -n1)
[ -n "$serial" ] || fail "kwin configured no surface of 800 x 600"
grep -Eq -- "-> zwlr_layer_surface_v1[@#][0-9]+\.ack_configure\($serial\)" "$trace" || fail "the configure was not acknowledged"
grep -Eq 'wl_shm_pool[@#][0-9]+\.create_buffer\(new id wl_buffer[@#][0-9]+, 0, 800, 600, 3200, ' "$trace" ||
  fail "the program made no frame of the output's size"
read -r frames reused < <(frames_in_trace "$trace")
((reused == 0)) || fail "$reused times the program attached a frame kwin had not released"
((frames == 2)) || fail "the program showed $frames frame(s), not two taking turns"
ok "a background layer surface on Virtual-1, 800 x 600 as kwin configured it, two frames taking turns"
kill -TERM "$program"
end_program
((status == 0)) || fail "SIGTERM ended the program with status $status: $(said "$trace" | tail -n3)"

# Without libwayland's log, as a user runs it: it is up once both its frames are mapped.
debug=()
both_frames() { (($(grep -c 'trevan-wayland-frame' "/proc/$program/maps" 2>/dev/null || true) == 2)); }
start_program "$work/quiet.log" --root
wait_until 60 both_frames || fail "the program never mapped its two frames: $(head -n3 "$work/quiet.log")"
kill -TERM "$program"
end_program
((status == 0)) || fail "SIGTERM ended the program with status $status: $(head -n3 "$work/quiet.log")"
[ ! -s "$work/quiet.log" ] || fail "SIGTERM: the program said $(head -n3 "$work/quiet.log")"
ok "SIGTERM ends it with status 0 and nothing said"

start_program "$work/refusal.log" --root --output DP-7
end_program
line=$(said "$work/refusal.log")
((status == 1)) || fail "--output DP-7: status $status, not 1: $line"
[ "$(wc -l <<<"$line")" -eq 1 ] && [[ $line == "trevan: there is no output 'DP-7'; the outputs are: "* ]] &&
  [[ $line == *Virtual-0* && $line == *Virtual-1* ]] || fail "--output DP-7 did not say its one line: $line"
ok "--output DP-7: status 1 and '$line'"

start_program "$work/lost.log" --root
wait_until 60 both_frames || fail "the program never mapped its two frames: $(head -n3 "$work/lost.log")"
kill -KILL "$kwin"
wait "$kwin" 2>/dev/null || true
kwin=
end_program
line=$(said "$work/lost.log")
((status == 1)) || fail "the program ended with status $status, not 1, when kwin died: $line"
[ "$(wc -l <<<"$line")" -eq 1 ] && [[ $line == "trevan: lost the connection to the Wayland compositor ("* ]] ||
  fail "when kwin died the program did not say its one line but: $line"
ok "kwin killed: status 1 and '$line'"
