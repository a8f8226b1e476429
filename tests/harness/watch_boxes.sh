#!/usr/bin/env bash
# Runs a Windows program under Wine with the box watcher logging every message box it shows.
# Usage: watch_boxes.sh BOXWATCH.EXE LOGFILE PROGRAM.EXE [ARGS...]
# The program's exit status is passed on; the log holds one "caption<TAB>text" line per box.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_run=${WINE_RUN:-$here/../../cmake/wine-run}
watcher=$1 log=$2
shift 2
rm -f "$log" "$log.ready" "$log.stop"
"$wine_run" "$watcher" "$log" 120 </dev/null &
watch_pid=$!
for _ in $(seq 1 300); do
  [ -e "$log.ready" ] && break
  sleep 0.1
done
"$wine_run" "$@" </dev/null
status=$?
touch "$log.stop"
wait $watch_pid
exit $status
