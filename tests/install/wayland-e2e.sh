# The program's own full-screen window under the compositors people use beside weston: sway
# (headless, two outputs, lib.sh's start_headless_sway) and kwin (its virtual backend, two
# outputs, start_headless_kwin), each started as the suite's unprivileged user when the test
# runs as root. By the two arguments, COMPOSITOR (sway or kwin) and CASE:
#   start   a full-screen toplevel with app id "trevan" comes up and the spray is on screen;
#           SIGTERM then ends it;
#   boxes   Enter and Left, real key events, each open a box, a toplevel whose parent is the
#           main window, and Return dismisses it; the program runs on;
#   escape  Escape ends the program, status 0;
#   dies    the compositor killed under it: its one line on stderr, and status 1.
# Keys: under sway wtype (its virtual keyboard, one kept for the whole run, as sway-keys.sh
# says why); kwin has no virtual-keyboard protocol, but its fake-input one (trevan_kwin_keys,
# run as kwin's user, whom kwin trusts with it).
# Seen: under sway for real, in grim's screenshots of the program's output: sparks near the
# bottom centre and black elsewhere, and an open box in the middle. kwin reads its screenshots
# (ScreenShot2: in 5.27 its screenshot effect, from 6 on a plugin) back from an OpenGL context
# only, and its virtual backend has one only on a DRM render node, which a headless test
# machine or a container does not have: under its QPainter compositing
# org.kde.kwin.Effects.isEffectSupported("screenshot") is false, and no other way to a picture
# of kwin's outputs needs no root. So under kwin what is seen is read from the program's
# protocol trace: kwin's full-screen configure, frames of that size committed with damage, tick
# after tick, none attached again before kwin released it, and the first sparks' tiles near the
# bottom centre.
# What the windows do is read from the same trace under both (lib.sh's toplevels_in_trace).
# In every case nothing of the program is left running.
source "$(dirname "$0")/lib.sh"

compositor=${1:?usage: wayland-e2e.sh sway|kwin start|boxes|escape|dies}
case_=${2:?usage: wayland-e2e.sh sway|kwin start|boxes|escape|dies}
case $compositor in
  sway) tools=(sway swaymsg grim wtype convert) ;;
  kwin) tools=(kwin_wayland) ;;
  *) fail "unknown compositor $compositor (sway or kwin)" ;;
esac
for tool in "${tools[@]}" setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps test)"
done

work=$(mktemp -d "/tmp/trevan-e2e-$compositor.XXXXXX")
sway= kwin= program= keys=
process_census "$work/census"
cleanup() {
  local status=$?
  exec 7>&- 2>/dev/null || true
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  # Before the compositor goes: what the program started for itself carries its runtime directory.
  end_under_compositor "$status" "$work" "$work" "$keys" "$sway" "$kwin"
}
trap cleanup EXIT

runtime=$work/runtime
if [ "$compositor" = sway ]; then
  start_headless_sway "$work"
  socket=$sway_socket
  compositor_pid=$sway
  ok "sway (headless, two outputs) listens on $socket"
  # A virtual keyboard that stays: a key typed on a seat that has just gained its keyboard can
  # reach a client before it has taken that keyboard up.
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket wtype -s 3600000 &
  keys=$!
  keyboard_ready() {
    local inputs
    inputs=$(swaymsg -t get_inputs) && grep -q '"type": "keyboard"' <<<"$inputs"
  }
  wait_until 10 keyboard_ready || fail "sway shows no keyboard from wtype"
  type_key() { XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket wtype -k "$1" || fail "wtype -k $1 failed"; }
else
  socket=trevan-kwin
  start_headless_kwin "$work" "$socket"
  compositor_pid=$kwin
  ok "kwin (virtual, two outputs) listens on $socket"
  [ -n "${TREVAN_KWIN_KEYS:-}" ] || fail "the build has no trevan_kwin_keys (plasma-wayland-protocols, scripts/deps test)"
  # kwin's user must reach the helper: a copy in the test's directory.
  cp "$TREVAN_KWIN_KEYS" "$work/kwin-keys"
  chmod 755 "$work/kwin-keys"
  start_key_helper "$work" "kwin's fake input did not take the helper" \
    "${kwin_as[@]}" env -i XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$work/kwin-keys"
  type_key() { helper_types "$work" "$1" kwin; }
fi

