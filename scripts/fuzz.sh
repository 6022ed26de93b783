#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build: first it replays the target's seeds once
# (-runs=0: the committed regression inputs, the generated seeds and the shared corpus), then it
# fuzzes for SECONDS. A crash, a leak, undefined behaviour, a hang or a blown memory limit fails
# the run; the input that broke it is kept under OUT/<target>/ and the closing lines say which.
# Commit such an input as fuzz/regressions/<target>/<what-broke> with its fix: from then on
# every run replays it.
# Usage: bash scripts/fuzz.sh [BUILD_DIR] [SECONDS]   (defaults: build/fuzz, 30)
#   SV_TESTDATA_DIR  the shared corpus folder (holds gp/); default ../shared/testdata. Under
#                    CI=true a missing corpus fails instead of being left out.
#   SV_FUZZ_JOBS     targets run at once (default: half the processors)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build/fuzz}" && pwd)
seconds=${2:-30}
jobs=${SV_FUZZ_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
out=$build/fuzz-runs
seeds=$build/fuzz-seeds
corpus=${SV_TESTDATA_DIR:-$root/../shared/testdata}/gp
started=$(date +%s)

if [ ! -d "$corpus" ]; then
    if [ "${CI:-}" = "true" ]; then
        echo "fuzz: the corpus folder $corpus is missing (set SV_TESTDATA_DIR)" >&2
        exit 1
    fi
    echo "fuzz: no corpus at $corpus; its seeds are left out (set SV_TESTDATA_DIR)"
fi

# Generated seeds: the storage targets' own (make_seeds.sh), small WAV files and the scores of
# the corpus's zipped files. The hostile ".svd" seeds are committed (fuzz/seeds/, made by
# fuzz/storage/make_hostile_svd_seeds.py).
rm -rf "$out" "$seeds"
mkdir -p "$out" "$seeds/wav" "$seeds/gpif"
SV_TESTDATA_DIR=$(dirname "$corpus") bash fuzz/storage/make_seeds.sh "$seeds" >/dev/null
python3 - "$seeds" "$corpus" <<'PY'
import glob, os, struct, sys, zipfile

seeds, corpus = sys.argv[1:3]

def wav(channels, rate, bits, frames, fmt_tag=1, extra=b""):
    width = bits // 8
    data = bytes((i * 37) & 0xFF for i in range(frames * channels * width))
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * channels * width, channels * width, bits)
    if fmt_tag == 0xFFFE:  # extensible: valid bits, channel mask, the PCM sub-format GUID
        fmt += struct.pack("<HHI", 22, bits, 3) + struct.pack("<H", 1) + bytes.fromhex("000000001000800000aa00389b71")
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        chunks += b"\0"
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks

variants = {
    "mono-8k-16": wav(1, 8000, 16, 64),
    "stereo-44k-16": wav(2, 44100, 16, 64),
    "stereo-48k-24": wav(2, 48000, 24, 32),
    "mono-22k-8": wav(1, 22050, 8, 65),
    "extensible-16": wav(2, 44100, 16, 32, 0xFFFE),
    "list-chunk-first": wav(1, 8000, 16, 16, extra=b"LIST" + struct.pack("<I", 5) + b"INFOx\0"),
}
for name, data in variants.items():
    open(os.path.join(seeds, "wav", name + ".wav"), "wb").write(data)

for path in sorted(glob.glob(os.path.join(corpus, "gp[78]", "*.gp"))):
    try:
        with zipfile.ZipFile(path) as z:
            score = z.read("Content/score.gpif")
    except (zipfile.BadZipFile, KeyError):
        continue
    name = os.path.basename(os.path.dirname(path)) + "-" + os.path.basename(path) + ".gpif"
    open(os.path.join(seeds, "gpif", name), "wb").write(score)
PY

