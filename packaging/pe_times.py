#!/usr/bin/env python3
"""Gives each Windows program named the time SOURCE_DATE_EPOCH where the linker wrote the time of
the link: the file header's TimeDateStamp and the export directory's (vellisk.exe exports its
library; ld of binutils 2.40 stamps that table with the clock, whatever the options or the
environment say). The header's checksum is then computed again, where the program has one.

Usage: pe_times.py EPOCH PROGRAM...   Exits 1 naming a file that is no PE program.
"""
import struct
import sys


def checksum(data, field):
    """The PE image checksum: 16-bit words summed with the carry folded in, the checksum's own
    four bytes left out, plus the file's length."""
    total = 0
    padded = data + (b"\0" if len(data) % 2 else b"")
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    for (word,) in struct.iter_unpack("<H", data[field:field + 4]):
        total -= word
        if total < 0:
            total += 0xFFFF
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def file_offset(data, sections, count, rva):
    for i in range(count):
        at = sections + 40 * i
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        if address <= rva < address + max(size, raw_size):
            return raw + rva - address
    return None


def stamp(path, epoch):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    coff = header + 4
    count = struct.unpack_from("<H", data, coff + 2)[0]
    optional_size = struct.unpack_from("<H", data, coff + 16)[0]
    optional = coff + 20
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    sections = optional + optional_size
    struct.pack_into("<I", data, coff + 4, epoch)
    export_rva, export_size = struct.unpack_from("<II", data, directories)
    if export_rva and export_size:
        at = file_offset(data, sections, count, export_rva)
        if at is None:
            raise ValueError("the export directory lies in no section")
        struct.pack_into("<I", data, at + 4, epoch)
    field = optional + 64
    if struct.unpack_from("<I", data, field)[0]:
        struct.pack_into("<I", data, field, checksum(bytes(data), field))
    with open(path, "r+b") as f:
        f.write(data)


def main():
    epoch = int(sys.argv[1])
    for path in sys.argv[2:]:
        try:
            stamp(path, epoch)
        except (OSError, ValueError, struct.error) as problem:
            print(f"pe_times.py: {path}: {problem}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
