#!/usr/bin/env python3
"""Turns the linked game (a 32-bit little-endian MIPS ELF file) into a PS-X EXE file: a header of
2048 bytes, then the body that the BIOS copies to the load address, a whole number of 2048-byte
sectors long. Usage: psexe.py GAME.ELF OUT.EXE"""
import os
import struct
import sys

HEADER_BYTES = 2048
STACK_TOP = 0x801FFF00
REGION_TEXT = b"Sony Computer Entertainment Inc. for North America area"
PT_LOAD = 1


def loaded_segments(elf):
    """(address, bytes) of every segment with file content."""
    if elf[:4] != b"\x7fELF" or elf[4] != 1 or elf[5] != 1:
        raise ValueError("not a 32-bit little-endian ELF file")
    machine, = struct.unpack_from("<H", elf, 18)
    if machine != 8:
        raise ValueError("not a MIPS program (machine %d)" % machine)
    entry, phoff = struct.unpack_from("<II", elf, 24)
    phentsize, phnum = struct.unpack_from("<HH", elf, 42)
    segments = []
    for n in range(phnum):
        kind, offset, vaddr, _, filesz, _, _, _ = struct.unpack_from("<8I", elf, phoff + n * phentsize)
        if kind == PT_LOAD and filesz:
            segments.append((vaddr, elf[offset:offset + filesz]))
    if not segments:
        raise ValueError("no loadable segment")
    return entry, segments


def body_of(segments):
    load = min(address for address, _ in segments)
    end = max(address + len(data) for address, data in segments)
    body = bytearray(-(-(end - load) // HEADER_BYTES) * HEADER_BYTES)  # whole sectors
    for address, data in segments:
        body[address - load:address - load + len(data)] = data
    return load, bytes(body)


def header(entry, load, body_size):
    head = bytearray(HEADER_BYTES)
    head[0:8] = b"PS-X EXE"
    struct.pack_into("<IIII", head, 0x10, entry, 0, load, body_size)  # pc, gp, load address, size
    struct.pack_into("<I", head, 0x30, STACK_TOP)
    head[0x4C:0x4C + len(REGION_TEXT)] = REGION_TEXT
    return bytes(head)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: psexe.py GAME.ELF OUT.EXE\n")
        return 1
    source, target = sys.argv[1], sys.argv[2]
    try:
        with open(source, "rb") as f:
            entry, segments = loaded_segments(f.read())
    except (OSError, ValueError, struct.error) as error:
        sys.stderr.write("psexe.py: %s: %s\n" % (source, error))
        return 1
    load, body = body_of(segments)
    # Written beside the target and renamed, so a failed write leaves no executable that looks made.
    temporary = target + ".part"
    try:
        with open(temporary, "wb") as out:
            out.write(header(entry, load, len(body)) + body)
        os.replace(temporary, target)
    except OSError as error:
        sys.stderr.write("psexe.py: %s: %s\n" % (target, error))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