# The program as a user starts it from a Wayland session, libwayland's log asked for but in the
# quiet case, where its stderr must be its one line alone.
log=$work/program.log
debug=(WAYLAND_DEBUG=client)
[ "$case_" != dies ] || debug=()
env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  "${debug[@]}" "$TREVAN_PROGRAM" 2>"$log" &
program=$!
said() { grep -av '^\[' "$log" || true; }
alive() {
  running "$program" && return 0
  wait "$program" && status=0 || status=$?
  program=
  fail "the program ended $1 (status $status): $(said | tail -n5)"
}
stopped() { ! running "$program"; }
# ended WHAT: the program ends, soon, after WHAT; sets $status.
ended() {
  wait_until 15 stopped || fail "the program still ran 15 s after $1"
  wait "$program" && status=0 || status=$?
  program=
  ((status < 128)) || [ "$1" = SIGTERM ] || fail "the program died of signal $((status - 128)) after $1"
}
# The window's program has no handler of its own for SIGTERM: status 0 or Qt's default, 143.
end_by_sigterm() {
  kill -TERM "$program"
  ended SIGTERM
  ((status == 0 || status == 143)) || fail "SIGTERM ended the program with status $status: $(said | tail -n3)"
}

if [ "$case_" = dies ]; then
  # Up once both its frames are mapped: it is drawing.
  both_frames() { (($(grep -c 'trevan-wayland-frame' "/proc/$program/maps" 2>/dev/null || true) == 2)); }
  wait_until 30 both_frames || { alive "at start"; fail "the program never mapped its two frames"; }
  kill -KILL "$compositor_pid"
  wait "$compositor_pid" 2>/dev/null || true
  sway= kwin=
  ended "$compositor was killed"
  line=$(said)
  ((status == 1)) || fail "the program ended with status $status, not 1, when $compositor died: $line"
  [ "$(wc -l <"$log")" -eq 1 ] && [[ $line == "trevan: lost the connection to the Wayland compositor ("* ]] ||
    fail "when $compositor died the program did not say its one line but: $(head -n5 "$log")"
  ok "$compositor killed: status 1 and '$line'"
  exit 0
fi

windows() { toplevels_in_trace "$log"; }
seen() { windows | paste -sd ';'; }
has() { windows | grep -qx "$1"; }
boxes() { windows | grep -c '^box ' || true; }
committed() { (($(windows | awk '$1 == "commits" { print $2 }') >= $1)); }
main_up() { has "main - fullscreen" || has "main focused fullscreen"; }
wait_until 30 main_up || { alive "at start"; fail "no full-screen toplevel of the program within 30 s: $(seen)"; }
grep -aq 'xdg_toplevel[@#][0-9]*\.set_app_id("trevan")' "$log" || fail "the program set no app id \"trevan\""
ok "a full-screen toplevel with app id \"trevan\""
# The size the compositor made it: the last configure of a size (a first one may be 0 x 0).
configured() {
  size=$(sed -En 's/.*xdg_toplevel[@#][0-9]+\.configure\(([1-9][0-9]*), ([1-9][0-9]*), .*/\1x\2/p' "$log" | tail -n1)
  [ -n "$size" ]
}
wait_until 30 configured || { alive "at start"; fail "the compositor never gave the window a size: $(seen)"; }
width=${size%x*} height=${size#*x}

if [ "$compositor" = sway ]; then
  # The output the window is on, by its size: HEADLESS-1 is 640 x 480, HEADLESS-2 800 x 600.
  case $size in
    640x480) output=HEADLESS-1 ;;
    800x600) output=HEADLESS-2 ;;
    *) fail "sway gave the full-screen window $size, the size of neither output" ;;
  esac
  shot=$work/shot.png
  shoot() {
    XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket timeout 30 grim -o "$output" "$shot" 2>"$work/grim.log" ||
      fail "grim could not take $output: $(cat "$work/grim.log")"
  }
  # Pixels of the screenshot that are not black, in GEOMETRY (WxH+X+Y).
  lit() { convert "$shot" -crop "$1" +repage -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:; }
  # The spray rises from the bottom centre, a pixel or two at first, and takes some seconds to
  # leave the middle half of the bottom half: the first screenshot with sparks there has none
  # elsewhere.
  bottom_centre="$((width / 2))x$((height / 2))+$((width / 4))+$((height / 2))"
  elsewhere() { echo $(($(lit "${width}x$height+0+0") - $(lit "$bottom_centre"))); }
  middle="$((width / 4))x$((height / 8))+$((width * 3 / 8))+$((height * 7 / 16))"
