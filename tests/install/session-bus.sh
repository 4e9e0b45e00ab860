# Where the desktop has a D-Bus session bus, the program uses it as Qt always does: named in
# DBUS_SESSION_BUS_ADDRESS, or the user's own bus in XDG_RUNTIME_DIR. Qt connects to it as the
# program runs (its accessibility bridge), so the program shows up on that bus. Where there is
# none, the program starts none (dbus-launch would): like every start, each leaves nothing
# behind (lib.sh checks that on the way out).
source "$(dirname "$0")/lib.sh"

private_x_session
bus=
trap '[ -z "$bus" ] || kill "$bus" 2>/dev/null || true; end_private_x_session' EXIT
start_xvfb 24

# on_bus ADDRESS PID: PID holds a connection to the bus at ADDRESS.
on_bus() {
  local names name owner
  names=$(dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames 2>/dev/null) ||
    return 1
  for name in $(sed -n 's/^ *string "\(:[^"]*\)"$/\1/p' <<<"$names"); do
    owner=$(dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null | sed -n 's/^ *uint32 //p') || continue
    [ "$owner" != "$2" ] || return 0
  done
  return 1
}

# with_bus NAME SOCKET ENV...: a session bus listening on SOCKET, and the program started with
# ENV; it must connect to that bus.
with_bus() {
  local name=$1 socket=$2
  shift 2
  dbus-daemon --session --nofork --address="unix:path=$socket" >"$tmp/bus.log" 2>&1 &
  bus=$!
  wait_until 10 test -S "$socket" || fail "$name: dbus-daemon did not start: $(cat "$tmp/bus.log")"
  env -i PATH=/usr/bin:/bin HOME="$tmp" DISPLAY="$display" "$@" "$TREVAN_PROGRAM" 2>"$tmp/err" &
  program=$!
  connected_or_ended() { on_bus "unix:path=$socket" "$program" || ! running "$program"; }
  wait_until 30 connected_or_ended || fail "$name: the program did not connect to the session bus within 30 s"
  running "$program" || fail "$name: the program ended: $(tail -n5 "$tmp/err")"
  kill -TERM "$program"
  wait "$program" 2>/dev/null || true
  program=
  kill "$bus"
  wait "$bus" 2>/dev/null || true
  bus=
  rm -f "$socket"
  ok "$name: the program connected to that bus"
}

with_bus "a bus in DBUS_SESSION_BUS_ADDRESS" "$tmp/given-bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/given-bus"
mkdir -m 700 "$tmp/runtime"
with_bus "the user's bus in XDG_RUNTIME_DIR" "$tmp/runtime/bus" XDG_RUNTIME_DIR="$tmp/runtime"

# No bus at all: the program runs without one, and the check on the way out shows it started
# none.
env -i PATH=/usr/bin:/bin HOME="$tmp" DISPLAY="$display" "$TREVAN_PROGRAM" 2>"$tmp/err" &
program=$!
shown_or_ended() { ! running "$program" || DISPLAY=$display xdotool search --onlyvisible --pid "$program" >/dev/null 2>&1; }
wait_until 30 shown_or_ended || fail "no bus: no window of the program showed within 30 s"
running "$program" || fail "no bus: the program ended: $(tail -n5 "$tmp/err")"
kill -TERM "$program"
wait "$program" 2>/dev/null || true
program=
[ ! -s "$tmp/err" ] || fail "no bus: the program wrote to stderr: $(head -n5 "$tmp/err")"
nothing_left "$tmp/census" "$display" || exit 1
ok "no bus: the program ran, said nothing and started no bus of its own"
