#!/usr/bin/env bash
# Sets up and builds the plug-in and the command-line host only, installs the bundles into ~/.vst3 and ~/.lv2,
# then plays through the host, printing every note: the default pattern for 8 bars at 120 BPM (written to
# quorvin-demo.mid), then the factory pattern "Shrinking Bars 4-3-2-1" for two passes (quorvin-factory.mid).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh --plugin

artefacts=build/plugin/Quorvin_artefacts/Release
for format in vst3 lv2; do
    mkdir -p "$HOME/.$format"
    rm -rf "$HOME/.$format/Quorvin.$format"
done
cp -r "$artefacts/VST3/Quorvin.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Quorvin.lv2" "$HOME/.lv2/"

build/tools/quorvin-host --plugin "$HOME/.vst3/Quorvin.vst3" --bpm 120 --bars 8 --midi quorvin-demo.mid
echo
build/tools/quorvin-host --plugin "$HOME/.vst3/Quorvin.vst3" --bpm 120 --bars 5 \
    --preset "presets/Shrinking Bars 4-3-2-1.qrvn" --midi quorvin-factory.mid
