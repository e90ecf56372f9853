#!/usr/bin/env bash
# What 16 instances of Quorvin cost Ardour 7 (Debian's `ardour`), beside 16 of a plain JUCE plug-in with the
# same host parameters (tools/control-plugin) and beside none. Three sessions of 16 MIDI tracks, made through
# ardour7-lua: empty; Quorvin as VST3 on 8 tracks and as LV2 on 8, each holding a factory pattern; the control
# plug-in in the same way. For each it measures
#   open:    headless load_session through ardour7-lua (Ardour's Dummy backend),
#   launch:  `ardour` under xvfb-run until its editor window is mapped,
#   GUI/all: while the transport rolls (started through Ardour's OSC surface) and no plug-in window is open,
#            the CPU of Ardour's GUI thread and of its whole process, in % of a core,
# and prints the medians. A measurement run by hand, not a test; it takes about ten minutes.
#   bash tools/sixteen-instances.sh [build folder]
# QUORVIN_SIXTEEN_OPENS (5), QUORVIN_SIXTEEN_LAUNCHES (3), QUORVIN_SIXTEEN_RUNS (3 a launch) and
# QUORVIN_SIXTEEN_SECONDS (10 a run) set how much is measured; QUORVIN_SIXTEEN_OUT keeps the sessions and logs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools="$PWD/tools/sixteen-instances"
build="$(cd "${1:-build}" && pwd)"
opens="${QUORVIN_SIXTEEN_OPENS:-5}" launches="${QUORVIN_SIXTEEN_LAUNCHES:-3}"
runs="${QUORVIN_SIXTEEN_RUNS:-3}" seconds="${QUORVIN_SIXTEEN_SECONDS:-10}"
for tool in ardour ardour7-lua xvfb-run xwininfo python3 bc; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (see tools/setup.sh)"; exit 2; }
done

cmake --build "$build" --target Quorvin_VST3 Quorvin_LV2 QuorvinControl_VST3 QuorvinControl_LV2 > /dev/null
quorvin="$build/plugin/Quorvin_artefacts/Release"
control="$build/tools/control-plugin/QuorvinControl_artefacts/Release"

out="${QUORVIN_SIXTEEN_OUT:-$(mktemp -d)}"
mkdir -p "$out"
source "$PWD/tools/ardour-home.sh"
ardour_home "$quorvin/VST3/Quorvin.vst3" "$control/VST3/QuorvinControl.vst3" "$quorvin/LV2/Quorvin.lv2" \
    "$control/LV2/QuorvinControl.lv2"

# The GUI skips its first-run wizard and its engine dialog: it starts the Dummy backend at once, in real
# time, with the OSC surface on.
touch "$home/.config/ardour7/.a7"
echo '<instant><no-memory-warning/></instant>' > "$home/.config/ardour7/instant.xml"
cp "$tools/config.xml" "$home/.config/ardour7/config"

kinds=(empty control quorvin)
for kind in "${kinds[@]}"; do
    rm -rf "${out:?}/$kind"
    if ! with_ardour_home timeout 300 ardour7-lua "$tools/make-session.lua" "$kind" "$out/$kind" "$PWD/presets" \
        > "$out/$kind-make.log" 2>&1; then
        echo "could not make the $kind session; the end of $out/$kind-make.log:"
        tail -n 15 "$out/$kind-make.log"
        exit 1
    fi
    # A session keeps its own list of control surfaces, which ardour7-lua saves with the OSC surface off.
    sed -i 's|<Protocol name="Open Sound Control (OSC)" active="0"/>|<Protocol name="Open Sound Control (OSC)" active="1"/>|' \
        "$out/$kind/check.ardour"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

printf 'session\topen s\tlaunch s\tGUI %%\tprocess %%\n' > "$out/table.tsv"
for kind in "${kinds[@]}"; do
    : > "$out/$kind-open.txt"
    for _ in $(seq "$opens"); do
        with_ardour_home timeout 300 ardour7-lua "$tools/open-session.lua" "$out/$kind" 2>&1 |
            awk '$1 == "open" { print $2 }' >> "$out/$kind-open.txt"
    done
    : > "$out/$kind-gui.txt"
    for _ in $(seq "$launches"); do
        with_ardour_home xvfb-run -a -s "-screen 0 1280x1024x24" \
            timeout 600 bash "$tools/gui.sh" "$out/$kind" "$seconds" "$runs" >> "$out/$kind-gui.txt"
    done
    [ "$(wc -l < "$out/$kind-open.txt")" -eq "$opens" ] || { echo "a headless open of $kind failed"; exit 1; }
    printf '%s\t%.2f\t%.2f\t%.1f\t%.1f\n' "$kind" \
        "$(median < "$out/$kind-open.txt")" \
        "$(awk '$1 == "launch" { print $2 }' "$out/$kind-gui.txt" | median)" \
        "$(awk '$1 == "run" { print $3 }' "$out/$kind-gui.txt" | median)" \
        "$(awk '$1 == "run" { print $5 }' "$out/$kind-gui.txt" | median)" >> "$out/table.tsv"
done

column -t -s $'\t' "$out/table.tsv"
echo "medians of $opens opens, $launches launches and $((launches * runs)) runs of $seconds s rolling; in $out"
