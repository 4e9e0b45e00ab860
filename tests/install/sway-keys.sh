# Under sway in Debian's default configuration (headless, no input devices), which answers the
# box's activation request with urgency only and leaves the keyboard focus on the main window:
# Return, Space and Escape typed there (wtype) each dismiss the box and the program runs on;
# Left, typed before them, opens no second box; Escape then ends the program, status 0, and
# nothing of it is left running. sway refuses to run as root: as root, sway, the program and
# the keys run as nobody (setpriv), from a copy of the program in a directory nobody can reach.
source "$(dirname "$0")/lib.sh"

for tool in sway swaymsg wtype setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps test)"
done

home=$(mktemp -d /tmp/trevan-sway-keys.XXXXXX)
runtime=$home/runtime
sway= program= keyboard=
# The session a process belongs to: the sixth field of /proc/PID/stat, the fourth after its name.
session_of() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  set -- $stat
  echo "$4"
}
session_members() {
  local dir
  for dir in /proc/[0-9]*; do
    [ "$(session_of "${dir#/proc/}")" != "$sway" ] || echo "${dir#/proc/}"
  done
}
# Zombies of the session count as over: the shell reaps them in its own time.
session_over() {
  local pid
  for pid in $(session_members); do
    running "$pid" && return 1
  done
  return 0
}
client=()
cleanup() {
  local pid
  for pid in "$program" "$keyboard"; do
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  done
  # sway started a session of its own, with its bar, its background and Xwayland in it. Asked to
  # exit, it takes them all down, and Xwayland its lock file in /tmp; whatever is left is killed.
  if [ -n "$sway" ]; then
    [ ${#client[@]} -eq 0 ] || "${client[@]}" swaymsg exit >/dev/null 2>&1 || true
    wait_until 10 session_over || true
    for pid in $(session_members); do kill -KILL "$pid" 2>/dev/null || true; done
  fi
  wait 2>/dev/null || true
  [ -n "${TREVAN_KEEP:-}" ] || rm -rf "$home"
}
trap cleanup EXIT

mkdir -m 700 "$runtime"
chmod 755 "$home"
cp "$TREVAN_PROGRAM" "$home/trevan"
chmod 755 "$home/trevan"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$runtime"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
session=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime")

# No configuration of its own: sway reads Debian's, /etc/sway/config.
setsid "${as[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway >"$home/sway.log" 2>&1 &
sway=$!
ipc() { ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1; }
socket() { (cd "$runtime" && ls wayland-[0-9] 2>/dev/null | head -n1); }
ready() { [ -S "$(ipc)" ] && [ -n "$(socket)" ] && [ -S "$runtime/$(socket)" ]; }
wait_until 30 ready || fail "sway did not start: $(tail -n5 "$home/sway.log")"
client=("${as[@]}" "${session[@]}" WAYLAND_DISPLAY="$(socket)" SWAYSOCK="$(ipc)")
ok "sway (headless, Debian's configuration) listens on $(socket)"

# A virtual keyboard that stays: each wtype adds a keyboard of its own to the seat and takes it
# away again, and a key typed on a seat that has just gained its keyboard can reach a client
# before the client has taken that keyboard up. With one kept, every key finds the program ready.
"${client[@]}" wtype -s 3600000 &
keyboard=$!
# The whole answer first: grep -q on a pipe stops at its match, and swaymsg, still writing a long
# answer, would end on SIGPIPE and make the check fail.
keyboard_ready() {
  local inputs
  inputs=$("${client[@]}" swaymsg -t get_inputs) && grep -q '"type": "keyboard"' <<<"$inputs"
}
wait_until 10 keyboard_ready || fail "sway shows no keyboard from wtype"

"${client[@]}" QT_QPA_PLATFORM=wayland "$home/trevan" 2>"$home/program.log" &
program=$!

# The program's windows in sway's tree, one line each: "con" or "floating_con", and whether it
# has the keyboard focus. In sway's tree a window's type and focus come before its pid, and a
# window holds no other nodes.
windows() {
  "${client[@]}" swaymsg -t get_tree | awk -v pid="$program" '
    /"type": /    { type = $2 }
    /"focused": / { focused = $2 }
    $1 == "\"pid\":" && $2 + 0 == pid { gsub(/[",]/, "", type); gsub(/,/, "", focused); print type, focused }'
}
count() { [ "$(windows | wc -l)" -eq "$1" ]; }
seen() { windows | paste -sd ';'; }
# The main window alone, with the keyboard focus: where the next key goes.
main_focused() { [ "$(seen)" = "con true" ]; }
# Milliseconds on the wall clock, to say how long a wait took.
now_ms() { local t=$EPOCHREALTIME; echo $((${t/./} / 1000)); }
type_key() { "${client[@]}" wtype -k "$1" || fail "wtype -k $1 failed"; }
alive() {
  running "$program" && return 0
  wait "$program" && status=0 || status=$?
  program=
  fail "the program ended $1 (status $status): $(tail -n5 "$home/program.log")"
}

wait_until 30 count 1 || { alive "at start"; fail "no window of the program in sway's tree within 30 s"; }
ok "the program's window is up"

for key in Return space Escape; do
  wait_until 10 main_focused || { alive "before Return"; fail "the main window alone does not have the focus: $(seen)"; }
  type_key Return
  wait_until 10 count 2 || { alive "after Return"; fail "Return opened no box: $(seen)"; }
  # What this test is about: the box is open and the keyboard focus is still on the main window.
  focus=$(windows | awk '$2 == "true" { print $1 }')
  [ "$focus" = con ] ||
    fail "sway gave the keyboard focus to ${focus:-no window of the program}, not the main window: this test would prove nothing"
  type_key Left
  type_key "$key"
  wait_until 10 count 1 || { alive "after $key"; fail "$key typed on the main window left the box open: $(seen)"; }
  alive "after $key dismissed the box"
  ok "with the focus on the main window, $key dismissed the box, Left opened none, and the program runs on"
done

stopped() { ! running "$program"; }
wait_until 10 main_focused || { alive "before Escape"; fail "the main window alone does not have the focus: $(seen)"; }
typed=$(now_ms)
type_key Escape
# Generous: how long it took is printed either way.
wait_until 30 stopped || fail "the program still ran $(($(now_ms) - typed)) ms after Escape: $(seen)"
ended_ms=$(($(now_ms) - typed))
wait "$program" && status=0 || status=$?
pid=$program
program=
((status == 0)) || fail "the program ended with status $status after Escape: $(tail -n5 "$home/program.log")"
# Nothing it started lives on: no process carries the environment it was given, which whatever
# it starts inherits (sway's session has this runtime directory too, but not Qt's platform).
left=()
for environ in $(grep -lsxz "XDG_RUNTIME_DIR=$runtime" /proc/[0-9]*/environ); do
  grep -qsxz "QT_QPA_PLATFORM=wayland" "$environ" || continue
  p=${environ#/proc/}
  p=${p%/environ}
  left+=("$p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)")
done
((${#left[@]} == 0)) || fail "the program (pid $pid) left processes behind: ${left[*]}"
ok "Escape ended the program in $ended_ms ms, status 0, and nothing of it is left"
