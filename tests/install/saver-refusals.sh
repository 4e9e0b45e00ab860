# The screen-saver ways of starting (--root, --window-id) refuse what they cannot draw on in one
# line on stderr and a non-zero status, with nothing on stdout: a command line that cannot be
# obeyed is status 2 with the usage, a window or display that cannot be used is status 1.
source "$(dirname "$0")/lib.sh"

private_x_session

# One server with two screens: a 24-bit one to connect to and an 8-bit one whose root window
# the program is given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -screen 1 320x240x8 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
wait_until 10 test -s "$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
display=":$(head -n1 "$tmp/display")"
eight_bit_root=$(DISPLAY=$display.1 xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$eight_bit_root" ] || fail "no root window id for screen 1"
# A window id the server has not handed out: it gives clients ids from 0x200000 up.
missing=0x1fffff
unused=:$((4000 + RANDOM % 1000))
while [ -e "/tmp/.X11-unix/X${unused#:}" ]; do unused=:$((${unused#:} + 1)); done

usage="usage: trevan [--window | --root [--output NAME] | --window-id ID]"
# status # stderr # environment (space-separated) # arguments. In the environment and the
# arguments \n, \e and the like stand for the control characters themselves (printf %b); what
# the program says repeats them escaped, which in the stderr column is written as it shows.
cases=(
  "2#trevan: --window-id needs a window id; $usage#DISPLAY=$display#--window-id"
  "2#trevan: 'zz' is not a window id (a number, decimal or hexadecimal with 0x); $usage#DISPLAY=$display#--window-id zz"
  "2#trevan: '0x' is not a window id (a number, decimal or hexadecimal with 0x); $usage#DISPLAY=$display#--window-id=0x"
  "2#trevan: '12abc' is not a window id (a number, decimal or hexadecimal with 0x); $usage##--window-id 12abc"
  "1#trevan: there is no window $missing on display '$display'#DISPLAY=$display#--window-id $missing"
  "1#trevan: there is no window $missing on display '$display'#DISPLAY=$display#--window-id $((missing))"
  "1#trevan: there is no window $missing on display '$display'#DISPLAY=$display XSCREENSAVER_WINDOW=$missing#--root"
  "1#trevan: XSCREENSAVER_WINDOW is 'screen', not a window id#DISPLAY=$display XSCREENSAVER_WINDOW=screen#--root"
  "1#trevan: window $eight_bit_root has 8-bit colour; trevan needs at least 15-bit colour#DISPLAY=$display#--window-id $eight_bit_root"
  "1#trevan: --root draws on an X11 window and needs an X11 display, but DISPLAY is not set##--root"
  "1#trevan: --window-id draws on an X11 window and needs an X11 display, but DISPLAY is not set#WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=$tmp#--window-id 0x400008"
  "1#trevan: cannot open display '$unused'#DISPLAY=$unused#--root"
  "1#trevan: cannot open display '$unused\\e[2J\\n'#DISPLAY=$unused\\e[2J\\n#--root"
  "1#trevan: XSCREENSAVER_WINDOW is '0x1\\nfake line\\e[31m', not a window id#DISPLAY=$display XSCREENSAVER_WINDOW=0x1\\nfake\\x20line\\e[31m#--root"
  "2#trevan: '1\\r\\x7f\\e]0;x\\a' is not a window id (a number, decimal or hexadecimal with 0x); $usage#DISPLAY=$display#--window-id 1\\r\\x7f\\e]0;x\\a"
  "2#trevan: '\\e[8m' is not a window id (a number, decimal or hexadecimal with 0x); $usage#DISPLAY=$display#--window-id=\\e[8m"
  "1#trevan: there is no window $missing on display '$display'#DISPLAY=$display WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=$tmp XSCREENSAVER_WINDOW=$missing#--root"
  "1#trevan: cannot connect to the Wayland display 'missing'#DISPLAY=$display WAYLAND_DISPLAY=missing XDG_RUNTIME_DIR=$tmp#--root"
  "1#trevan: --output picks the Wayland output --root draws on, but here --root draws on an X11 window#DISPLAY=$display#--root --output DP-1"
  "1#trevan: --output picks the Wayland output --root draws on, but here --root draws on an X11 window#DISPLAY=$display WAYLAND_DISPLAY=wayland-0 XSCREENSAVER_WINDOW=$missing#--root --output DP-1"
  "2#trevan: --output picks the output --root draws on; $usage#DISPLAY=$display#--output DP-1"
)

for entry in "${cases[@]}"; do
  IFS='#' read -r want line envs args <<<"$entry"
  read -ra env <<<"$envs"
  read -ra argv <<<"$args"
  for i in "${!env[@]}"; do printf -v 'env[i]' %b "${env[i]}"; done
  for i in "${!argv[@]}"; do printf -v 'argv[i]' %b "${argv[i]}"; done
  env -i PATH=/usr/bin:/bin HOME="$tmp" "${env[@]}" "$TREVAN_PROGRAM" "${argv[@]}" >"$tmp/out" 2>"$tmp/err" &
  program=$!
  stopped() { ! running "$program"; }
  wait_until 20 stopped || fail "trevan $args ($envs): still running after 20 s"
  wait "$program" && status=0 || status=$?
  program=
  ((status == want)) || fail "trevan $args ($envs): status $status, not $want; stderr: $(cat "$tmp/err")"
  [ "$(cat "$tmp/err")" = "$line" ] || fail "trevan $args ($envs): stderr is not the one line '$line' but:
$(head -n 10 "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "trevan $args ($envs) wrote to stdout: $(head -n3 "$tmp/out")"
  ok "trevan $args${envs:+ ($envs)}: status $want and '$line'"
done

# Nothing of the program's was left on the server by any of them.
left=$(DISPLAY=$display xwininfo -root -children | sed -n 's/^ *\([0-9]*\) child.*/\1/p')
[ "${left:-0}" = 0 ] || fail "windows were left on the server: $(DISPLAY=$display xwininfo -root -children)"
ok "no window was left behind"
