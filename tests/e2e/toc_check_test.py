#!/usr/bin/env python3
"""The boot check's comparison of the game's table of contents with the cue sheet, on small discs
made here: a cue sheet and raw files whose every sector is filled with its own number, and the
lines a game would print for them. Usage: toc_check_test.py SAMPLE_FOLDER"""
import os
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../sample"))
from make_sample import wav  # noqa: E402
from toc_check import toc_faults  # noqa: E402

# One file: the data track, 300 sectors; track 02 with 150 sectors of pregap (INDEX 00 at 300,
# INDEX 01 at 450 = address 00:08:00) and 225 sectors; track 03 with its pregap at 675, INDEX 01
# at 825 (address 00:13:00) and 180 sectors. The lead-out at 1005 (address 00:15:30).
ONE_FILE = ('FILE "disc.bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n'
            "  TRACK 02 AUDIO\r\n    INDEX 00 00:04:00\r\n    INDEX 01 00:06:00\r\n"
            "  TRACK 03 AUDIO\r\n    INDEX 00 00:09:00\r\n    INDEX 01 00:11:00\r\n")
ONE_FILE_SECTORS = 1005
# The same tracks, one file each, as preservation dumps come: the same disc sectors.
PER_TRACK = ('FILE "t1.bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n'
             'FILE "t2.bin" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n'
             'FILE "t3.bin" BINARY\r\n  TRACK 03 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n')
PER_TRACK_FILES = (("t1.bin", 0, 300), ("t2.bin", 300, 675), ("t3.bin", 675, 1005))


def sector_bytes(sector):
    return bytes([sector & 0xFF, sector >> 8 & 0xFF]) * 1176


def delivered_crc(first, count):
    """What a drive delivers of `count` frames from `first`: each without its first 12 bytes."""
    crc = 0
    for sector in range(first, first + count):
        crc = zlib.crc32(sector_bytes(sector)[12:], crc)
    return "%08X" % crc


GOOD = ["VELLISK BOOT table at 80096E54 entries 983",
        "VELLISK TOC first 1 last 3 leadout 00:15 OK",
        "VELLISK TRACK 1 start 00:02 OK",
        "VELLISK TRACK 2 start 00:08 frames 4 at 00:09:00 crc %s index01 00:08:00 OK" % delivered_crc(525, 4),
        "VELLISK TRACK 3 start 00:13 frames 4 at 00:14:00 crc %s index01 00:13:00 OK" % delivered_crc(900, 4)]
ONE_TRACK = ['FILE "disc.bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n', 300,
             ["VELLISK TOC first 1 last 1 leadout 00:06 OK", "VELLISK TRACK 1 start 00:02 OK"]]


def frames(first, end):
    return b"".join(sector_bytes(s) for s in range(first, end))


# tracks.cti and the sources of ONE_FILE's audio tracks: a WAV file and a raw one.
BLOCK = "Track AUDIO\r\n\tPregap 150\r\n\tSource .\\audio\\%s\r\nEndTrack\r\n"
TRACKS_CTI = "; the audio tracks\r\n" + BLOCK % "T2.WAV" + BLOCK % "T3.RAW"
SOURCES = {"tracks.cti": TRACKS_CTI.encode(), "audio/T2.WAV": wav(frames(450, 675)), "audio/T3.RAW": frames(825, 1005)}


# tracks.cti as ripcd writes it for a dump whose track 2 holds sound in its pregap, with DA records
# and a postgap: every line of a Track AUDIO block that buildcd reads.
RIPPED_TRACKS_CTI = ("; The audio tracks of the ripped disc, written by ripcd\r\n"
                     "Track AUDIO\r\n\tPregap 150\r\n\tPregapSource .\\audio\\PREGAP02.WAV\r\n"
                     "\tSource .\\audio\\T2.WAV\r\n\tRecord \\MUSIC\\TRACK02.DA\r\nEndTrack\r\n"
                     "Track AUDIO\r\n\tPregap 150\r\n\tSource \".\\audio\\T3.RAW\"  ; raw frames\r\n"
                     "\tPostGap 75\r\n\tRecord \\MUSIC\\TRACK03.DA\r\n\tRecord \\MUSIC\\AGAIN.DA\r\nEndTrack\r\n")


