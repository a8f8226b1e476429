#!/usr/bin/env python3
"""What the boot check expects of each slot of the table, worked out from a file list by
describe_build.expected_entries, and of the tables of TABLEAT lines, on small lists written here. Usage: describe_build_test.py
SAMPLE_FOLDER"""
import os
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../sample"))
from describe_build import described_tables, expected_entries, placements  # noqa: E402
from boot_report import item_faults  # noqa: E402


def in_folder(files, lines, work):
    """`work(folder)` on a folder of the files under disc\\ and the list of the lines."""
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "disc"))
        for name, data in files.items():
            with open(os.path.join(folder, "disc", name), "wb") as f:
                f.write(data)
        with open(os.path.join(folder, "filelist.txt"), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))
        return work(folder)


class ExpectedEntries(unittest.TestCase):
    def entries(self, files, lines):
        return in_folder(files, lines, expected_entries)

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


class DescribedTables(unittest.TestCase):
    FILES = {"A.DAT": b"\x01" * 3000, "B.DAT": b"\x02" * 100, "C.DAT": b"\x03" * 5000, "IDX.BIN": bytes(64)}

    def test_names_take_over_from_the_file_lines_and_lay_lines_place_files(self):
        lines = ["HOL SLUS00747", "SADR 24",
                 "TABLEAT .\\disc\\IDX.BIN 16 END=FFFFFFFF 12 LE32@0 BYTES@4",
                 "FILE .\\disc\\A.DAT", "NAMES .\\disc\\C.DAT", "NAMES -", "FILE .\\disc\\B.DAT",
                 "TABLEAT .\\disc\\IDX.BIN 0x30 2 8 BCD150@0 SECTORS@4 ; its entries the FILE lines after it",
                 "LAY .\\disc\\IDX.BIN", "FILE .\\disc\\C.DAT", "FILE .\\disc\\B.DAT"]
        tables, placed = in_folder(self.FILES, lines, lambda folder: (described_tables(folder), placements(folder)))
        self.assertEqual([(t["line"], t["offset"], t["start"], t["length"], t["names"]) for t in tables],
                         [(3, 16, "LE32", "BYTES", [".\\disc\\C.DAT", None]),
                          (8, 0x30, "BCD150", "SECTORS", [".\\disc\\C.DAT", ".\\disc\\B.DAT"])])
        # A.DAT 2 sectors, B.DAT 1, IDX.BIN 1 without a slot, then C.DAT 3 and B.DAT again.
        self.assertEqual(placed, {".\\disc\\A.DAT": 24, ".\\disc\\B.DAT": 31, ".\\disc\\IDX.BIN": 27,
                                  ".\\disc\\C.DAT": 28})

    def test_an_entry_read_through_a_table_is_held_to_its_file_in_the_tables_unit(self):
        table = {"length": "SECTORS"}
        whole = zlib.crc32(b"\x03" * 5000 + bytes(3 * 2048 - 5000))  # the last sector read whole
        cases = [
            ("right", {"sector": "28", "length": "3", "crc": "%08X" % whole, "fault": None}, []),
            ("moved", {"sector": "25", "length": "3", "crc": "%08X" % whole, "fault": None},
             ["the table gives sector 25, the file list sector 28"]),
            ("short", {"sector": "28", "length": "2", "crc": "%08X" % whole, "fault": None},
             ["the table gives a length of 2 (SECTORS), the file's is 3"]),
            ("unpadded", {"sector": "28", "length": "3", "crc": "%08X" % zlib.crc32(b"\x03" * 5000), "fault": None},
             ["content: CRC %08X on the disc, %08X in the file" % (zlib.crc32(b"\x03" * 5000), whole)]),
        ]
        for name, reported, faults in cases:
            with self.subTest(name):
                got = in_folder(self.FILES, [], lambda folder: item_faults(table, reported, folder, ".\\disc\\C.DAT", 28))
                self.assertEqual(got, faults)


if __name__ == "__main__":
    unittest.main()
