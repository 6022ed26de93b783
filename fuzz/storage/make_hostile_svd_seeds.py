#!/usr/bin/env python3
"""Writes the hostile ".svd" seeds of the fuzz_svd_load target into fuzz/seeds/fuzz_svd_load/.

Each seed is a small container of one class of hostile document, built from a well-formed one
(the repository's small GP5 fixture and the storage test's cover), so that fuzzing starts where
hand-made hostile documents start:
  types-*      index.json or doc.json values of the wrong JSON kind
  path-*       entry names that climb out of the container or are absolute
  size-*       entry sizes in the zip records that do not match the data
  missing-*    entries the index names but the container lacks
  bomb-*       small files that grow large: deflated JSON past the entry cap, deep nesting, an
               8 MiB title, a PNG cover of 8192 x 8192 pixels
The files are committed; run this again (from anywhere) after changing it.
"""
import io
import json
import os
import struct
import sys
import zipfile
import zlib

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
out = os.path.join(root, "fuzz", "seeds", "fuzz_svd_load")
read = lambda *parts: open(os.path.join(root, *parts), "rb").read()
song = read("tests", "fixtures", "gp", "song.gp5")
cover = read("tests", "document", "storage", "fixtures", "cover.png")

UUID = "123e4567-e89b-42d3-a456-426614174000"


def doc(**changes):
    value = {"fileType": "StrumvaneJsonDocument", "fileVersion": 1, "uuid": UUID,
             "tabBegOffsetMs": 0, "measureHeaders": [{"lenMs": 2000}],
             "docInfo": {k: "x" for k in ("title", "subtitle", "artist", "album", "words", "music",
                                          "wordsAndMusic", "copyright", "tabber", "instructions",
                                          "notices")}}
    value.update(changes)
    return value


def index(**changes):
    value = {"version": 1, "uuid": UUID, "doc": "doc.json", "tab": "tab.gp5", "title": "T",
             "artist": "A", "cover": "cover.png", "cover-type": "png"}
    value.update(changes)
    return value


def text(value):
    return value if isinstance(value, (bytes, str)) else json.dumps(value)