def replaced(lines, old, new):
    return [line.replace(old, new) for line in lines]


class TocCheck(unittest.TestCase):
    def check(self, cue, files, lines, beside=None):
        """toc_faults on a folder with the cue sheet, its files and the files `beside` (name: bytes)."""
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "disc.cue"), "w") as f:
                f.write(cue)
            for name, data in (beside or {}).items():
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            for name, first, end, *tail in files:  # a tail: bytes after the file's whole sectors
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(frames(first, end) + b"".join(tail))
            return toc_faults(folder, lines)

    def test_agreeing_discs_pass(self):
        for name, cue, files, lines, account in (
                ("one file", ONE_FILE, [("disc.bin", 0, ONE_FILE_SECTORS)], GOOD, "tracks 1 to 3 (2 audio)"),
                ("one file per track", PER_TRACK, PER_TRACK_FILES, GOOD, "tracks 1 to 3 (2 audio)"),
                ("data track alone", ONE_TRACK[0], [("disc.bin", 0, ONE_TRACK[1])], ONE_TRACK[2], "the TOC agrees with disc.cue: tracks 1 to 1 (0 audio)")):
            with self.subTest(name):
                bad, said = self.check(cue, files, lines)
                self.assertEqual(bad, [])
                self.assertIn(account, said)
        whole = [("disc.bin", 0, ONE_FILE_SECTORS)]
        self.assertIn("the CRC of the frames read of 2 track(s), 0 of them also with tracks.cti's sources"
                      " (no tracks.cti beside it)", self.check(ONE_FILE, whole, GOOD)[1])
        bad, said = self.check(ONE_FILE, whole, GOOD, SOURCES)
        self.assertEqual(bad, [])
        self.assertIn("2 of them also with tracks.cti's sources", said)
        ripped = dict(SOURCES, **{"tracks.cti": RIPPED_TRACKS_CTI.encode(), "audio/PREGAP02.WAV": wav(frames(300, 450))})
        bad, said = self.check(ONE_FILE, whole, GOOD, ripped)
        self.assertEqual(bad, [])
        self.assertIn("2 of them also with tracks.cti's sources", said)
        one_block = dict(SOURCES, **{"tracks.cti": (BLOCK % "T2.WAV").encode()})
        bad, said = self.check(ONE_FILE, whole, GOOD, one_block)
        self.assertEqual(bad, [])
        self.assertIn("(tracks.cti names 1 audio track(s), disc.cue lists 2)", said)

    def test_each_difference_is_named(self):
        whole = [("disc.bin", 0, ONE_FILE_SECTORS)]
        three_second_track = ONE_FILE.replace("INDEX 01 00:11:00", "INDEX 01 00:12:00")
        for name, cue, files, lines, *beside, expected in (
                ("a track fewer", ONE_FILE, whole, replaced(GOOD, "last 3", "last 2")[:-1],
                 ("the TOC", "the controller gives tracks 1 to 2, disc.cue lists 1 to 3")),
                ("another start", three_second_track, whole, GOOD,
                 ("track 3 (disc.cue line 7)", "the controller gives its start as 00:13, disc.cue's INDEX 01 lies in 00:14")),
                ("another frame of the same second", ONE_FILE.replace("INDEX 01 00:11:00", "INDEX 01 00:11:05"), whole, GOOD,
                 ("track 3 (disc.cue line 7)", "the sub-channel puts its INDEX 01 at 00:13:00, disc.cue at 00:13:05")),
                ("other frames", ONE_FILE, whole, replaced(GOOD, delivered_crc(900, 4), delivered_crc(901, 4)),
                 ("track 3 (disc.cue line 7)", "content: CRC %s of 4 frames at 00:14:00 on the disc, %s in disc.cue's file"
                  % (delivered_crc(901, 4), delivered_crc(900, 4)))),
                ("a file cut short", ONE_FILE, [("disc.bin", 0, 902)], replaced(GOOD, "leadout 00:15", "leadout 00:14"),
                 ("track 3 (disc.cue line 7)", "disc.cue places the 4 frames at 00:14:00 past the end of its file")),
                ("another lead-out", ONE_FILE, whole, replaced(GOOD, "leadout 00:15", "leadout 00:17"),
                 ("the lead-out", "the controller gives it at 00:17, disc.cue's files end at 00:15")),
                ("a read that failed", ONE_FILE, whole,
                 GOOD[:3] + ["VELLISK TRACK 2 start 00:08 frames 4 at 00:09:00 BAD no data came"] + GOOD[4:],
                 ("track 2 (disc.cue line 4)", "the game found: no data came")),
                ("a track the cue lacks", ONE_TRACK[0], [("disc.bin", 0, ONE_TRACK[1])],
                 ONE_TRACK[2] + ["VELLISK TRACK 2 start 00:08 frames 4 at 00:09:00 crc 00000000 OK"],
                 ("track 2", "the controller gives a track that disc.cue does not list")),
                ("no TOC report", ONE_FILE, whole, GOOD[:1],
                 ("the TOC", "the game did not report the disc's tracks (no VELLISK TOC line)")),
                ("a track before its file", "  TRACK 01 MODE2/2352\r\n" + ONE_FILE, whole, GOOD,
                 ("disc.cue", "a track before any FILE line")),
                ("a file outside the cue's folder", ONE_FILE.replace('"disc.bin"', '"../disc.bin"'), whole, GOOD,
                 ("disc.cue", "disc.cue:1: ../disc.bin lies outside the cue sheet's folder")),
                ("a file of part sectors", ONE_FILE, [("disc.bin", 0, ONE_FILE_SECTORS, bytes(12))], GOOD,
                 ("disc.cue", "disc.cue:1: disc.bin is 2363772 bytes, not whole sectors of 2352")),
                ("a source other than the disc's frames", ONE_FILE, whole, GOOD,
                 dict(SOURCES, **{"audio/T3.RAW": frames(826, 1006)}),
                 ("track 3 (disc.cue line 7)", "content: CRC %s of 4 frames at 00:14:00 on the disc, %s in .\\audio\\T3.RAW"
                  " (tracks.cti line 6)" % (delivered_crc(900, 4), delivered_crc(901, 4)))),
                ("a line no Track AUDIO block holds", ONE_FILE, whole, GOOD,
                 dict(SOURCES, **{"tracks.cti": TRACKS_CTI.replace("\tPregap 150", "\tPregap 150\r\n\tPostGap x", 1).encode()}),
                 ("tracks.cti", "tracks.cti:4: not a line of a Track AUDIO block: PostGap x")),
                ("a source that is missing", ONE_FILE, whole, GOOD, {"tracks.cti": SOURCES["tracks.cti"]},
                 ("tracks.cti", "tracks.cti:2: .\\audio\\T2.WAV: No such file or directory")),
                ("indexes out of order", ONE_FILE.replace("INDEX 01 00:06:00", "INDEX 01 00:03:00"), whole, GOOD,
                 ("disc.cue", "disc.cue:6: INDEX 01 lies before the track's earlier index"))):
            with self.subTest(name):
                bad, _ = self.check(cue, files, lines, *beside)
                self.assertTrue(bad, "no fault found")
                what, faults = bad[0]
                self.assertEqual(what, expected[0])
                self.assertTrue(any(expected[1] in fault for fault in faults), faults)


if __name__ == "__main__":
    unittest.main()
