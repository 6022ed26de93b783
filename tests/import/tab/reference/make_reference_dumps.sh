#!/bin/sh
# Makes the reference dumps that TabImporterCorpus.ReferenceDumps compares against.
#   make_reference_dumps.sh BUILD_DIR [gp5/file.gp5 ...]
# BUILD_DIR is a build folder holding tools/tabdump/tabdump. Without file names every dump in
# this folder is made again; with names, those files' dumps are made (new ones added).
# "gp5-bends.gp5.txt" holds the dump of "gp5/bends.gp5" of the shared corpus, read from
# $SV_TESTDATA_DIR/gp (by default ../shared/testdata beside the clone).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
corpus="${SV_TESTDATA_DIR:-$here/../../../../../shared/testdata}/gp"
tool="$1/tools/tabdump/tabdump"
shift
if [ $# -eq 0 ]; then
    for dump in "$here"/*.txt; do
        name=$(basename "$dump" .txt)
        set -- "$@" "$(echo "$name" | sed 's|-|/|')"
    done
fi
for file in "$@"; do
    "$tool" "$corpus/$file" > "$here/$(echo "$file" | tr / -).txt"
done
