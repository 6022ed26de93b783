#!/usr/bin/env python3
"""Builds the chord tables under assets/chords/: one JSON file per tuning, named after the tuning
("EADGBE.json"), mapping a shape key ("x,3,2,0,1,0": one part per string, lowest string first,
"x" for a string not played) to {"name": ...}.

Shapes come from chord formulas, searched over every four-fret hand position of the neck, kept
when a hand can play them: the lowest sounding string plays the root, every note belongs to the
chord, every chord tone sounds (a seventh chord may drop its fifth), at most four fingers (notes
on the lowest fret of a position count as one barre), at most one muted string between sounding
ones. Run by hand from the repository root:  python3 tools/chords/make_chord_tables.py
"""
import json
import os

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

# suffix -> (intervals in semitones above the root, intervals that may be left out)
QUALITIES = {
    "": ([0, 4, 7], []),
    "m": ([0, 3, 7], []),
    "5": ([0, 7], []),
    "7": ([0, 4, 7, 10], [7]),
    "maj7": ([0, 4, 7, 11], [7]),
    "m7": ([0, 3, 7, 10], [7]),
    "m7b5": ([0, 3, 6, 10], []),
    "sus2": ([0, 2, 7], []),
    "sus4": ([0, 5, 7], []),
    "add9": ([0, 2, 4, 7], [7]),
    "dim": ([0, 3, 6], []),
    "aug": ([0, 4, 8], []),
}

# tuning name -> open-string note numbers (lowest string first)
TUNINGS = {
    "EADGBE": [4, 9, 2, 7, 11, 4],
    "DADGBE": [2, 9, 2, 7, 11, 4],          # drop D
    "D#G#C#F#A#D#": [3, 8, 1, 6, 10, 3],    # half step down
    "BEADGBE": [11, 4, 9, 2, 7, 11, 4],     # seven strings
    "EADG": [4, 9, 2, 7],                   # four-string bass
    "BEADG": [11, 4, 9, 2, 7],              # five-string bass
}

MAX_FRET = 15
SPAN = 4  # frets under one hand position

# Shapes kept per chord name, the most playable first (see rank). Suspended and augmented chords
# share their notes with other chords of the same kind (Csus2 sounds Gsus4's notes), and each such
# pair costs a conflict line when the note-set heuristic loads, so fewer of them are kept.
KEEP_PER_NAME = 8
KEEP_PER_AMBIGUOUS_NAME = 3
AMBIGUOUS_SUFFIXES = ("sus2", "sus4", "aug")

# The open shapes every guitarist knows, kept whatever the ranking says (standard tuning).
ALWAYS_KEEP = {
    "EADGBE": ["x,3,2,0,1,0", "x,0,2,2,1,0", "3,2,0,0,0,3", "0,2,2,1,0,0", "x,x,0,2,3,2",
               "0,2,2,0,0,0", "x,x,0,2,3,1", "x,0,2,2,2,0", "1,3,3,2,1,1", "x,2,4,4,3,2",
               "3,2,0,0,0,1", "x,3,2,3,1,0", "0,2,0,1,0,0", "x,0,2,0,2,0", "x,x,0,2,1,2",
               "x,x,0,2,3,3", "x,0,2,2,0,0", "0,2,2,x,x,x", "x,3,2,0,3,0", "2,x,2,2,1,x"],
}


def chord_sets():
    """(bass pitch class, frozenset of pitch classes) -> chord name."""
    table = {}
    for root in range(12):
        for suffix, (intervals, optional) in QUALITIES.items():
            full = {(root + i) % 12 for i in intervals}
            variants = [full] + [full - {(root + o) % 12} for o in optional]
            for notes in variants:
                table.setdefault((root, frozenset(notes)), NOTE_NAMES[root] + suffix)
    return table


def fingers(frets):
    fretted = [f for f in frets if f]
    if not fretted:
        return 0
    low = min(fretted)
    at_low = sum(1 for f in fretted if f == low)
    return (1 if at_low > 1 else at_low) + sum(1 for f in fretted if f > low)


def inner_mutes(frets):
    sounding = [i for i, f in enumerate(frets) if f is not None]
    return sum(1 for i in range(sounding[0], sounding[-1]) if frets[i] is None)


def playable(frets):
    sounding = [i for i, f in enumerate(frets) if f is not None]
    if len(sounding) < 2 or inner_mutes(frets) > 1:
        return False
    fretted = [f for f in frets if f]
    return fingers(frets) <= 4 and (not fretted or max(fretted) - min(fretted) < SPAN)


def rank(frets):
    """Smaller is easier: no gaps, open strings only near the nut, few distinct frets (a barre or
    a row of notes on one fret is one movement), low on the neck, many strings."""
    fretted = [f for f in frets if f]
    sounding = sum(1 for f in frets if f is not None)
    open_far_up = 0 in frets and fretted and max(fretted) > 4
    return (inner_mutes(frets), bool(open_far_up), len(set(fretted)), min(fretted) if fretted else 0,
            -sounding, frets_key(frets))


def frets_key(frets):
    return ",".join("x" if f is None else str(f) for f in frets)


def shapes_for(tuning_name, tuning):
    sets = chord_sets()
    found = {}  # key -> (frets, name)
    strings = len(tuning)
    min_sounding = 4 if strings >= 6 else 3
    for base in range(1, MAX_FRET - SPAN + 2):
        options = [None, 0] + list(range(base, base + SPAN))

        def walk(i, frets):
            if i == strings:
                sounding = [(s, f) for s, f in enumerate(frets) if f is not None]
                if not sounding or not playable(frets):
                    return
                notes = frozenset((tuning[s] + f) % 12 for s, f in sounding)
                bass = (tuning[sounding[0][0]] + sounding[0][1]) % 12
                name = sets.get((bass, notes))
                if name is None:
                    return
                power = name.endswith("5") and not name.endswith("b5")
                if power and len(sounding) > 3:
                    return  # a power chord is two or three strings
                if not power and len(sounding) < min_sounding:
                    return
                trailing_mutes = strings - 1 - sounding[-1][0]
                if not power and trailing_mutes > 1:
                    return
                found[frets_key(frets)] = (list(frets), name)
                return
            for f in options:
                frets.append(f)
                walk(i + 1, frets)
                frets.pop()

        walk(0, [])

    by_name = {}
    for key, (frets, name) in found.items():
        by_name.setdefault(name, []).append(frets)
    result = {}
    for name, candidates in by_name.items():
        keep = KEEP_PER_AMBIGUOUS_NAME if name.endswith(AMBIGUOUS_SUFFIXES) else KEEP_PER_NAME
        for frets in sorted(candidates, key=rank)[:keep]:
            result[frets_key(frets)] = {"name": name}
    for key in ALWAYS_KEEP.get(tuning_name, []):
        if key not in found:
            raise SystemExit(f"{tuning_name}: the shape {key} is not a chord of the formulas")
        result[key] = {"name": found[key][1]}
    return dict(sorted(result.items()))


def main():
    out_dir = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "chords")
    os.makedirs(out_dir, exist_ok=True)
    for name, tuning in TUNINGS.items():
        shapes = shapes_for(name, tuning)
        with open(os.path.join(out_dir, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(shapes, f, indent=1, ensure_ascii=False)
            f.write("\n")
        print(f"{name}: {len(shapes)} shapes")


if __name__ == "__main__":
    main()