def container(entries, method=zipfile.ZIP_DEFLATED):
    """A zip of (name, bytes) pairs in that order."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
    return bytearray(buffer.getvalue())


def document(index_value=None, doc_value=None, extra=(), skip=(), method=zipfile.ZIP_DEFLATED):
    entries = [("doc.json", text(doc() if doc_value is None else doc_value)), ("tab.gp5", song),
               ("cover.png", cover)] + list(extra)
    entries.append(("index.json", text(index() if index_value is None else index_value)))
    return container([(n, d) for n, d in entries if n not in skip], method)


def records(data, name):
    """Offsets of the central directory record and the local header of entry `name`."""
    at = 0
    while True:
        at = data.find(b"PK\x01\x02", at)
        if at < 0:
            raise KeyError(name)
        length = struct.unpack_from("<H", data, at + 28)[0]
        if bytes(data[at + 46:at + 46 + length]) == name.encode():
            return at, struct.unpack_from("<I", data, at + 42)[0]
        at += 4


def set_sizes(data, name, compressed=None, uncompressed=None, local=True, central=True):
    """Writes lying sizes into the records of one entry."""
    central_at, local_at = records(data, name)
    for value, central_offset, local_offset in ((compressed, 20, 18), (uncompressed, 24, 22)):
        if value is None:
            continue
        if central:
            struct.pack_into("<I", data, central_at + central_offset, value)
        if local:
            struct.pack_into("<I", data, local_at + local_offset, value)
    return data


def png_8192_grey():
    """A 1-bit grey PNG of 8192 x 8192: a few KiB that decode to 256 MiB of RGBA."""
    side = 8192
    raw = b"".join(b"\0" + bytes([0x55 if y % 2 else 0xAA]) * (side // 8) for y in range(side))
    chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


seeds = {
    # ---- wrong JSON types in the index and the document ----
    "types-index-uuid-number": document(index(uuid=12345)),
    "types-index-entries-not-strings": document(index(doc=["doc.json"], tab={"name": "tab.gp5"}, cover=7)),
    "types-index-texts-not-strings": document(index(title={"t": 1}, artist=[1, 2], album=None)),
    "types-index-cover-type-bool": document(index(**{"cover-type": True})),
    "types-index-backtrack-null": document(index(backTrack=None, **{"backTrack-type": 3})),
    "types-index-array": document([index()]),
    "types-index-string": document('"index"'),
    "types-doc-headers-object": document(doc_value=doc(measureHeaders={"lenMs": 5})),
    "types-doc-header-values": document(doc_value=doc(measureHeaders=[{"lenMs": "2000"}, {"lenMs": 1.5e300},
                                                                      {"endLockMs": [1]}, 7, None])),
    "types-doc-docinfo": document(doc_value=doc(docInfo=["title"])),
    "types-doc-docinfo-values": document(doc_value=doc(docInfo={"title": 5, "artist": None})),
    "types-doc-numbers": document(doc_value=doc(uuid=5, fileVersion="1", tabBegOffsetMs=-1e308,
                                                pcmTrackOffsetSamples=9223372036854775807)),
    "types-doc-uuid-differs": document(doc_value=doc(uuid="00000000-0000-4000-8000-000000000000")),
    # ---- entry names that leave the container ----
    "path-doc-parent": document(index(doc="../doc.json"), extra=[("../doc.json", text(doc()))]),
    "path-tab-absolute": document(index(tab="/tmp/tab.gp5"), extra=[("/tmp/tab.gp5", song)]),
    "path-cover-traversal": document(index(cover="../../../etc/passwd"),
                                     extra=[("../../../etc/passwd", cover)]),
    "path-backslashes": document(index(backTrack="..\\..\\x.wav", **{"backTrack-type": "wav"}),
                                 extra=[("..\\..\\x.wav", b"RIFF")]),
    "path-cover-reserved": document(index(cover="doc.json", **{"cover-type": "png"})),
    "path-drive-letter": document(index(cover="C:\\cover.png"), extra=[("C:\\cover.png", cover)]),
    # ---- sizes in the zip records that do not match the data ----
    "size-index-claims-4gib": set_sizes(document(), "index.json", uncompressed=0xFFFFFFFF),
    "size-doc-claims-less": set_sizes(document(), "doc.json", uncompressed=10),
    "size-tab-compressed-past-end": set_sizes(document(), "tab.gp5", compressed=0x7FFFFFFF),
    "size-local-and-central-differ": set_sizes(document(), "doc.json", uncompressed=1 << 20, local=False),
    "size-stored-claims-more": set_sizes(document(method=zipfile.ZIP_STORED), "cover.png",
                                         compressed=1 << 24, uncompressed=1 << 24),
    # ---- entries the index names that are not there ----
    "missing-index": document(skip=("index.json",)),
    "missing-doc": document(skip=("doc.json",)),
    "missing-tab": document(skip=("tab.gp5",)),
    "missing-cover": document(skip=("cover.png",)),
    "missing-backtrack": document(index(backTrack="backTrack.mp3", **{"backTrack-type": "mp3"})),
    "missing-index-keys": document({"uuid": UUID}),
    # ---- small files that grow ----
    "bomb-doc-past-entry-cap": document(doc_value=b" " * ((64 << 20) + 1)),
    "bomb-index-nesting": document(b"[" * 100000 + b"]" * 100000),
    "bomb-doc-nesting": document(doc_value=b'{"docInfo":' * 50000 + b"0" + b"}" * 50000),
    "bomb-title-8mib": document(index(title="t" * (8 << 20), artist="a" * (1 << 20))),
    "bomb-cover-8192": document(extra=[("big.png", png_8192_grey())], index_value=index(cover="big.png")),
}

os.makedirs(out, exist_ok=True)
for name in os.listdir(out):
    os.remove(os.path.join(out, name))
total = 0
for name, data in seeds.items():
    with open(os.path.join(out, name + ".svd"), "wb") as f:
        f.write(data)
    total += len(data)
print(f"{len(seeds)} seeds, {total} bytes, in {out}", file=sys.stderr)
