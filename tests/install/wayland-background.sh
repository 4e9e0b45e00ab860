# --root under a Wayland compositor with a layer shell (sway, headless): the spray as the desktop's
# background, where a wallpaper program draws. Seen for real, in grim's screenshots of sway's
# outputs, against a known background wherever no client draws: sway's own grey up to sway 1.9;
# from 1.10 on sway leaves such places black, which the spray's black could not be told from,
# so there swaybg, started before the program, draws a colour of the test's own beneath it
# (sway 1.10 stacks a later background surface over an earlier one; 1.7 the other way round,
# so swaybg is not used there):
# - on the output --output names, and only there, the whole output turns black (the surface is
#   the output's size, as the compositor configured it) and sparks show near its bottom centre,
#   more of them as the spray grows; it is a background layer surface, no xdg window, takes no
#   keyboard and no pointer (the protocol trace);
# - when sway gives the output another size, the surface follows it: the whole new size black,
#   sparks near the new bottom centre; switched off and on again it shows again, or the program
#   ends with status 0 where sway takes the surface away with the output;
# - DISPLAY set beside WAYLAND_DISPLAY (XWayland's) changes nothing: a rootless XWayland's root
#   window is never seen;
# - SIGTERM, SIGINT and SIGHUP end it with status 0 and nothing said;
# - an output that is not there and a compositor without a layer shell (weston) are one line and
#   status 1, and so is sway dying under it.
# No run leaves the program behind.
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d /tmp/trevan-background.XXXXXX)
sway= weston= program= swaybg=
process_census "$work/census"
cleanup() {
  local status=$?
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  # Before the compositor goes: what the program started for itself carries its runtime directory.
  end_under_compositor "$status" "$work" "$work" "$swaybg" "$sway" "$weston"
}
trap cleanup EXIT

start_headless_sway "$work"
runtime=$work/runtime
ok "sway (headless, two outputs) listens on $sway_socket"

# start_program LOG ARGS...: the program as a session with XWayland would start it: DISPLAY set
# (to a display that is not there, so that any use of it would fail) beside WAYLAND_DISPLAY.
start_program() {
  local log=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$sway_socket" DISPLAY=:97 \
    "${program_env[@]}" "$TREVAN_PROGRAM" "$@" 2>"$log" &
  program=$!
}
program_env=()
stopped() { ! running "$program"; }

# end_program: waits for the program, which must have ended, and sets $status.
end_program() {
  wait_until 10 stopped || fail "the program was still running 10 s after it should have ended"
  wait "$program" && status=0 || status=$?
  program=
}

# grim waits for the compositor's next frame of the output; one that never comes fails the test
# with the output's name, not at ctest's timeout.
shoot() { # OUTPUT FILE
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$sway_socket timeout 30 grim -o "$1" "$2" 2>"$work/grim.log" ||
    fail "grim could not take $1 (sway drew no frame of it in 30 s?): $(cat "$work/grim.log")"
}
size_of() { identify -format '%wx%h' "$1"; }
# Pixels of FILE that are not black, in the whole picture or in GEOMETRY (WxH+X+Y).
lit() {
  local crop=()
  [ -z "${2:-}" ] || crop=(-crop "$2" +repage)
  convert "$1" "${crop[@]}" -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:
}
# Pixels of FILE in the known background's colour ($known, srgb(R,G,B)).
bare() { convert "$1" -fill white -opaque "$known" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:; }
# empty OUTPUT PIXELS: the output shows the known background all over.
empty() {
  shoot "$1" "$work/before.png"
  (($(bare "$work/before.png") == $2))
}

