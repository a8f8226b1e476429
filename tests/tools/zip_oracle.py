#!/usr/bin/env python3
"""Zip archives of a small dat file made by Python's zipfile, which shares nothing with ripcd's
reader: deflated beside a stored readme, stored with an archive comment, two dats, none. Writes
them as a C++ table for dat_archive_test.cpp."""
import io
import sys
import zipfile

DAT = ('<?xml version="1.0"?>\n<datafile>\n\t<game name="Zipped (Europe)">\n'
       '\t\t<rom name="Zipped (Europe).cue" size="80" crc="01020304"/>\n'
       '\t\t<rom name="Zipped (Europe).bin" size="4704" crc="0a0b0c0d" '
       'md5="00112233445566778899aabbccddeeff" sha1="00112233445566778899aabbccddeeff00112233"/>\n'
       '\t</game>\n</datafile>\n') * 20


def archive(entries, comment=b""):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as z:
        for name, method in entries:
            text = DAT if name.endswith(".dat") else "read me\n"
            z.writestr(zipfile.ZipInfo(name, (2024, 5, 1, 12, 0, 0)), text, compress_type=method)
        z.comment = comment
    return data.getvalue()


CASES = [
    ("deflated", archive([("readme.txt", zipfile.ZIP_STORED),
                          ("Sony - PlayStation (2024).dat", zipfile.ZIP_DEFLATED)])),
    ("stored", archive([("psx.dat", zipfile.ZIP_STORED)], b"a comment of the archive")),
    ("two", archive([("a.dat", zipfile.ZIP_DEFLATED), ("b.dat", zipfile.ZIP_DEFLATED)])),
    ("none", archive([("readme.txt", zipfile.ZIP_DEFLATED)])),
]


def literal(data):
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


out = "// Written by zip_oracle.py: Python's zipfile archives of a dat file.\n"
out += "const char kZippedDat[] = " + literal(DAT.encode()) + ";\n"
out += "const ZipCase kZipCases[] = {\n"
for name, data in CASES:
    out += '  {"%s", std::string(%s, %d)},\n' % (name, literal(data), len(data))
out += "};\n"
with open(sys.argv[1], "w") as f:
    f.write(out)
