#!/usr/bin/env python3
"""Writes the benchmark's game tree and its disc.ctl: a few hundred files of 2 KB to 14 MB in
nested folders, one 150 MiB data file and one 150 MiB stream of 2336-byte sectors, about 600 MiB
in all, the same bytes on every run. Prints the files in hierarchy order, one a line."""
import os
import random
import sys

work = sys.argv[1]
tree = os.path.join(work, "disc")
rng = random.Random(600)
MIB = 1 << 20


def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        left = size
        while left:
            chunk = min(left, 4 * MIB)
            out.write(rng.randbytes(chunk))
            left -= chunk


def write_stream(path, sectors):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        for first in range(0, sectors, 256):
            chunk = bytearray()
            for i in range(first, min(first + 256, sectors)):
                audio = i % 8 != 0
                submode = (0x64 if audio else 0x42) | (0x81 if i + 1 == sectors else 0)
                chunk += bytes([1, 1 if audio else 0, submode, 0]) * 2
                chunk += rng.randbytes(2328)
            out.write(chunk)


folders = ["DATA", "DATA/MAPS", "DATA/MAPS/AREA1", "DATA/MAPS/AREA2", "SOUND", "SOUND/SE", "MOVIE", "TEX", "TEX/UI"]
files = []
target = 300 * MIB
total = 0
index = 0
while total < target:
    size = int(2048 * 7000 ** (rng.random() ** 1.6))  # 2 KB .. 14 MB, many small, some large
    size = min(size, target - total) if target - total > 2048 else 2048
    folder = folders[index % len(folders)]
    files.append((f"{folder}/F{index:04d}.BIN", size))
    total += size
    index += 1
files.append(("MOVIE/BIG.BIN", 150 * MIB))
files.append(("MOVIE/BIG.STR", (150 * MIB) // 2336))

marker = os.path.join(work, "tree.done")
if not os.path.exists(marker):
    for path, size in files:
        full = os.path.join(tree, path)
        if path.endswith(".STR"):
            write_stream(full, size)
        else:
            write(full, size)
    open(marker, "w").close()

# disc.ctl in the form of Vellisk's walk: at each level the folders (with their trees) first.
root_app = tree.replace("/", "\\")
lines = []


all_folders = set()
for path, _ in files:
    folder = os.path.dirname(path)
    while folder:
        all_folders.add(folder)
        folder = os.path.dirname(folder)


def walk(folder, depth):
    tabs = "\t" * depth
    for sub in sorted(f for f in all_folders if os.path.dirname(f) == folder):
        lines.append(f"{tabs}Directory {os.path.basename(sub)}")
        walk(sub, depth + 1)
        lines.append(f"{tabs}EndDirectory")
        lines.append("")
    for path, _ in files:
        if os.path.dirname(path) == folder:
            name = os.path.basename(path)
            kind = "XASource" if name.endswith(".STR") else "Source"
            where = root_app + ("\\" + folder.replace("/", "\\") if folder else "")
            lines.append(f"{tabs}File {name}")
            lines.append(f"{tabs}\t{kind} {where}\\{name}")
            lines.append(f"{tabs}EndFile")
            order.append(os.path.join(tree, path))


order = []
walk("", 3)
head = ["Volume ISO9660", "", "\tSystemArea\t\t\t\t\t.\\LICENSE\\LICENSEJ.DAT", "", "\tPrimaryVolume", "",
        "\t\tSystemIdentifier\t\tPLAYSTATION", "\t\tVolumeIdentifier\t\tBENCH", "", "\t\tLpath", "\t\tOptionalLpath",
        "\t\tMpath", "\t\tOptionalMpath", "", "\t\tHierarchy", "\t\t\tXAFileAttributes Form1 Data"]
tail = ["", "\t\tEndHierarchy", "\tEndPrimaryVolume", "EndVolume", ""]
with open(os.path.join(work, "disc.ctl"), "wb") as out:
    out.write("\r\n".join(head + lines + tail).encode())
os.makedirs(os.path.join(work, "LICENSE"), exist_ok=True)
with open(os.path.join(work, "LICENSE", "LICENSEJ.DAT"), "wb") as out:
    out.write(bytes(32768))
print("\n".join(order))
