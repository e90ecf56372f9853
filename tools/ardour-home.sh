# Runs Ardour 7 (Debian's `ardour`) with HOME in a fresh folder holding copies of exactly the bundles given, so
# that no plug-in, setting or cache of the machine's own takes part. Sourced by the Ardour checks:
#   ardour_home BUNDLE...         makes the folder ($home, removed on exit) holding the VST3 and LV2 bundles
#                                 given, and indexes the VST3 ones
#   with_ardour_home COMMAND...   runs COMMAND with HOME there

source "$(dirname "${BASH_SOURCE[0]}")/find-bundle.sh"

# Ardour keeps its configuration, caches and presets under HOME; no XDG folder may point elsewhere.
with_ardour_home() {
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u VST_PATH -u LXVST_PATH \
        HOME="$home" LV2_PATH="$home/.lv2" VST3_PATH="$home/.vst3" "$@"
}

ardour_home() {
    command -v ardour7-lua > /dev/null || { echo "ardour7-lua is missing (Debian's ardour package)"; exit 2; }
    home="$(mktemp -d)"
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$home/.vst3" "$home/.lv2" "$home/.config/ardour7/scripts"
    for bundle in "$@"; do
        case "$bundle" in
            *.vst3) cp -r "$bundle" "$home/.vst3/" ;;
            *) cp -r "$bundle" "$home/.lv2/" ;;
        esac
    done
    # Ardour lists a VST3 plug-in once its scanner has indexed the bundle, and only while that index is newer
    # than the bundle, so the copies are dated a minute back.
    find "$home/.vst3" -exec touch -d '1 minute ago' {} +
    for vst3 in "$home"/.vst3/*.vst3; do
        [ -d "$vst3" ] || continue
        with_ardour_home env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$vst3"
    done
}