# Before the program: both outputs show the known background all over. Sway's grey, or if sway
# shows black there, swaybg's colour once swaybg has drawn.
known='srgb(63,63,63)'
if ! empty HEADLESS-2 $((800 * 600)); then
  known='srgb(51,102,153)'
  all_black=$(convert "$work/before.png" -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
  ((all_black == 0)) || fail "sway's empty output is neither its grey nor black all over; is something else drawing?"
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$sway_socket swaybg -o '*' -c '#336699' -m solid_color >"$work/swaybg.log" 2>&1 &
  swaybg=$!
  wait_until_slowly 30 empty HEADLESS-2 $((800 * 600)) ||
    fail "swaybg's colour never covered HEADLESS-2 ($(bare "$work/before.png") px of it): $(tail -n3 "$work/swaybg.log")"
fi
empty HEADLESS-1 $((640 * 480)) || fail "HEADLESS-1 does not show the known background all over; is something else drawing?"
ok "both outputs show the known background, $known, all over"

# covered OUTPUT WIDTH HEIGHT: the output shows the program's background all over: its size,
# not a pixel of the known background, and sparks within 200 px of the bottom centre.
covered() {
  local w=$2 h=$3
  shoot "$1" "$work/covered.png"
  [ "$(size_of "$work/covered.png")" = "${w}x$h" ] && (($(bare "$work/covered.png") == 0)) &&
    (($(lit "$work/covered.png" "400x200+$((w / 2 - 200))+$((h - 200))") > 0))
}

program_env=(WAYLAND_DEBUG=client)
start_program "$work/trace.log" --root --output HEADLESS-2
wait_until_slowly 30 covered HEADLESS-2 800 600 ||
  fail "HEADLESS-2 never showed the spray on a black background of its size ($(bare "$work/covered.png") px of the known background, $(lit "$work/covered.png") lit px): $(grep -v '^\[' "$work/trace.log" | tail -n3)"
first=$(lit "$work/covered.png")
ok "HEADLESS-2 shows the spray near its bottom centre on black, all 800 x 600 of it ($first lit px)"
grew() {
  shoot HEADLESS-2 "$work/later.png"
  (($(bare "$work/later.png") == 0 && $(lit "$work/later.png") > 2 * first + 20))
}
wait_until_slowly 60 grew || fail "the spray did not grow: $first lit px, later $(lit "$work/later.png")"
ok "the spray grows: $first lit px, later $(lit "$work/later.png")"
shoot HEADLESS-1 "$work/other.png"
(($(bare "$work/other.png") == 640 * 480)) || fail "HEADLESS-1, not named by --output, was drawn on"
ok "HEADLESS-1 is left as it was"

# What the program asked of sway. libwayland 1.21 names an object interface@id, 1.23 interface#id.
trace=$work/trace.log
grep -Eq 'get_layer_surface\(new id zwlr_layer_surface_v1[@#][0-9]+, wl_surface[@#][0-9]+, wl_output[@#][0-9]+, 0, ' "$trace" ||
  fail "the program asked for no background layer surface on the output"
grep -q 'set_keyboard_interactivity(0)' "$trace" || fail "the layer surface may take the keyboard"
region=$(sed -n 's/.*-> wl_surface[@#][0-9]*\.set_input_region(wl_region[@#]\([0-9]*\)).*/\1/p' "$trace" | head -n1)
[ -n "$region" ] || fail "the program gave its surface no input region: it would take the pointer"
! grep -Eq "wl_region[@#]$region\.(add|subtract)\(" "$trace" || fail "the surface's input region is not empty"
# Requests only: newer compositors announce globals named xdg_toplevel_... (icons, tags).
! grep -Eq -- '-> (xdg_wm_base[@#][0-9]+\.get_xdg_surface|xdg_surface[@#][0-9]+\.get_toplevel)\(' "$trace" ||
  fail "the program made an xdg window as well"
ok "a background layer surface on the named output, with no keyboard, an empty input region and no xdg window"
# A tick is written into a frame just before the frame is attached: no frame may be attached
# again before sway has released it, or sway could show a tick half written.
read -r frames reused < <(frames_in_trace "$trace")
((reused == 0)) || fail "$reused times the program attached a frame sway had not released"
((frames >= 2)) || fail "the program showed $frames frame(s), not two taking turns"
ok "its $frames frames take turns, none attached again before sway released it"

# Another size for the output: the surface, and the spray's launch point, follow it.
swaymsg output HEADLESS-2 resolution 1024x768 >"$work/swaymsg.log" 2>&1 || fail "swaymsg: $(cat "$work/swaymsg.log")"
wait_until_slowly 30 covered HEADLESS-2 1024 768 ||
  fail "after a resize HEADLESS-2 did not show the spray on black all over ($(size_of "$work/covered.png"), $(bare "$work/covered.png") px of the known background)"
grep -Eq 'zwlr_layer_surface_v1[@#][0-9]+\.configure\([0-9]+, 1024, 768\)' "$trace" || fail "sway sent no configure of 1024 x 768"
ok "resized to 1024 x 768, the background follows: black all over, sparks near the new bottom centre"

# Its output switched off and on again. Sway 1.7 keeps the surface meanwhile and shows it again;
# sway 1.12 closes it, which ends the program with status 0 as a closed surface always does;
# sway 1.10 takes the output away without a word to the surface, which is then shown nowhere; the
# program takes that as the same end. Either is right; a surface kept but shown nowhere while the
# program runs on is not.
swaymsg output HEADLESS-2 disable >"$work/swaymsg.log" 2>&1 || fail "swaymsg: $(cat "$work/swaymsg.log")"
swaymsg output HEADLESS-2 enable >"$work/swaymsg.log" 2>&1 || fail "swaymsg: $(cat "$work/swaymsg.log")"
closed_and_ended() {
  stopped && grep -Eq '^\[[^]]*\] (\{[^}]*\} )?(zwlr_layer_surface_v1[@#][0-9]+\.closed\(\)|wl_registry[@#][0-9]+\.global_remove\()' "$trace"
}
size=
# The outputs sway still draws; the compositor picks one of these.
drawing=(HEADLESS-1 HEADLESS-2)
again() {
  closed_and_ended && return 0
  shoot HEADLESS-2 "$work/again.png"
  size=$(size_of "$work/again.png")
  covered HEADLESS-2 "${size%x*}" "${size#*x}"
}
wait_until_slowly 30 again || fail "HEADLESS-2 switched on again did not show the spray ($(bare "$work/again.png") px of the known background)"
if closed_and_ended; then
  end_program
  ((status == 0)) || fail "its surface closed with its output, the program ended with status $status: $(grep -v '^\[' "$trace" | tail -n3)"
  ok "its output switched off, sway took the surface away and the program ended with status 0"
  size=1024x768
  # Sway 1.10's headless backend draws no frame of an output switched on again, for any client
  # (swaybg's background neither), so from here on sway is asked to pick the other one.
  swaymsg focus output HEADLESS-1 >"$work/swaymsg.log" 2>&1 || fail "swaymsg: $(cat "$work/swaymsg.log")"
  drawing=(HEADLESS-1)
else
  ok "its output switched off and on again, the background shows again ($size)"
  kill -TERM "$program"
  end_program
  ((status == 0)) || fail "SIGTERM ended the program with status $status: $(grep -v '^\[' "$trace" | tail -n3)"
fi

# The signals a screen saver or an idle tool ends its programs with.
program_env=()
for signal in TERM INT HUP; do
  start_program "$work/signal.log" --root
  # With no output named, the compositor picks one; whichever it is, the program is up once it
  # has covered it.
  up() {
    covered HEADLESS-1 640 480 || { [ "${drawing[*]}" != HEADLESS-1 ] && covered HEADLESS-2 "${size%x*}" "${size#*x}"; }
  }
  wait_until_slowly 30 up || fail "the program never showed its background on either output"
  kill "-$signal" "$program"
  end_program
  ((status == 0)) || fail "SIG$signal ended the program with status $status: $(cat "$work/signal.log")"
  [ ! -s "$work/signal.log" ] || fail "SIG$signal: the program said $(head -n3 "$work/signal.log")"
  ok "SIG$signal ends it with status 0 and nothing said"
done

# refused EXPECTED-LINES ARGS...: the program ends at once with status 1 and only one line, one
# of EXPECTED-LINES (a line each).
refused() {
  local lines=$1 said
  shift
  start_program "$work/refusal.log" "$@"
  end_program
  said=$(cat "$work/refusal.log")
  ((status == 1)) || fail "trevan $*: status $status, not 1: $said"
  [ "$(wc -l <"$work/refusal.log")" -eq 1 ] && grep -Fxq -- "$said" <<<"$lines" ||
    fail "trevan $*: stderr is not the one line '${lines%%$'\n'*}' but: $(head -n5 "$work/refusal.log")"
  ok "trevan $*: status 1 and '$said'"
}
# The outputs in the order sway announced them: HEADLESS-1 first up to sway 1.9, HEADLESS-2 first
# from 1.10 on.
refused "trevan: there is no output 'DP-7'; the outputs are: HEADLESS-1, HEADLESS-2
trevan: there is no output 'DP-7'; the outputs are: HEADLESS-2, HEADLESS-1" --root --output DP-7

# Sway dying under it: Qt's connection and ours are the same, so the program's one line.
start_program "$work/lost.log" --root
wait_until_slowly 30 up || fail "the program never showed its background before sway was killed"
kill -KILL "$sway"
wait "$sway" 2>/dev/null || true
sway=
end_program
line='trevan: lost the connection to the Wayland compositor ('
said=$(cat "$work/lost.log")
((status == 1)) || fail "the program ended with status $status, not 1, when sway died: $said"
[ "$(wc -l <"$work/lost.log")" -eq 1 ] && [ "${said#"$line"}" != "$said" ] ||
  fail "when sway died the program did not say its one line but: $said"
ok "sway killed: status 1 and '$said'"

# A compositor without a layer shell: weston's desktop shell has none.
mkdir -m 700 "$work/weston"
start_headless_weston "$work/weston" trevan-test 640 480
runtime=$work/weston sway_socket=trevan-test
refused "trevan: this Wayland compositor has no layer shell (zwlr_layer_shell_v1) to draw the desktop's background with" --root
