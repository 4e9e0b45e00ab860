# Under mutter, GNOME's compositor, headless on a virtual monitor with a private session bus. The
# program starts on Qt's Wayland platform, asks for a full-screen toplevel with app id "trevan"
# and commits its first frames with damage; then, by the one argument:
#   keys  keys typed through mutter's remote-desktop session (trevan_mutter_keys; mutter has no
#         virtual-keyboard protocol for wtype): Return opens the box, a toplevel of its own whose
#         parent is the main window, which mutter gives the keyboard focus; Return, space and
#         Escape typed there each dismiss it and the focus goes back; Escape then ends the
#         program, status 0;
#   TERM  SIGTERM to the program ends it, status 0 or 143 (Qt's default for the signal);
#   KILL  mutter dies: the program ends with its own one line and status 1.
# What happens is read from the program's own protocol log (WAYLAND_DEBUG=client): mutter has no
# window list a test can ask for. In every case nothing of the program is left running.
source "$(dirname "$0")/lib.sh"

mode=${1:?usage: mutter.sh keys|TERM|KILL}
for tool in mutter dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps test)"
done

work=$(mktemp -d /tmp/trevan-mutter.XXXXXX)
runtime=$work/runtime
mkdir -m 700 "$runtime"
bus= mutter= program= keys=
process_census "$work/census"
cleanup() {
  local status=$?
  exec 7>&- 2>/dev/null || true
  for pid in "$program" "$keys"; do
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  done
  [ -z "$program" ] || wait "$program" 2>/dev/null || true
  end_under_compositor "$status" "$work" "$runtime" "$mutter" "$bus"
}
trap cleanup EXIT

# mutter wants a session bus, and runs as root without complaint. Its settings stay in memory,
# its files in the test's directory.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
bus=$!
wait_until 10 test -s "$work/bus" || fail "the session bus did not start: $(cat "$work/bus.log")"
session=(env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime"
  DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")")
socket=trevan-test
"${session[@]}" GSETTINGS_BACKEND=memory mutter --headless --wayland --no-x11 --virtual-monitor 1280x720 \
  --wayland-display="$socket" >"$work/mutter.log" 2>&1 &
mutter=$!
wait_until 30 test -S "$runtime/$socket" || fail "mutter did not start: $(tail -n5 "$work/mutter.log")"
ok "mutter (headless, one virtual monitor) listens on $socket"

if [ "$mode" = keys ]; then
  # Before the program: the session's keyboard is there when the program comes, so no key of
  # the test reaches a client that has not taken it up yet.
  start_key_helper "$work" "mutter's remote-desktop session did not start" "${session[@]}" "$TREVAN_MUTTER_KEYS"
  ok "mutter takes keys from a remote-desktop session"
fi

log=$work/program.log
"${session[@]}" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$TREVAN_PROGRAM" 2>"$log" &
program=$!
alive() {
  running "$program" && return 0
  wait "$program" && status=0 || status=$?
  program=
  fail "the program ended $1 (status $status): $(grep -av '^\[' "$log" | tail -n5)"
}

# The state of the program's windows, from its log so far (lib.sh).
windows() { toplevels_in_trace "$log"; }
seen() { windows | paste -sd ';'; }
has() { windows | grep -qx "$1"; }
committed() { [ "$(windows | awk '$1 == "commits" { print $2 }')" -ge "$1" ]; }

main_up() { has "main - fullscreen" || has "main focused fullscreen"; }
wait_until 30 main_up ||
  { alive "at start"; fail "no full-screen toplevel of the program within 30 s: $(seen)"; }
grep -q 'xdg_toplevel[@#][0-9]*\.set_app_id("trevan")' "$log" || fail "the program set no app id \"trevan\""
ok "the program asked for a full-screen toplevel with app id \"trevan\""
# Three frames with damage: the first after the configure, and two of the tick's.
wait_until 30 committed 3 || { alive "before its first frames"; fail "fewer than 3 commits with damage in 30 s: $(seen)"; }
ok "it commits frames with damage on its main surface"

stopped() { ! running "$program"; }
# The one way the program is to end now; its status.
ended() { # what-ended-it
  wait_until 15 stopped || fail "the program still ran 15 s after $1"
  wait "$program" && status=0 || status=$?
  program=
  ((status < 128)) || [ "$mode" = TERM ] || fail "the program died of signal $((status - 128)) after $1"
  ! grep -Eaq 'core dumped|Aborted|Segmentation fault' "$log" || fail "the program crashed: $(tail -n3 "$log")"
}

case $mode in
  keys)
    type_key() { helper_types "$work" "$1" mutter; }
    wait_until 15 has "main focused fullscreen" || { alive "at start"; fail "the main window never had the keyboard: $(seen)"; }
    for key in Return space Escape; do
      type_key Return
      wait_until 15 has "box focused -" || { alive "after Return"; fail "Return opened no box with the focus: $(seen)"; }
      [ "$(windows | grep -c '^box ')" -eq 1 ] || fail "more than one box is open: $(seen)"
      type_key "$key"
      box_gone() { ! has "box focused -" && ! has "box - -" && has "main focused fullscreen"; }
      wait_until 15 box_gone || { alive "after $key"; fail "$key typed on the box left it open or the focus away: $(seen)"; }
      alive "after $key dismissed the box"
      ok "Return opened the box, which took the focus; $key there dismissed it and the program runs on"
    done
    type_key Escape
    ended "Escape"
    ((status == 0)) || fail "the program ended with status $status after Escape: $(grep -av '^\[' "$log" | tail -n5)"
    ok "Escape on the main window ended the program, status 0"
    ;;
  TERM)
    kill -TERM "$program"
    ended "SIGTERM"
    ((status == 0 || status == 143)) || fail "the program ended with status $status after SIGTERM"
    ok "SIGTERM ended the program, status $status"
    ;;
  KILL)
    kill -KILL "$mutter"
    ended "mutter was killed"
    wait "$mutter" 2>/dev/null || true
    mutter=
    # libwayland's log lines start with a time stamp in brackets; anything else is the program's,
    # and its own line must be the last of them.
    said=$(grep -av '^\[' "$log" || true)
    last=$(tail -n1 <<<"$said")
    line='trevan: lost the connection to the Wayland compositor ('
    [ "${last#"$line"}" != "$last" ] || fail "after mutter died the program's last words were not its one line: ${said:-nothing}"
    ((status == 1)) || fail "the program ended with status $status, not 1, after mutter died: $said"
    ok "after mutter died the program ended, status 1: $last"
    ;;
  *) fail "unknown case $mode (keys, TERM or KILL)" ;;
esac
