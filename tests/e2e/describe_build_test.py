#!/usr/bin/env python3
"""What the boot check expects of each slot of the table, worked out from a file list by
describe_build.expected_entries, on small lists written here. Usage: describe_build_test.py
SAMPLE_FOLDER"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../sample"))
from describe_build import expected_entries  # noqa: E402


class ExpectedEntries(unittest.TestCase):
    def entries(self, files, lines):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "disc"))
            for name, data in files.items():
                with open(os.path.join(folder, "disc", name), "wb") as f:
                    f.write(data)
            with open(os.path.join(folder, "filelist.txt"), "wb") as f:
                f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))
            return expected_entries(folder)

    def test_an_entry_with_a_path_follows_the_dir_line_of_its_file(self):
        # LEVEL2.DAT grew from 3 sectors to 6 before the stream that a DIR line keeps (45 sectors,
        # its slot an ENTRY line of the sector it had): the slot is where the list now puts it.
        grown = bytes(range(256)) * 24  # 6144 bytes + what follows: 6 sectors
        files = {"LEVEL2.DAT": grown + b"\x01" * 5000, "VOICE.BIN": b"\x02" * (45 * 2336), "LAST.BSS": b"\x03" * 700}
        for stream_line_first in (False, True):
            with self.subTest(entry_before_its_dir_line=stream_line_first):
                slot = "ENTRY 92160 233 0x4D .\\disc\\VOICE.BIN ; its sector is where the DIR line of its file lies"
                lines = ["HOL SLUS00747", "SADR 230", "FILE .\\disc\\LEVEL2.DAT",
                         "DIR 1440 .\\disc\\VOICE.BIN ; a file without a table entry", "FILE .\\disc\\LAST.BSS"]
                lines.insert(1 if stream_line_first else 4, slot)
                entries = self.entries(files, lines)
                got = {path or "ENTRY": (length, sector, check) for path, length, sector, check in entries}
                self.assertEqual(got["ENTRY"], (92160, 236, 0x4D))
                self.assertEqual(got[".\\disc\\LEVEL2.DAT"][1], 230)
                # 0xFF: the table's mark of a stream, which BSS files carry.
                self.assertEqual(got[".\\disc\\LAST.BSS"], (700, 281, 0xFF))

    def test_an_entry_without_a_path_or_a_dir_line_of_it_keeps_its_sector(self):
        lines = ["HOL SLUS00747", "SADR 230", "DIR 64 .\\disc\\OTHER.BIN",
                 "ENTRY 100 500 0x12", "ENTRY 200 600 0x13 .\\disc\\NONE.BIN"]
        self.assertEqual(self.entries({}, lines), [(None, 100, 500, 0x12), (None, 200, 600, 0x13)])


if __name__ == "__main__":
    unittest.main()
