#!/usr/bin/env bash
# Plays the LV2 bundle in jalv, a real LV2 host from Debian, on JACK's dummy backend (48 kHz, 512-frame
# periods, no sound card), with jack_transport as the timebase at 120 BPM, and checks what jalv's MIDI output
# carried: the default pattern's quarter notes, each 24000 frames after the one before, on the second channel,
# every note ended after the stop; that jalv's preset list holds the factory patterns by name; and, in Free and
# in Sync, that keys sent into jalv's MIDI input transpose and hold the pattern (tools/jalv-check/keys.c).
# Everything is measured in JACK's frames and every wait is for something
# to happen (ports up, a connection made, notes played), each with a generous limit, so a busy machine takes
# longer but sees the same; a limit that runs out stops the check with what was seen. Prints what jalv shows:
# its load time and the parameters it lists (jalv's console sets only control ports, so it cannot automate
# them).
#   bash tools/jalv-check.sh [folder holding Quorvin.lv2]
set -euo pipefail
bundle_folder="$(cd "${1:-build/plugin/Quorvin_artefacts/Release/LV2}" && pwd)"
uri="https://brackenhollow.invalid/plugins/quorvin"
note_ons_wanted=7

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="quorvin-check" LV2_PATH="$bundle_folder" HOME="$work/home"
mkdir -p "$HOME"
pids=()
cleanup() {
    exec 3>&- 4>&- 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "jalv check: $1"
    for log in jackd jalv transport midi; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log (last lines)"; tail -n 15 "$work/$log.log"; }
    done
    exit 1
}

# Polls `condition` (a shell command) every tenth of a second for at most `limit` seconds.
wait_for() {
    local limit=$1 what=$2 condition=$3
    local deadline=$((SECONDS + limit))
    until eval "$condition" > /dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || fail "no $what within $limit s"
        sleep 0.1
    done
}

note_ons() { awk '$2 ~ /^9/ && $4 != "00"' "$work/midi.log" 2>/dev/null | wc -l; }
note_offs() { awk '$2 ~ /^8/ || ($2 ~ /^9/ && $4 == "00")' "$work/midi.log" 2>/dev/null | wc -l; }

# JACK registers its servers in shared memory, and only a server of the same name takes over the entry of one
# that did not end cleanly; with no JACK server running, what an earlier one left there is cleared.
if ! pgrep -x jackd > /dev/null && ! pgrep -x jackdbus > /dev/null; then
    rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack-[0-9]* /dev/shm/jack_db-* 2> /dev/null || true
fi
# A server of this name left running by a check that did not end would answer in place of this one.
if JACK_NO_START_SERVER=1 jack_lsp > /dev/null 2>&1; then
    echo "a JACK server named $JACK_DEFAULT_SERVER is running already; end it first (pkill -f 'jackd.*$JACK_DEFAULT_SERVER')"
    exit 1
fi
# Synchronous: the server waits for every client each cycle, so a busy machine makes cycles late, never drops
# a client's output into the next one.
jackd --no-realtime --sync -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
wait_for 30 "JACK server" "jack_lsp"

# jalv and jack_transport read their commands from pipes kept open for the whole run.
mkfifo "$work/jalv-commands" "$work/transport-commands"
start=$(date +%s%N)
jalv -x -n quorvin "$uri" < "$work/jalv-commands" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3> "$work/jalv-commands"
wait_for 120 "quorvin:out port from jalv" "jack_lsp | grep -qx quorvin:out"
echo "jalv loaded Quorvin in $(( ($(date +%s%N) - start) / 1000000 )) ms"
echo controls >&3
echo presets >&3

jack_midi_dump -a > "$work/midi.log" 2>&1 3>&- &
pids+=($!)
wait_for 20 "MIDI monitor port" "jack_lsp | grep -qx midi-monitor:input"
jack_connect quorvin:out midi-monitor:input
wait_for 20 "connection to the MIDI monitor" "jack_lsp -c quorvin:out | grep -q midi-monitor:input"

jack_transport < "$work/transport-commands" > "$work/transport.log" 2>&1 3>&- &
pids+=($!)
exec 4> "$work/transport-commands"
printf 'master\ntempo 120\nlocate 0\nplay\n' >&4

