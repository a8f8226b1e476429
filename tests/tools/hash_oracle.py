#!/usr/bin/env python3
"""Hashes of the test's pattern pieces by tools that share nothing with ours: md5sum and sha1sum
(coreutils) and Python's zlib.crc32. Writes them as a C++ table for dump_hashes_test.cpp, which
makes the same bytes by the same rule: byte i of piece p is (i * 131 + (i >> 9) + p * 17) & 0xFF.
"""
import subprocess
import sys
import zlib

# (track, size): track 0 is a part of the image that is no track of its own.
PIECES = [(1, 2352 * 1000 + 17), (0, 2352 * 3), (2, 0), (3, (1 << 21) + 4096 * 3 + 5)]


def pattern(p, size):
    return bytes((i * 131 + (i >> 9) + p * 17) & 0xFF for i in range(size))


def tool(program, data):
    return subprocess.run([program], input=data, stdout=subprocess.PIPE, check=True).stdout.split()[0].decode()


def row(label, data):
    return '  {%s, %d, "%08x", "%s", "%s"},\n' % (
        label, len(data), zlib.crc32(data) & 0xFFFFFFFF, tool("md5sum", data), tool("sha1sum", data))


out = "// Written by hash_oracle.py: md5sum, sha1sum and Python's zlib.crc32 of the pattern pieces.\n"
out += "const OracleRow kOracle[] = {\n"
whole = b""
for index, (track, size) in enumerate(PIECES):
    data = pattern(index, size)
    whole += data
    out += row(str(track), data).replace("{%d, " % track, "{%d, %d, " % (track, index), 1)
out += "};\n"
out += "const OracleRow kOracleImage = " + row("-1, -1", whole).strip().rstrip(",") + ";\n"
with open(sys.argv[1], "w") as f:
    f.write(out)
