# Runs Ardour 7 (Debian's `ardour`) with HOME in a fresh folder holding copies of exactly the bundles given, so
# that no plug-in, setting or cache of the machine's own takes part. Sourced by the Ardour checks:
#   ardour_home VST3_BUNDLE [LV2_BUNDLE...]   makes the folder ($home, removed on exit) and indexes the VST3
#   ardour COMMAND...                         runs COMMAND with HOME there

find_bundle() { # folder, bundle name
    for candidate in "$1/$2" "$1/VST3/$2" "$1/LV2/$2"; do
        [ -d "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "no $2 in $1" >&2
    exit 2
}

# Ardour keeps its configuration, caches and presets under HOME; no XDG folder may point elsewhere.
ardour() {
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u VST_PATH -u LXVST_PATH \
        HOME="$home" LV2_PATH="$home/.lv2" VST3_PATH="$home/.vst3" "$@"
}

ardour_home() {
    command -v ardour7-lua > /dev/null || { echo "ardour7-lua is missing (Debian's ardour package)"; exit 2; }
    home="$(mktemp -d)"
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$home/.vst3" "$home/.lv2" "$home/.config/ardour7/scripts"
    local vst3="$1"
    cp -r "$vst3" "$home/.vst3/"
    shift
    for lv2 in "$@"; do cp -r "$lv2" "$home/.lv2/"; done
    # Ardour lists a VST3 plug-in once its scanner has indexed the bundle, and only while that index is newer
    # than the bundle, so the copy is dated a minute back.
    find "$home/.vst3" -exec touch -d '1 minute ago' {} +
    ardour env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q \
        -f "$home/.vst3/$(basename "$vst3")"
}
