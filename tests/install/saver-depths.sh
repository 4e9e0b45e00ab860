# --root where the canvas cannot be shared as a pixmap of the root window's format: a 16-bit
# screen (5-6-5 pixels), and a 24-bit server without MIT-SHM. The changed areas then go as
# images converted to the window's pixels: the spray shows in colour, and SIGTERM still ends the
# program with status 0 and nothing said.
source "$(dirname "$0")/lib.sh"

private_x_session

# Non-black pixels of the root window, and how many distinct colours among them.
root_colours() {
  DISPLAY=$display import -window root "$tmp/root.ppm" 2>/dev/null || return 1
  convert "$tmp/root.ppm" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 && $3 != "#000000" { n++; c[$3] = 1 } END { k = 0; for (x in c) k++; print n + 0, k }'
}

spray_shows() {
  read -r lit colours < <(root_colours) || return 1
  ((lit >= 3 && colours >= 2))
}

for server in "16-bit colour:-screen 0 640x480x16" "no MIT-SHM:-screen 0 640x480x24 -extension MIT-SHM"; do
  name=${server%%:*}
  read -ra args <<<"${server#*:}"
  stop_xvfb
  rm -f "$tmp/display"
  Xvfb -displayfd 3 "${args[@]}" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  wait_until 10 test -s "$tmp/display" || fail "Xvfb ($name) did not start: $(cat "$tmp/xvfb.log")"
  display=":$(head -n1 "$tmp/display")"

  env -i PATH=/usr/bin:/bin HOME="$tmp" DISPLAY="$display" "$TREVAN_PROGRAM" --root >"$tmp/out" 2>"$tmp/err" &
  program=$!
  wait_until_slowly 40 spray_shows || fail "$name: no spray on the root window within 40 s ($(root_colours)); stderr: $(cat "$tmp/err")"
  running "$program" || fail "$name: the program ended: $(cat "$tmp/err")"
  seen=$(root_colours)
  kill -TERM "$program"
  wait "$program" && status=0 || status=$?
  program=
  ((status == 0)) || fail "$name: status $status after SIGTERM; stderr: $(cat "$tmp/err")"
  [ ! -s "$tmp/err" ] || fail "$name: the program wrote to stderr: $(head -n5 "$tmp/err")"
  ok "$name: the spray shows in colour on the root window (${seen#* } colours in ${seen% *} pixels), and SIGTERM ends it with status 0 and nothing said"
done
