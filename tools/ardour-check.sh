#!/usr/bin/env bash
# Plays Quorvin inside Ardour 7 (Debian's `ardour`, headless through ardour7-lua, on Ardour's own Dummy backend
# at 48 kHz with 1024-sample periods) as VST3 and as LV2, in Free and in Sync, through a plain run, a count-in,
# a loop, a locate and tempo changes, and compares every note it writes with Ardour's tempo map
# (tools/ardour-check/model.lua states the rules). Prints a table; exits non-zero when any note is more than a
# sample off, missing, extra, wrong or left sounding.
#   bash tools/ardour-check.sh [folder holding Quorvin.vst3 and Quorvin.lv2]
# Ardour runs with HOME in a fresh folder holding copies of exactly these bundles. The notes of every run are
# kept in the folder printed at the end (QUORVIN_ARDOUR_CHECK_OUT chooses it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools="$PWD/tools/ardour-check"
source "$PWD/tools/check-table.sh"

find_bundle() { # folder, bundle name
    for candidate in "$1/$2" "$1/VST3/$2" "$1/LV2/$2"; do
        [ -d "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "no $2 in $1" >&2
    exit 2
}
bundles="$(cd "${1:-build/plugin/Quorvin_artefacts/Release}" && pwd)"
vst3="$(find_bundle "$bundles" Quorvin.vst3)"
lv2="$(find_bundle "$bundles" Quorvin.lv2)"
command -v ardour7-lua > /dev/null || { echo "ardour7-lua is missing (Debian's ardour package)"; exit 2; }

out="${QUORVIN_ARDOUR_CHECK_OUT:-$(mktemp -d)}"
mkdir -p "$out"
rm -f "$out"/results.tsv "$out"/*.log "$out"/*.txt
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.vst3" "$home/.lv2" "$home/.config/ardour7/scripts"
cp -r "$vst3" "$home/.vst3/"
cp -r "$lv2" "$home/.lv2/"
cp "$tools/note-log.lua" "$home/.config/ardour7/scripts/quorvin-check-log.lua"

# Ardour keeps its configuration, caches and presets under HOME; no XDG folder may point elsewhere.
ardour() {
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u VST_PATH -u LXVST_PATH \
        HOME="$home" LV2_PATH="$home/.lv2" VST3_PATH="$home/.vst3" "$@"
}

start=$(date +%s)
ardour ardour7-lua "$tools/model-test.lua" | tail -n 5 || { echo "the checker's own tests failed"; exit 2; }
# Ardour lists a VST3 plug-in once its scanner has indexed the bundle, and only while that index is newer than
# the bundle, so the copy is dated a minute back.
find "$home/.vst3" -exec touch -d '1 minute ago' {} +
ardour env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$home/.vst3/Quorvin.vst3"

run() { # log name, then the script and its arguments
    local log="$out/$1.log"
    shift
    # A hung Ardour ends here, well inside the few minutes all runs take.
    if ! ardour timeout --kill-after=10 240 ardour7-lua "$@" > "$log" 2>&1; then
        echo "ardour7-lua $(basename "$1") ${*:2} failed; the end of $log:"
        tail -n 15 "$log"
        return 1
    fi
}

status=0
for suite in tempo metre ramp fine restart; do
    for format in VST3 LV2; do
        for mode in free sync; do
            [ $status -eq 0 ] || break 3
            name="$format-$mode-$suite"
            rm -rf "$out/$name"
            mkdir -p "$out/$name"
            run "$name" "$tools/play.lua" "$format" "$mode" "$out/$name" "$suite" || status=1
            cat "$out/$name/results.tsv" >> "$out/results.tsv" 2> /dev/null || true
            mv "$out/$name/$format-$mode.txt" "$out/$name.txt" 2> /dev/null || true
            rm -rf "$out/$name"
        done
    done
done

print_check_table "$out/results.tsv" \
    $'format\tmode\tscenario\texpected\tseen\tmissing\textra\twrong\tworst\tleft\tresult' \
    "expected/seen: note-ons; worst: largest distance in samples of a note from its place; left: notes left sounding" \
    "$(($(date +%s) - start)) s; every note in $out/*.txt"
exit $status
