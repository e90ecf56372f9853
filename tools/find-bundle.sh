# The path of a plug-in bundle in a folder of bundles, or in its VST3 or LV2 folder (as a build lays them out);
# sourced by the host checks:
#   find_bundle FOLDER NAME
find_bundle() {
    for candidate in "$1/$2" "$1/VST3/$2" "$1/LV2/$2"; do
        [ -d "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "no $2 in $1" >&2
    exit 2
}
