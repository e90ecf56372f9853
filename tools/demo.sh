#!/usr/bin/env bash
# Sets up and builds Quorvin, installs the bundle into ~/.vst3 and plays the default pattern for 8 bars
# at 120 BPM through the command-line host, printing every note and writing quorvin-demo.mid.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Quorvin.vst3"
cp -r build/plugin/Quorvin_artefacts/Release/VST3/Quorvin.vst3 "$HOME/.vst3/"

build/tools/quorvin-host --plugin "$HOME/.vst3/Quorvin.vst3" --bpm 120 --bars 8 --midi quorvin-demo.mid
