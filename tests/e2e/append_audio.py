#!/usr/bin/env python3
"""Puts the audio tracks of FOLDER/tracks.cti on a disc of one data track built in FOLDER, as the
disc tools lay them out: each track's pregap of silence, then its WAV file's samples padded with
silence to whole frames, appended to disc.bin; disc.cue rewritten to list every track with its
INDEX 00 and INDEX 01.
Usage: append_audio.py FOLDER
The boot tests use it while buildcd does not yet take Track AUDIO blocks."""
import os
import struct
import sys

RAW_SECTOR = 2352


def blocks(path):
    """(pregap sectors, source path) of every Track AUDIO block of a description."""
    tracks, current = [], None
    with open(path, "rb") as f:
        for number, raw in enumerate(f.read().decode("ascii").splitlines(), 1):
            words = raw.split(";", 1)[0].split()
            if not words:
                continue
            if words == ["Track", "AUDIO"]:
                current = {"Pregap": "0"}
            elif current is not None and words[0] in ("Pregap", "Source") and len(words) == 2:
                current[words[0]] = words[1]
            elif current is not None and words == ["EndTrack"] and "Source" in current:
                tracks.append((int(current["Pregap"]), current["Source"]))
                current = None
            else:
                raise ValueError("%s:%d: not a line of a Track AUDIO block: %s" % (path, number, raw))
    return tracks


def samples(path):
    """The PCM bytes of a RIFF WAVE file of 16-bit stereo samples at 44,100 Hz."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s: no RIFF WAVE file" % path)
    at, form = 12, None
    while at + 8 <= len(data):
        kind, size = struct.unpack_from("<4sI", data, at)
        if kind == b"fmt ":
            form = struct.unpack_from("<HHIIHH", data, at + 8)
        elif kind == b"data":
            if not form or form[0] != 1 or form[1] != 2 or form[2] != 44100 or form[5] != 16:
                raise ValueError("%s: not PCM of 16-bit stereo samples at 44,100 Hz" % path)
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    raise ValueError("%s: no data chunk" % path)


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
        for number, (pregap, source) in enumerate(blocks(os.path.join(folder, "tracks.cti")), 2):
            pcm = samples(os.path.join(folder, *source.split("\\")))
            pcm += bytes(-len(pcm) % RAW_SECTOR)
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
