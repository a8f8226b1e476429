#!/usr/bin/env python3
"""Checks that a build of the sample's tree laid it out in the one folder order that both builds
share: disc.ctl's hierarchy follows the sample's walk (names ordered as Windows orders them on
NTFS), and every file of the image's directory records stands where the file list puts it.
Writes FOLDER/layout.txt (the hierarchy, then every record: path, sector, size), identical for
every build of the same tree. Usage: layout_check.py FOLDER"""
import os
import struct
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sample")
sys.path.insert(0, root)
from describe_build import Image, expected_entries, read  # noqa: E402
from make_sample import walk  # noqa: E402


def control_hierarchy(folder):
    """("dir"|"file", path) of disc.ctl's Directory and File lines, in their order."""
    items, path = [], [".\\disc"]
    for line in read(os.path.join(folder, "disc.ctl")).decode("latin-1").split("\r\n"):
        words = line.split()
        if len(words) == 2 and words[0] == "Directory":
            path.append(words[1])
            items.append(("dir", "\\".join(path)))
        elif words[:1] == ["EndDirectory"]:
            path.pop()
        elif len(words) == 2 and words[0] == "File":
            items.append(("file", "\\".join(path + [words[1]])))
    return items


def main():
    folder = sys.argv[1]
    hierarchy = control_hierarchy(folder)
    expected = [(kind, path) for kind, path, *_ in walk(os.path.join(folder, "disc"), ".\\disc") if path != ".\\disc"]
    # The walk lists a folder's subfolders (with their subtrees) first, then its files: as disc.ctl.
    faults = []
    if hierarchy != expected:
        faults.append("disc.ctl's hierarchy is not in the listing order:\n  disc.ctl: %s\n  expected: %s"
                      % (hierarchy, expected))
    image = Image.of(read(os.path.join(folder, "disc.bin")))
    if image is None:
        print("layout_check: disc.bin is not an image of raw 2352-byte sectors")
        return 1
    root_record = image.sector(16)[156:190]
    records = image.files(struct.unpack_from("<I", root_record, 2)[0], struct.unpack_from("<I", root_record, 10)[0],
                          ".\\disc")
    for path, length, sector, _ in expected_entries(folder):
        if records.get(path, (None, None))[1] != length or (length and records[path][0] != sector):
            faults.append("%s: the image has %s, the file list sector %d, %d bytes" % (path, records.get(path), sector, length))
    with open(os.path.join(folder, "layout.txt"), "w") as out:
        for kind, path in hierarchy:
            out.write("%s %s\n" % (kind, path))
        for path in sorted(records):
            out.write("record %s %d %d\n" % (path, records[path][0], records[path][1]))
    for fault in faults:
        print("layout_check: " + fault)
    if not faults:
        print("layout_check: disc.ctl and the image follow the listing order (%d records)" % len(records))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
