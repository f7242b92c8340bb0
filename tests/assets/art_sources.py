#!/usr/bin/env python3
"""Every picture source under assets/art parses, and every sprite it declares renders to visible pixels.

A sprite is each direct child <g id> of a file's root <svg> (or the whole file when it has none), the way the
asset build cuts them. A sprite that renders empty or fails to render would reach the atlas as a hole, so it
fails here with its file and id. So does any use of element or group opacity, which the cutter silently drops
(fill-opacity and stroke-opacity survive). Also checked: data-pivot and data-slice hold numbers, and slice insets fit
inside the sprite's drawn size.
"""
import concurrent.futures
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def sprites(path):
    """(id or None, element) for each sprite of one file."""
    root = ET.parse(path).getroot()
    if root.tag != SVG + "svg":
        raise ValueError("root element is not <svg>")
    groups = [(g.get("id"), g) for g in root if g.tag == SVG + "g" and g.get("id")]
    return groups or [(None, root)]


def png_size_and_ink(data):
    """(width, height, whether any pixel is not fully transparent black)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    # Unfiltering all-zero rows gives zeros and any filter of a non-zero row leaves a non-zero byte, so the
    # image is blank exactly when every byte but the per-row filter tags is zero.
    stride = len(raw) // height if height else 0
    ink = any(any(raw[row * stride + 1:(row + 1) * stride]) for row in range(height))
    return width, height, ink


def numbers(text, count):
    values = [float(v) for v in text.replace(",", " ").split()]
    if len(values) != count:
        raise ValueError(f"wants {count} numbers")
    return values


def uses_opacity(element):
    style = element.get("style", "").replace(" ", "")
    return element.get("opacity") is not None or style.startswith("opacity:") or ";opacity:" in style


def check(path, sprite_id, element):
    where = f"{path}#{sprite_id}" if sprite_id else path
    faded = sorted({e.get("id") or e.tag.replace(SVG, "") for e in element.iter() if uses_opacity(e)})
    if faded:
        return [f"{where}: uses opacity (dropped when cut out; use fill-opacity): {', '.join(faded)}"]
    command = ["rsvg-convert", "-z", "2"] + (["-i", sprite_id] if sprite_id else []) + [path]
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        return [f"{where}: does not render: {result.stderr.decode(errors='replace').strip()}"]
    width, height, ink = png_size_and_ink(result.stdout)
    problems = [] if ink else [f"{where}: renders empty"]
    for attribute, count in (("data-pivot", 2), ("data-slice", 4)):
        text = element.get(attribute)
        if text is None:
            continue
        try:
            values = numbers(text, count)
        except ValueError as error:
            problems.append(f"{where}: {attribute} '{text}' {error}")
            continue
        if attribute == "data-slice":
            left, bottom, right, top = values
            if min(values) < 0 or left + right >= width / 2 or top + bottom >= height / 2:
                problems.append(f"{where}: data-slice '{text}' does not fit a {width / 2}x{height / 2} sprite")
    return problems


def main(root):
    jobs, problems, names = [], [], {}
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(".svg"):
                continue
            path = os.path.join(folder, name)
            try:
                found = sprites(path)
            except (ET.ParseError, ValueError) as error:
                problems.append(f"{path}: {error}")
                continue
            for sprite_id, element in found:
                base = os.path.relpath(path, root)[:-4]
                full = f"{base}/{sprite_id}" if sprite_id else base
                if full in names:
                    problems.append(f"{path}: sprite {full} is declared twice")
                names[full] = path
                jobs.append((path, sprite_id, element))
    if not jobs:
        problems.append(f"{root}: no picture sources")
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(lambda job: check(*job), jobs):
            problems += found
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(jobs)} sprites checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "assets/art"))
