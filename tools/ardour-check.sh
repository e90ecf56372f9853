#!/usr/bin/env bash
# Plays Quorvin inside Ardour 7 (Debian's `ardour`, headless through ardour7-lua, on Ardour's own Dummy backend
# at 48 kHz with 1024-sample periods) as VST3 and as LV2, in Free and in Sync, through a plain run, a count-in,
# a loop, a locate and tempo changes, and compares every note it writes with Ardour's tempo map
# (tools/ardour-check/model.lua states the rules); then, in Sync, two factory patterns that change from pass to
# pass, through locates and with the host's fill automated (tools/ardour-check/evolve.lua); and played from the
# keys of a MIDI region on its track, transposed and held (tools/ardour-check/keys.lua), and, as LV2, switched
# to another factory pattern by a program change in it (tools/ardour-check/program.lua). Prints a table;
# exits non-zero when any note is more than a sample off, missing, extra, wrong or left sounding.
#   bash tools/ardour-check.sh [folder holding Quorvin.vst3 and Quorvin.lv2]
# Ardour runs with HOME in a fresh folder holding copies of exactly these bundles. The notes of every run are
# kept in the folder printed at the end (QUORVIN_ARDOUR_CHECK_OUT chooses it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools="$PWD/tools/ardour-check"
source "$PWD/tools/check-table.sh"
source "$PWD/tools/ardour-home.sh"

bundles="$(cd "${1:-build/plugin/Quorvin_artefacts/Release}" && pwd)"
vst3="$(find_bundle "$bundles" Quorvin.vst3)"
lv2="$(find_bundle "$bundles" Quorvin.lv2)"

out="${QUORVIN_ARDOUR_CHECK_OUT:-$(mktemp -d)}"
mkdir -p "$out"
rm -f "$out"/results.tsv "$out"/*.log "$out"/*.txt
ardour_home "$vst3" "$lv2"
cp "$tools/note-log.lua" "$home/.config/ardour7/scripts/quorvin-check-log.lua"

start=$(date +%s)
with_ardour_home ardour7-lua "$tools/model-test.lua" | tail -n 5 || { echo "the checker's own tests failed"; exit 2; }

run() { # log name, then the script and its arguments
    local log="$out/$1.log"
    shift
    # A hung Ardour ends here, well inside the few minutes all runs take.
    if ! with_ardour_home timeout --kill-after=10 240 ardour7-lua "$@" > "$log" 2>&1; then
        echo "ardour7-lua $(basename "$1") ${*:2} failed; the end of $log:"
        tail -n 15 "$log"
        return 1
    fi
}

# One run in a folder of its own: the script, the format, what it plays (written into the notes' file name),
# and a last argument after the folder. Its results join the table and its notes are kept as $name.txt.
play_case() {
    local name=$1 script=$2 format=$3 part=$4 last=$5
    rm -rf "$out/$name"
    mkdir -p "$out/$name"
    run "$name" "$script" "$format" "$part" "$out/$name" "$last" || status=1
    cat "$out/$name/results.tsv" >> "$out/results.tsv" 2> /dev/null || true
    mv "$out/$name/$format-$part.txt" "$out/$name.txt" 2> /dev/null || true
    rm -rf "$out/$name"
}

status=0

# Plays one part of a script in both formats, free and following the host, until a run fails.
play_everywhere() {
    local part=$1 script=$2
    shift 2
    for format in VST3 LV2; do
        for mode in free sync; do
            [ $status -eq 0 ] || return 0
            play_case "$format-$mode-$part" "$script" "$format" "$mode" "$@"
        done
    done
}

for suite in tempo metre ramp fine restart; do
    play_everywhere "$suite" "$tools/play.lua" "$suite"
done

# Two factory patterns that change from pass to pass, in Sync: chances and conditions through locates, and
# the fill automated (tools/ardour-check/evolve.lua states what each run holds).
for part in chance fill; do
    for format in VST3 LV2; do
        [ $status -eq 0 ] || break 2
        play_case "$format-sync-$part" "$tools/evolve.lua" "$format" "$part" "$PWD/presets"
    done
done

# The keys of a MIDI region on Quorvin's own track, transposing and holding (tools/ardour-check/keys.lua).
for keys in transpose hold; do
    play_everywhere "keys-$keys" "$tools/keys.lua" "$keys"
done

# A program change in a region on Quorvin's own track switches the pattern at the loop's next start, LV2 only:
# Ardour hands a VST3 no program change as MIDI (tools/ardour-check/program.lua).
for mode in free sync; do
    [ $status -eq 0 ] || break
    play_case "LV2-$mode-program" "$tools/program.lua" LV2 "$mode" "$PWD/presets"
done

print_check_table "$out/results.tsv" \
    $'format\tmode\tscenario\texpected\tseen\tmissing\textra\twrong\tworst\tleft\tresult' \
    "expected/seen: note-ons; worst: largest distance in samples of a note from its place; left: notes left sounding" \
    "$(($(date +%s) - start)) s; every note in $out/*.txt"
exit $status
