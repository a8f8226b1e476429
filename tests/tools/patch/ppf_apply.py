#!/usr/bin/env python3
"""A PPF 3.0 applier of the tests' own, written from the format and sharing nothing with
tools/patch: applies PATCH to IMAGE in place. Exit status 2 when the image fails the patch's
block check, 1 for a patch it cannot read."""
import struct
import sys

image_path, patch_path = sys.argv[1], sys.argv[2]
patch = open(patch_path, "rb").read()
if patch[:5] != b"PPF30" or patch[5] != 2:
    sys.exit("not a PPF 3.0 patch")
image_type, block_check, undo = patch[0x38], patch[0x39], patch[0x3A]
at = 0x3C
with open(image_path, "r+b") as image:
    if block_check:
        image.seek(0x9320 if image_type == 0 else 0x80A0)
        if image.read(1024) != patch[at:at + 1024]:
            print("block check failed", file=sys.stderr)
            sys.exit(2)
        at += 1024
    while at < len(patch):
        if patch.startswith(b"@BEGIN_FILE_ID.DIZ", at):
            break
        offset, length = struct.unpack_from("<QB", patch, at)
        at += 9
        image.seek(offset)
        image.write(patch[at:at + length])
        at += length * (2 if undo else 1)
