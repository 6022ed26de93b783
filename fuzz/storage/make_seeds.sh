#!/usr/bin/env bash
# Makes small seed corpora for the storage fuzz targets under OUT (default build/fuzz-seeds):
#   OUT/id3    MP3 fixtures and hand-made ID3v2.3/2.4 tags holding a JPEG or PNG picture
#   OUT/image  the test PNG and JPEG, and (when ffmpeg is there) grey, palette, 16-bit and
#              progressive variants
#   OUT/svd    ".svd" containers laid out as the document writer writes them: a small GP5 song
#              alone, with a cover, with an MP3 and with a WAV backing track; each deflated as
#              the writer does and stored (the fuzz target's mutator keeps stored entries' CRCs)
# Usage: bash fuzz/storage/make_seeds.sh [OUT]   (run from the repository's root)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build/fuzz-seeds}
fixtures=$root/tests/document/storage/fixtures
song=${SV_TESTDATA_DIR:-$root/../shared/testdata}/gp/gp5/strings.gp5
mkdir -p "$out/id3" "$out/image" "$out/svd"

cp "$root"/tests/audio/fixtures/*.mp3 "$fixtures"/*.mp3 "$out/id3/"
cp "$fixtures/cover.png" "$fixtures/cover.jpg" "$out/image/"
if command -v ffmpeg >/dev/null; then
    ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
    ff -i "$fixtures/cover.png" -pix_fmt gray "$out/image/grey.png"
    ff -i "$fixtures/cover.png" -pix_fmt pal8 "$out/image/palette.png"
    ff -i "$fixtures/cover.png" -pix_fmt rgba64be "$out/image/deep.png"
    ff -i "$fixtures/cover.png" -pix_fmt gray -q:v 8 "$out/image/grey.jpg"
    ff -i "$fixtures/cover.png" -pix_fmt yuvj444p -q:v 3 "$out/image/444.jpg"
fi

python3 - "$out" "$fixtures" "$song" <<'PY'
import json, os, struct, sys, zipfile

out, fixtures, song = sys.argv[1:4]
read = lambda p: open(p, "rb").read()
jpeg, png, mp3 = read(f"{fixtures}/cover.jpg"), read(f"{fixtures}/cover.png"), read(f"{fixtures}/tone.mp3")

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def tag(version, frames, extended=b""):
    body = extended + b"".join(frames) + b"\0" * 16
    return b"ID3" + bytes([version, 0, 0x40 if extended else 0]) + syncsafe(len(body)) + body

def frame(version, ident, data):
    size = struct.pack(">I", len(data)) if version == 3 else syncsafe(len(data))
    return ident + size + b"\0\0" + data

def apic(mime, encoding, description, picture):
    return bytes([encoding]) + mime + b"\0" + b"\x03" + description + picture

seeds = {
    "v23-jpeg": tag(3, [frame(3, b"TIT2", b"\0Tone"), frame(3, b"APIC", apic(b"image/jpeg", 0, b"front\0", jpeg))]),
    "v24-png-utf16": tag(4, [frame(4, b"APIC", apic(b"image/png", 1, b"\xff\xfea\0\0\0", png))],
                         extended=syncsafe(6) + b"\x01\0"),
    "v23-extended": tag(3, [frame(3, b"APIC", apic(b"image/png", 3, b"\0", png))],
                        extended=struct.pack(">I", 6) + b"\0" * 6),
}
for name, data in seeds.items():
    open(f"{out}/id3/{name}.mp3", "wb").write(data + mp3[:256])

def wav(channels=1, rate=8000, samples=(0, 1000, -1000, 32767)):
    data = struct.pack(f"<{len(samples)}h", *samples)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)

def container(name, extra_index, extra_entries, doc_extra=None):
    doc = {"fileType": "StrumvaneJsonDocument", "fileVersion": 1,
           "uuid": "123e4567-e89b-12d3-a456-426614174000", "tabBegOffsetMs": 250,
           "durationQuarter": 65536, "lyricLine": 0,
           "measureHeaders": [{"lenMs": 2000}, {"lenMs": 1500, "endLockMs": 900}],
           "docInfo": {k: "x" for k in ("title", "subtitle", "artist", "album", "words", "music",
                                        "wordsAndMusic", "copyright", "tabber", "instructions",
                                        "notices")}}
    doc.update(doc_extra or {})
    index = {"version": 1, "uuid": doc["uuid"], "doc": "doc.json", "tab": "tab.gp5",
             "title": "T", "artist": "A", "album": "B"}
    index.update(extra_index)
    for suffix, method in (("", zipfile.ZIP_DEFLATED), ("-stored", zipfile.ZIP_STORED)):
        with zipfile.ZipFile(f"{out}/svd/{name}{suffix}.svd", "w", method) as z:
            z.writestr("doc.json", json.dumps(doc, indent=2))
            z.writestr("tab.gp5", read(song))
            for entry, data in extra_entries.items():
                z.writestr(entry, data)
            z.writestr("index.json", json.dumps(index, indent=2))

container("plain", {}, {})
container("cover-png", {"cover": "front.png", "cover-type": "png"}, {"front.png": png})
container("cover-jpeg", {"cover": "front.jpg", "cover-type": "jpeg"}, {"front.jpg": jpeg})
container("mp3", {"backTrack": "backTrack.mp3", "backTrack-type": "mp3"}, {"backTrack.mp3": mp3},
          {"pcmTrackOffsetSamples": -40})
container("wav", {"backTrack": "backTrack.wav", "backTrack-type": "wav"}, {"backTrack.wav": wav()},
          {"pcmTrackOffsetSamples": 7})
PY
echo "seeds in $out"
