#!/usr/bin/env python3
"""Puts the audio tracks of FOLDER/tracks.cti on a disc of one data track built in FOLDER, as the
disc tools lay them out: each track's pregap of silence, then its WAV file's samples padded with
silence to whole frames, appended to disc.bin; disc.cue rewritten to list every track with its
INDEX 00 and INDEX 01.
Usage: append_audio.py FOLDER
The boot tests use it while buildcd does not yet take Track AUDIO blocks."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../sample"))
from audio_tracks import FRAME as RAW_SECTOR, frames_of, source_path, track_blocks  # noqa: E402


def time(sector):
    return "%02d:%02d:%02d" % (sector // 4500, sector // 75 % 60, sector % 75)


def main():
    folder = sys.argv[1]
    bin_path, cue_path = os.path.join(folder, "disc.bin"), os.path.join(folder, "disc.cue")
    with open(cue_path, "rb") as f:
        if f.read().count(b"TRACK") != 1:
            raise ValueError("%s: the disc already has more than its data track" % cue_path)
    lines = ['FILE "disc.bin" BINARY', "  TRACK 01 MODE2/2352", "    INDEX 01 00:00:00"]
    with open(bin_path, "r+b") as disc:
        sector = disc.seek(0, os.SEEK_END)
        if sector % RAW_SECTOR:
            raise ValueError("%s: not whole sectors" % bin_path)
        sector //= RAW_SECTOR
        for number, (pregap, source, _) in enumerate(track_blocks(os.path.join(folder, "tracks.cti")), 2):
            pcm = frames_of(source_path(folder, source))
            lines += ["  TRACK %02d AUDIO" % number, "    INDEX 00 " + time(sector),
                      "    INDEX 01 " + time(sector + pregap)]
            disc.write(bytes(pregap * RAW_SECTOR) + pcm)
            sector += pregap + len(pcm) // RAW_SECTOR
    with open(cue_path, "wb") as cue:
        cue.write("".join(line + "\r\n" for line in lines).encode("ascii"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (OSError, ValueError) as error:
        sys.stderr.write("append_audio.py: %s\n" % error)
        sys.exit(1)
