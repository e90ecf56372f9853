#!/usr/bin/env bash
# One launch of Ardour's GUI on a session, on the X display it is given (tools/sixteen-instances.sh runs it
# under xvfb-run): prints the seconds until the editor window is mapped, then rolls the transport and prints
# the GUI thread's and the process's CPU while it rolls (roll.py). Ardour is stopped at the end.
#   bash gui.sh SESSION_FOLDER SECONDS RUNS
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
folder="$1" seconds="$2" runs="$3"
title="check - Ardour"
limit=180

start=$EPOCHREALTIME
ardour -n -a "$folder/check.ardour" > "$folder/gui.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null || true' EXIT

until xwininfo -name "$title" 2> /dev/null | grep -q "Map State: IsViewable"; do
    kill -0 "$pid" 2> /dev/null || { echo "Ardour ended before its editor window showed; see $folder/gui.log"; exit 1; }
    if (($(printf '%.0f' "$(echo "$EPOCHREALTIME - $start" | bc)") > limit)); then
        echo "no editor window after $limit s; see $folder/gui.log"
        exit 1
    fi
    sleep 0.05
done
echo "launch $(echo "$EPOCHREALTIME - $start" | bc)"
python3 "$here/roll.py" "$pid" "$seconds" "$runs"
