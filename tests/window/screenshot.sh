#!/usr/bin/env bash
# Takes a screenshot of the real program's window on the test display and keeps it as a PNG.
# The program runs inside a Wine desktop window, so that its frame and caption are drawn even
# though the test display has no window manager.
# Usage: screenshot.sh SHOT_DRIVER OUTPUT.png
set -euo pipefail
driver=$1
out=$2
[ -n "${DISPLAY:-}" ] || { echo "screenshot: no display" >&2; exit 1; }
top=$(cd "$(dirname "$driver")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$top/wineprefix} WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
rm -f "$out" "$out.ready" "$out.done"
ready=$(winepath -w "$out.ready")
done_file=$(winepath -w "$out.done")
wine explorer /desktop=vellisk_shot,1024x768 "$(winepath -w "$driver")" "$ready" "$done_file" &
runner=$!
for _ in $(seq 1 300); do
  [ -e "$out.ready" ] && break
  kill -0 $runner 2>/dev/null || break
  sleep 0.1
done
status=0
if [ -e "$out.ready" ]; then
  xwd -root -silent | convert xwd:- "$out" || status=1
else
  echo "screenshot: the window did not come up" >&2
  status=1
fi
touch "$out.done"
wait $runner || true
rm -f "$out.ready" "$out.done"
[ "$status" = 0 ] && [ -s "$out" ] && echo "screenshot: $out"
exit $status