# Plays until the notes are there, then stops and waits until every note has ended.
wait_for 90 "$note_ons_wanted note-ons" "[ \$(note_ons) -ge $note_ons_wanted ]"
printf 'stop\n' >&4
wait_for 30 "note-offs for every note after the stop" "[ \$(note_offs) -ge \$(note_ons) ]"
exec 3>&- # jalv quits at the end of its input
wait "$jalv_pid" || true
echo "jalv lists $(grep -o 'quorvin_[A-Za-z0-9]* = ' "$work/jalv.log" | sort -u | wc -l) parameters"

# jalv prints its preset list as "URI (label)" (written out when it quits, its output being a file).
for preset in "$(dirname "$0")"/../presets/*.qrvn; do
    grep -q -F ":preset" <(grep -F "($(basename "$preset" .qrvn))" "$work/jalv.log") ||
        fail "jalv's preset list lacks the factory pattern $(basename "$preset" .qrvn)"
done
echo "jalv lists the $(ls "$(dirname "$0")"/../presets/*.qrvn | wc -l) factory patterns as presets"

# jack_midi_dump -a prints "frame: status data1 data2 ...", frames on JACK's own clock.
awk '
    $2 ~ /^9/ && $4 != "00" { ons[n++] = $1 + 0; if ($2 != "91") bad = bad " channel " $2; sounding[$3]++ }
    $2 ~ /^8/ || ($2 ~ /^9/ && $4 == "00") { sounding[$3]-- }
    END {
        for (i = 1; i < n; i++)
            if (ons[i] - ons[i - 1] != 24000) { print "note-on " i " " ons[i] - ons[i - 1] " frames after the one before"; exit 1 }
        for (note in sounding) if (sounding[note] != 0) { print "note " note " left sounding"; exit 1 }
        if (bad != "") { print "note-ons off the second channel:" bad; exit 1 }
        print n " note-ons in jalv, each 24000 frames after the one before, each ended after the stop"
    }' "$work/midi.log" || fail "the notes are off"

# Played from the keys through jalv's MIDI input: a JACK client of the check's own (tools/jalv-check/keys.c)
# sends the keys at known transport frames, moves the transport, and checks what jalv's output carried. jalv
# loads Quorvin's state (tools/qtractor-check/plugin-state.c sets its timeline and keys) from a folder.
tools="$(cd "$(dirname "$0")" && pwd)"
flags=(-O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -D_GNU_SOURCE)
cc -std=c11 "${flags[@]}" -o "$work/keys" "$tools/jalv-check/keys.c" -ljack
cc -std=c11 "${flags[@]}" -o "$work/plugin-state" "$tools/qtractor-check/plugin-state.c" -ldl
for mode in free sync; do
    for keys in transpose hold; do
        state="$work/state-$mode-$keys"
        mkdir -p "$state"
        string="$("$work/plugin-state" "$bundle_folder/Quorvin.lv2" $mode keyMode=$keys inputChannel=1)" ||
            fail "no state with keyMode=$keys"
        cat > "$state/manifest.ttl" << EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <state.ttl> .
EOF
        cat > "$state/state.ttl" << EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ; lv2:appliesTo <$uri> ; state:state [ <$uri:StateString> "$string" ] .
EOF

        mkfifo "$work/jalv-$mode-$keys"
        jalv -x -n quorvin -l "$state" < "$work/jalv-$mode-$keys" > "$work/jalv.log" 2>&1 &
        jalv_pid=$!
        pids+=($jalv_pid)
        exec 3> "$work/jalv-$mode-$keys"
        wait_for 60 "quorvin:in port from jalv" "jack_lsp | grep -qx quorvin:in"
        "$work/keys" --limit 60 --mode $mode --keys $keys > "$work/keys-$mode-$keys.log" 2>&1 ||
            { cat "$work/keys-$mode-$keys.log"; fail "the keys in $mode, $keys"; }
        echo "jalv, $mode, keys $keys: $(tail -n 1 "$work/keys-$mode-$keys.log")"
        exec 3>&-
        wait "$jalv_pid" || true
        wait_for 30 "jalv's ports gone" "! jack_lsp | grep -qx quorvin:in"
    done
done
