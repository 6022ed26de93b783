#!/usr/bin/env python3
"""Writes the file "3rdParty" at the repository's root: for every Debian library the program
links, and for the DejaVu fonts its font atlases are drawn from, what the program uses it for,
its upstream copyright and its licence, taken from Debian's /usr/share/doc/<package>/copyright.

Machine-readable copyright files give the stanza of the upstream sources ("Files: *") with the
full text of its licence; licences that Debian names by their short name only (the GPL and LGPL
families, Apache-2.0) are in /usr/share/common-licenses. Older free-form files are copied whole,
or their head when they are long, with the path of the full file.

Run after scripts/setup.sh: python3 tools/thirdparty/make_3rdparty.py
"""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "3rdParty")
FREE_FORM_LIMIT = 30000  # bytes of a free-form file copied whole
FREE_FORM_HEAD = 40      # lines kept of a longer one

PACKAGES = [
    ("zlib1g", "zlib: deflate and inflate of zip entries"),
    ("libbz2-1.0", "bzip2: zip entries stored with method 12"),
    ("liblzma5", "XZ Utils liblzma: zip entries stored with LZMA"),
    ("libzip4", "libzip: the .svd container and zipped Guitar Pro files"),
    ("libjpeg62-turbo", "libjpeg-turbo: JPEG cover images"),
    ("libpng16-16", "libpng: textures, atlases, covers and dialog images"),
    ("libglew2.2", "GLEW: OpenGL entry points"),
    ("libglvnd0", "libglvnd: OpenGL, GLX and EGL dispatch"),
    ("libmpg123-0", "mpg123: MP3 decoding of backing tracks"),
    ("libasound2", "ALSA: sound output"),
    ("libgtk-3-0", "GTK 3: windows, controls, menus and dialogs"),
    ("libglib2.0-0", "GLib: GTK's main loop and utilities"),
    ("libcairo2", "cairo: drawing of windows and bitmaps"),
    ("libpango-1.0-0", "Pango: text of windows and controls"),
    ("libgdk-pixbuf-2.0-0", "GdkPixbuf: window icons and images"),
    ("libx11-6", "Xlib: the OpenGL windows' X connection"),
    ("libcurl4", "libcurl: the update check over HTTPS"),
    ("libssl3", "OpenSSL: TLS of the update check (through libcurl)"),
    ("libboost-dev", "Boost (uuid): document identifiers"),
    ("fonts-dejavu-core", "DejaVu fonts: the font atlases are drawn from DejaVu Sans and DejaVu Sans Bold"),
]


def paragraphs(text):
    """The DEP-5 paragraphs as lists of (field, value lines)."""
    result, current, name = [], [], None
    for line in text.splitlines():
        if not line.strip():
            if current:
                result.append(current)
            current, name = [], None
            continue
        if line[0] in " \t" and name is not None:
            current[-1][1].append(line)
        elif ":" in line:
            name, value = line.split(":", 1)
            current.append((name.strip(), [value.strip()]))
    if current:
        result.append(current)
    return result


def field(paragraph, name):
    for key, lines in paragraph:
        if key.lower() == name.lower():
            return lines
    return None


def body(lines):
    """Continuation lines of a field as text ("." lines are empty lines)."""
    out = []
    for line in lines:
        line = line.strip()
        out.append("" if line == "." else line)
    return "\n".join(out).strip("\n")


def machine_readable(text):
    parts = paragraphs(text)
    main = next((p for p in parts if (field(p, "Files") or [""])[0].split() == ["*"]), None)
    if main is None:
        return None
    copyright = [l.strip() for l in (field(main, "Copyright") or [""]) if l.strip()]
    license_lines = field(main, "License") or [""]
    name = license_lines[0]
    out = ["Copyright: " + "\n           ".join(copyright), "License: " + name]
    own_text = body(license_lines[1:])
    if own_text:
        out += ["", own_text]
    else:
        for p in parts:
            lines = field(p, "License")
            if lines and field(p, "Files") is None and lines[0] == name and len(lines) > 1:
                out += ["", body(lines[1:])]
                break
    return "\n".join(out)


def entry(package, purpose):
    path = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(path):
        sys.exit(f"not installed: {path}")
    text = open(path, encoding="utf-8", errors="replace").read()
    notice = machine_readable(text) if text.startswith("Format:") else None
    if notice is None:
        if len(text.encode()) > FREE_FORM_LIMIT:
            notice = "\n".join(text.splitlines()[:FREE_FORM_HEAD]) + f"\n\n[...] The full notices: {path}"
        else:
            notice = text.rstrip("\n")
    bar = "-" * 77
    return f"\n{bar}\n{purpose}\nDebian package: {package}\n{bar}\n\n{notice}\n"


def main():
    head = ("Third-party software in Strumvane\n"
            "=================================\n\n"
            "Strumvane links the following libraries as packaged by Debian, and its font atlases are\n"
            "drawn from the DejaVu fonts. Each entry gives the upstream copyright and licence as\n"
            "Debian records them in /usr/share/doc/<package>/copyright. Licences named there by their\n"
            "short name only (GPL, LGPL, Apache-2.0) are found in full in /usr/share/common-licenses\n"
            "on Debian systems.\n")
    with open(OUT, "w", encoding="utf-8") as out:
        out.write(head + "".join(entry(p, purpose) for p, purpose in PACKAGES))
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
