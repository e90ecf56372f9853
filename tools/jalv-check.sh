#!/usr/bin/env bash
# Plays the LV2 bundle in jalv, a real LV2 host from Debian, on JACK's dummy backend (48 kHz, 512-frame
# periods, no sound card), with jack_transport as the timebase at 120 BPM, and checks what jalv's MIDI output
# carried: the default pattern's quarter notes, each 24000 frames after the one before, on the second channel,
# every note ended after the stop. Prints what jalv shows: its load time and the parameters it lists (jalv's
# console sets only control ports, so it cannot automate them).
#   bash tools/jalv-check.sh [folder holding Quorvin.lv2]
set -euo pipefail
bundle_folder="$(cd "${1:-build/plugin/Quorvin_artefacts/Release/LV2}" && pwd)"
uri="https://brackenhollow.invalid/plugins/quorvin"

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="quorvin-check-$$" LV2_PATH="$bundle_folder"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done

# jalv reads its commands from a pipe kept open for the whole run.
mkfifo "$work/commands"
start=$(date +%s%N)
jalv -x -n quorvin "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3> "$work/commands"
for _ in $(seq 300); do jack_lsp 2>/dev/null | grep -q '^quorvin:out$' && break; sleep 0.05; done
jack_lsp 2>/dev/null | grep -q '^quorvin:out$' || { cat "$work/jalv.log"; echo "jalv did not load $uri"; exit 1; }
echo "jalv loaded Quorvin in $(( ($(date +%s%N) - start) / 1000000 )) ms"

echo controls >&3

jack_midi_dump -a > "$work/midi.log" 2>&1 3>&- &
pids+=($!)
for _ in $(seq 50); do jack_connect quorvin:out midi-monitor:input 2>/dev/null && break; sleep 0.1; done

{ echo master; echo "tempo 120"; echo "locate 0"; echo play; sleep 3.2; echo stop; sleep 0.5; echo quit; } |
    jack_transport > /dev/null 2>&1
sleep 0.3
exec 3>&-  # jalv quits at the end of its input
wait "$jalv_pid" || true
echo "jalv lists $(grep -o 'quorvin_[A-Za-z0-9]* = ' "$work/jalv.log" | sort -u | wc -l) parameters"

# jack_midi_dump -a prints "frame: status data1 data2 ...", frames on JACK's own clock.
awk '
    $2 ~ /^9/ && $4 != "00" { ons[n++] = $1 + 0; if ($2 != "91") bad = bad " channel " $2; sounding[$3]++ }
    $2 ~ /^8/ || ($2 ~ /^9/ && $4 == "00") { sounding[$3]-- }
    END {
        if (n < 6) { print "only " n " note-ons in 3 seconds"; exit 1 }
        for (i = 1; i < n; i++)
            if (ons[i] - ons[i - 1] != 24000) { print "note-on " i " " ons[i] - ons[i - 1] " frames after the one before"; exit 1 }
        for (note in sounding) if (sounding[note] != 0) { print "note " note " left sounding"; exit 1 }
        if (bad != "") { print "note-ons off the second channel:" bad; exit 1 }
        print n " note-ons in jalv, each 24000 frames after the one before, each ended after the stop"
    }' "$work/midi.log"
