# Under a Wayland compositor (weston's headless backend) the program starts, asks for a full-screen
# toplevel with app id "trevan", the desktop entry's name, shows its canvas from memory of its own
# (WaylandPresenter) and stays up for 5 s. When the
# compositor then goes away, by the SIGNAL given as the one argument (TERM: it shuts down, KILL:
# it dies), the program ends, soon, with its own one line and status 1, whichever Qt it runs
# on (6.4 warns and exits 1, 6.8 warns and exits 255): no hang, no crash, no bare line of Qt's.
# With `quiet` as the second argument the program runs as a user starts it, without libwayland's
# log, and the one line must be all it writes.
source "$(dirname "$0")/lib.sh"

signal=${1:?usage: wayland.sh TERM|KILL [quiet]}
quiet=${2:-}
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston=
program=
process_census "$runtime/census"
cleanup() {
  local status=$?
  [ -z "$program" ] || { kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
  nothing_left "$runtime/census" "" "$runtime" || status=1
  [ -z "$weston" ] || kill -KILL "$weston" 2>/dev/null || true
  wait 2>/dev/null
  rm -rf "$runtime"
  exit "$status"
}
trap cleanup EXIT

# kiosk-shell starts no helper clients of its own, so killing weston leaves nothing behind.
socket=trevan-test
printf '[core]\nidle-time=0\n' >"$runtime/weston.ini"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --shell=kiosk-shell.so \
  --socket="$socket" --config="$runtime/weston.ini" --width=1280 --height=720 >"$runtime/weston.log" 2>&1 &
weston=$!
wait_until 10 test -S "$runtime/$socket" || fail "weston did not start: $(tail -n5 "$runtime/weston.log")"
ok "weston (headless, kiosk-shell) listens on $socket"

# Run a copy under another file name: Qt would otherwise take the app id from the executable's
# name, and the test would pass by luck. WAYLAND_DEBUG makes libwayland log every request the
# program sends, the app id among them.
cp "$TREVAN_PROGRAM" "$runtime/renamed-trevan"
debug=(WAYLAND_DEBUG=client)
[ -z "$quiet" ] || debug=()
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  "${debug[@]}" "$runtime/renamed-trevan" 2>"$runtime/program.log" &
program=$!

sleep 5
if ! running "$program"; then
  wait "$program" && status=0 || status=$?
  program=
  fail "the program ended within 5 s (status $status): $(grep -v '^\[' "$runtime/program.log" | tail -n5)"
fi
ok "the program is still running after 5 s"

# The program shows its canvas itself, from memory it shares with the compositor under this name:
# two frames that take turns.
frames=$(grep -c 'trevan-wayland-frame' "/proc/$program/maps" || true)
((frames == 2)) || fail "the program maps $frames frames of its own instead of 2: Qt paints the window"
ok "the program shows the window from two frames of its own in shared memory"

log=$runtime/program.log
if [ -z "$quiet" ]; then
  # libwayland 1.21 names an object interface@id, 1.23 interface#id.
  grep -q 'xdg_toplevel[@#][0-9]*\.set_app_id("trevan")' "$log" || fail "the program set no app id \"trevan\""
  grep -q 'xdg_toplevel[@#][0-9]*\.set_title("ТРЕВАН!")' "$log" || fail "the program set no title ТРЕВАН!"
  grep -q 'xdg_toplevel[@#][0-9]*\.set_fullscreen(' "$log" || fail "the program did not ask to be full-screen"
  ok "its toplevel has app id \"trevan\", title ТРЕВАН! and asks to be full-screen"
else
  [ ! -s "$log" ] || fail "a quiet start wrote to stderr: $(head -n3 "$log")"
  ok "it started without a word on stderr"
fi

stopped() { ! running "$1"; }
# The milliseconds since $1, an earlier $EPOCHREALTIME (whose decimal mark is the locale's).
elapsed_ms() {
  local now=$EPOCHREALTIME
  echo $(((${now//[.,]/} - ${1//[.,]/}) / 1000))
}
# The program ends within some tens of milliseconds; the bound only keeps a hang from holding the
# suite, and holds on a loaded machine. How long it took is said either way.
since=$EPOCHREALTIME
kill "-$signal" "$weston"
stopped_in() { stopped "$program" || return 1; took=$(elapsed_ms "$since"); }
wait_until 15 stopped_in || fail "the program was still running $(elapsed_ms "$since") ms after the compositor got SIG$signal"
wait "$program" && status=0 || status=$?
program=
((status < 128)) || fail "the program died of signal $((status - 128)) after losing its compositor"
! grep -Eq 'core dumped|Aborted|Segmentation fault' "$log" || fail "the program crashed: $(tail -n3 "$log")"
# libwayland's log lines start with a time stamp in brackets; anything else is the program's.
# With libwayland's log asked for, the start's diagnostics come before it (Qt 6.8 warns of the C
# locale); the program's line must be the last, and the only one of a quiet run.
said=$(grep -av '^\[' "$log" || true)
last=$(tail -n1 <<<"$said")
line='trevan: lost the connection to the Wayland compositor ('
[ "${last#"$line"}" != "$last" ] ||
  fail "after the compositor got SIG$signal the program's last words were not its one line: ${said:-nothing}"
[ -z "$quiet" ] || [ "$said" = "$last" ] || fail "a quiet run wrote more than its one line: $said"
! grep -q 'Wayland connection broke' <<<"$said" || fail "Qt's own line reached stderr: $said"
((status == 1)) || fail "the program ended with status $status, not 1, after losing its compositor: $said"
wait_until 5 stopped "$weston" || fail "weston itself did not stop on SIG$signal"
ok "after the compositor got SIG$signal the program ended in $took ms, status 1: $last"