# target: its seed folders (those that do not exist are left out).
declare -A seedDirs=(
    [fuzz_audio_wav]="$seeds/wav"
    [fuzz_audio_mp3]="$root/tests/audio/fixtures $seeds/id3"
    [fuzz_gp_containers]="$corpus/gp6 $corpus/gp7 $corpus/gp8"
    [fuzz_score_xml]="$seeds/gpif"
    [fuzz_gpbinary]="$corpus/gp3 $corpus/gp4 $corpus/gp5"
    [fuzz_json]="$root/assets/config $root/assets/i18n"
    [fuzz_xml]="$seeds/gpif $root/assets/icons"
    [fuzz_svg]="$root/assets/icons"
    [fuzz_id3_cover]="$seeds/id3"
    [fuzz_image_decode]="$seeds/image"
    [fuzz_svd_load]="$seeds/svd $root/fuzz/seeds/fuzz_svd_load"
)

# target: its dictionary (fuzz/dictionaries/); the ".svd" target reads zip and JSON at once.
dicts=$root/fuzz/dictionaries
cat "$dicts/zip.dict" "$dicts/json.dict" >"$seeds/svd.dict"
declare -A dictFiles=(
    [fuzz_json]="$dicts/json.dict"
    [fuzz_gp_containers]="$dicts/zip.dict"
    [fuzz_svd_load]="$seeds/svd.dict"
)

targets=()
for bin in "$build"/fuzz/*/fuzz_*; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin")
    if [ -z "${seedDirs[$name]+set}" ]; then
        echo "fuzz: $name has no seeds listed in scripts/fuzz.sh; it starts from nothing"
        seedDirs[$name]=""
    fi
    targets+=("$bin")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets under $build" >&2
    exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run_one <binary> <dictionary or -> <seed folders...>: replay, then fuzz; "<name> ok|FAILED
# <seconds> <detail>" in OUT/<name>.result.
run_one() {
    local bin=$1 dict=$2 name dirs=() d t0 status=ok detail
    shift 2
    name=$(basename "$bin")
    mkdir -p "$out/$name/corpus"
    for d in "$root/fuzz/regressions/$name" "$@"; do
        [ -d "$d" ] && dirs+=("$d")
    done
    t0=$(date +%s)
    local common=(-timeout=60 -rss_limit_mb=2560 -malloc_limit_mb=2560 "-artifact_prefix=$out/$name/")
    if [ "$dict" != - ]; then common+=("-dict=$dict"); fi
    if ! "$bin" "${common[@]}" -runs=0 "${dirs[@]}" >"$out/$name.replay.log" 2>&1; then
        status=FAILED
        detail="replaying the seeds: see $out/$name.replay.log"
    elif ! "$bin" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$out/$name/corpus" "${dirs[@]}" >"$out/$name.fuzz.log" 2>&1; then
        status=FAILED
        detail="fuzzing: see $out/$name.fuzz.log"
    else
        detail="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.fuzz.log" | grep -o '[0-9]*$' || echo '?') runs"
    fi
    local broke
    broke=$(find "$out/$name" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | head -1)
    [ -n "$broke" ] && detail="$detail; input kept as $broke"
    echo "$name $status $(($(date +%s) - t0)) ${#dirs[@]} seed folders, $detail" >"$out/$name.result"
}
export -f run_one
export out root seconds
for bin in "${targets[@]}"; do
    name=$(basename "$bin")
    echo "$bin ${dictFiles[$name]:--} ${seedDirs[$name]}"
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' run_one || true

failed=0
for bin in "${targets[@]}"; do
    name=$(basename "$bin")
    if [ -f "$out/$name.result" ]; then
        read -r _ status secs rest <"$out/$name.result"
    else
        status=FAILED secs=? rest="no result (the runner itself failed)"
    fi
    printf '  %-20s %-6s %4ss  %s\n' "$name" "$status" "$secs" "$rest"
    [ "$status" = ok ] || failed=1
done
echo "fuzz: ${#targets[@]} targets, $seconds s each, $jobs at a time: $(($(date +%s) - started)) s in all"
if [ $failed -ne 0 ]; then
    echo "fuzz: a target failed; commit the kept input as fuzz/regressions/<target>/<what-broke> with its fix" >&2
    exit 1
fi
