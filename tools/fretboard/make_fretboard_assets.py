#!/usr/bin/env python3
"""Writes the 3D fretboard's mesh files into the asset folder. (Its flare and inlay-dot atlas comes
from the sprite-atlas tool: tools/spriteatlas/make_atlases.sh.)

Meshes ("assets/mesh/*.obj"): only "v", "vt", "vn" and "f" lines with full v/vt/vn corners, no
empty line (the loader stops reading at one), triangles counter-clockwise seen from outside with
outward normals (the loader reverses the winding and negates the normals). Sizes fit the
transforms the views give them:
  note, ghost_note  unit bodies centred at 0 (the node scales them to the note's size)
  string            a round bar from x 0 to 1 of radius 1 (stretched over the neck)
  x, harmonic       marks centred at 0
  x-palm            a cross over -1..1 in x and z (the chord base's palm-mute cross)
  hammeron          an arrow pointing to +x (a pull-off mirrors it)

Usage: make_fretboard_assets.py [asset folder]   (default: the repository's "assets")
"""

import math
import os
import sys


class Obj:
    def __init__(self):
        self.v, self.vt, self.vn, self.f = [], [], [], []

    def _index(self, table, item):
        table.append(item)
        return len(table)

    def tri(self, a, b, c, uvs=((0, 0), (1, 0), (1, 1))):
        """One triangle, a b c counter-clockwise seen from outside; the normal is its own."""
        u = [b[i] - a[i] for i in range(3)]
        w = [c[i] - a[i] for i in range(3)]
        n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
        length = math.sqrt(sum(x * x for x in n))
        if length == 0:
            return
        n = [x / length for x in n]
        ni = self._index(self.vn, n)
        corners = []
        for p, t in zip((a, b, c), uvs):
            corners.append((self._index(self.v, p), self._index(self.vt, t), ni))
        self.f.append(corners)

    def quad(self, a, b, c, d):
        """a b c d counter-clockwise seen from outside."""
        self.tri(a, b, c, ((0, 0), (1, 0), (1, 1)))
        self.tri(a, c, d, ((0, 0), (1, 1), (0, 1)))

    def prism(self, outline, y0, y1):
        """A flat shape of the XZ plane made y0..y1 thick: the outline is (x, z) pairs listed
        counter-clockwise with x to the right and z up, convex or a fan from its first point."""
        top = [(x, y1, z) for x, z in outline]
        bottom = [(x, y0, z) for x, z in outline]
        for i in range(1, len(outline) - 1):
            # Seen from +y with x right and z up the outline turns clockwise, so the top takes
            # it reversed.
            self.tri(top[0], top[i + 1], top[i])
            self.tri(bottom[0], bottom[i], bottom[i + 1])
        for i in range(len(outline)):
            j = (i + 1) % len(outline)
            self.quad(bottom[i], top[i], top[j], bottom[j])

    def text(self, comment):
        lines = ["# " + line for line in comment]
        lines += ["v %.6g %.6g %.6g" % tuple(p) for p in self.v]
        lines += ["vt %.6g %.6g" % tuple(t) for t in self.vt]
        lines += ["vn %.6g %.6g %.6g" % tuple(n) for n in self.vn]
        lines += ["f " + " ".join("%d/%d/%d" % c for c in face) for face in self.f]
        return "\n".join(lines) + "\n"


def bar(o, x0, z0, x1, z1, half_width, y0, y1):
    """A straight bar of the XZ plane from (x0, z0) to (x1, z1)."""
    dx, dz = x1 - x0, z1 - z0
    length = math.hypot(dx, dz)
    nx, nz = -dz / length * half_width, dx / length * half_width
    o.prism([(x0 - nx, z0 - nz), (x1 - nx, z1 - nz), (x1 + nx, z1 + nz), (x0 + nx, z0 + nz)], y0, y1)


def meshes():
    out = {}

    note = Obj()  # a block with bevelled ends along x
    note.prism([(-0.5, -0.3), (-0.3, -0.5), (0.3, -0.5), (0.5, -0.3), (0.5, 0.3), (0.3, 0.5), (-0.3, 0.5),
                (-0.5, 0.3)], -0.5, 0.5)
    out["note"] = (note, ["A note body: unit size, centred at 0."])

    ghost = Obj()  # a diamond block: unit size, centred at 0
    ghost.prism([(-0.5, 0), (0, -0.5), (0.5, 0), (0, 0.5)], -0.5, 0.5)
    out["ghost_note"] = (ghost, ["A ghost note: unit size, centred at 0."])

    string = Obj()
    sides = 12
    ring = [(math.cos(2 * math.pi * k / sides), math.sin(2 * math.pi * k / sides)) for k in range(sides)]
    for k in range(sides):
        (y0, z0), (y1, z1) = ring[k], ring[(k + 1) % sides]
        string.quad((0, y0, z0), (0, y1, z1), (1, y1, z1), (1, y0, z0))
    out["string"] = (string, ["A string: x 0..1, radius 1 about the x axis."])

    cross = Obj()
    bar(cross, -1, -1, 1, 1, 0.2, -0.3, 0.3)
    bar(cross, -1, 1, 1, -1, 0.2, -0.3, 0.3)
    out["x"] = (cross, ["A dead-note cross: two bars over -1..1, centred at 0."])

    palm = Obj()
    bar(palm, -1, -1, 1, 1, 0.08, -0.1, 0.1)
    bar(palm, -1, 1, 1, -1, 0.08, -0.1, 0.1)
    out["x-palm"] = (palm, ["A palm-mute cross over -1..1 in x and z."])

    arrow = Obj()
    arrow.prism([(-1, -0.15), (0.3, -0.15), (0.3, 0.15), (-1, 0.15)], -0.15, 0.15)
    arrow.prism([(0.3, -0.5), (1, 0), (0.3, 0.5)], -0.15, 0.15)
    out["hammeron"] = (arrow, ["A legato arrow pointing to +x over -1..1."])

    harmonic = Obj()  # an octahedron
    px, nx, pz, nz, py, ny = (1, 0, 0), (-1, 0, 0), (0, 0, 1), (0, 0, -1), (0, 0.5, 0), (0, -0.5, 0)
    for a, b in ((px, pz), (pz, nx), (nx, nz), (nz, px)):
        harmonic.tri(a, py, b)
        harmonic.tri(a, b, ny)
    out["harmonic"] = (harmonic, ["A harmonic diamond, centred at 0, radius 1 across."])
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    os.makedirs(os.path.join(root, "mesh"), exist_ok=True)
    for name, (obj, comment) in sorted(meshes().items()):
        with open(os.path.join(root, "mesh", name + ".obj"), "w", newline="\n") as f:
            f.write(obj.text(comment + ["Made by tools/fretboard/make_fretboard_assets.py."]))


if __name__ == "__main__":
    main()