fi

# The spray on screen: sparks near the bottom centre on black, the whole output the window's.
spray_shown() {
  if [ "$compositor" = sway ]; then
    shoot
    (($(lit "$bottom_centre") > 0))
  else
    committed 25
  fi
}
if [ "$compositor" = sway ]; then
  wait_until_slowly 30 spray_shown || fail "$output never showed sparks near its bottom centre"
  (($(elsewhere) == 0)) || fail "$output shows $(elsewhere) lit px away from the bottom centre as the spray begins"
  ok "grim's $output ($size): $(lit "$bottom_centre") lit px near the bottom centre, black elsewhere"
else
  wait_until 30 spray_shown || { alive "at start"; fail "fewer than 25 commits with damage in 30 s: $(seen)"; }
  grep -Eaq "wl_shm_pool[@#][0-9]+\.create_buffer\(new id wl_buffer[@#][0-9]+, 0, $width, $height, $((width * 4)), " "$log" ||
    fail "the program made no frame of the window's size, $size"
  read -r frames reused < <(frames_in_trace "$log")
  ((reused == 0)) || fail "$reused times the program attached a frame kwin had not released"
  ok "kwin made the window $size; the program commits frames of that size with damage, tick after tick ($frames frames, none attached again before kwin released it)"
  # What changes once the black is up: the first sparks, where the spray rises from, as grim
  # sees them under sway. The black frames' damage spans the whole width; the sparks' is tiles.
  sparks=$(sed -En 's/.*-> wl_surface[@#][0-9]+\.damage_buffer\(([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)\).*/\1 \2 \3 \4/p' "$log" |
    awk -v w="$width" -v h="$height" '$3 < w && n < 20 { n++; if ($1 < w / 4 || $1 + $3 > w * 3 / 4 || $2 < h / 2) away++ }
                                      END { print n + 0, away + 0 }')
  read -r tiles away <<<"$sparks"
  ((tiles > 0 && away == 0)) ||
    fail "the first $tiles tiles the program damaged after its black frames are not all near the bottom centre ($away away from it)"
  ok "the first $tiles tiles it damaged after its black frames are near the bottom centre"
fi

case $case_ in
  start)
    end_by_sigterm
    ok "SIGTERM ended it, status $status"
    ;;
  boxes)
    # A box the compositor shows: under sway, the middle of the output, which the spray's sparks
    # only dot (a few of its pixels), lit by the box over more than half of it (its text may be
    # black).
    area=$((width / 4 * (height / 8)))
    box_shown() { [ "$compositor" != sway ] || { shoot && (($(lit "$middle") > area / 2)); }; }
    box_gone() { [ "$compositor" != sway ] || { shoot && (($(lit "$middle") < area / 20)); }; }
    if [ "$compositor" = sway ]; then
      wait_until_slowly 30 box_gone || fail "the middle of $output is lit before a box: $(lit "$middle") of $area px"
    fi
    for key in Return Left; do
      wait_until 15 has "main focused fullscreen" || { alive "before $key"; fail "the main window does not have the keyboard: $(seen)"; }
      type_key "$key"
      one_box() { (($(boxes) == 1)); }
      wait_until 15 one_box || { alive "after $key"; fail "$key opened no box: $(seen)"; }
      wait_until_slowly 30 box_shown || fail "$key: the box is not shown in the middle of $output ($(lit "$middle") of $area px lit)"
      ok "$key opened a box: $(seen)${output:+; lit by it, $(lit "$middle") of the $area px in the middle of $output}"
      type_key Return
      no_box() { (($(boxes) == 0)); }
      wait_until 15 no_box || { alive "after Return"; fail "Return left the box open: $(seen)"; }
      wait_until_slowly 30 box_gone || fail "Return: the box still shows in the middle of $output ($(lit "$middle") of $area px lit)"
      alive "after Return dismissed the box"
      ok "Return dismissed it and the program runs on"
    done
    end_by_sigterm
    ;;
  escape)
    wait_until 15 has "main focused fullscreen" || { alive "before Escape"; fail "the main window does not have the keyboard: $(seen)"; }
    type_key Escape
    ended "Escape"
    ((status == 0)) || fail "the program ended with status $status after Escape: $(said | tail -n5)"
    ok "Escape ended the program, status 0"
    ;;
  *) fail "unknown case $case_ (start, boxes, escape or dies)" ;;
esac
