#!/bin/sh
# Runs a windowed test program on the display in DISPLAY, or, when none is set, on a fresh Xvfb
# with trayer as the notification area; both are stopped when the program ends.
set -u
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
bound_tenths=300
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
tries=0
while [ ! -s "$display_file" ] && [ $tries -lt $bound_tenths ]; do
    sleep 0.1
    tries=$((tries + 1))
done
DISPLAY=:$(head -n 1 "$display_file")
export DISPLAY
rm -f "$display_file"
trayer --edge top --align right --widthtype pixel --width 120 --height 24 \
    --transparent false >/dev/null 2>&1 &
tray=$!
timeout 30 xdotool search --sync --onlyvisible --class trayer >/dev/null 2>&1
"$@"
status=$?
kill $tray $xvfb 2>/dev/null
wait $tray $xvfb 2>/dev/null
exit $status
