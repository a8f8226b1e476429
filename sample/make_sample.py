#!/usr/bin/env python3
"""Generates the sample game that `make demo` lays out and builds.

Everything here is made up by this script, except the boot file: that is the sample game of
sample/game, built by CMake, whose memory holds its file table: by default that of the profile
"SLUS00747" (983 entries of 8 bytes at byte 0x87654), or where a build of it put the table. The
script adds data files, a stream of 2336-byte sectors, the three system-area files and a file list.
Usage: make_sample.py FOLDER BOOT_FILE [TABLE_OFFSET TABLE_ENTRIES]
The boot file keeps its name on the disc (SLUS_007.47), which gives the identifier (SLUS00747); the
file list's TABLE line says where the table lies (for a game with a profile it only confirms it).

FOLDER receives:
  disc\\            the game's folder tree, walked into disc.ctl at every build
  LICENSE\\         LICENSEJ.DAT, LICENSEA.DAT, LICENSEE.DAT: 28,032-byte system areas
  filelist.txt     the file list, lines ended by carriage return and line feed
  audio\\           TRACK02.WAV, TRACK03.WAV: the disc's audio tracks, tones of a few seconds
  tracks.cti       a Track AUDIO block for each, with its two-second pregap, which disc.cti's
                   OptionalInclude line takes in after the data track
"""
import math
import os
import struct
import sys

TABLE_OFFSET = 0x87654  # the profile of SLUS00747
TABLE_ENTRIES = 983

# The game's two other tables (sample/game/layout.h). The index file, named by the main table,
# holds one of 12-byte entries from byte 16 (start sector and length in bytes, 32 bits each, and
# four bytes of its own) up to an entry of 0xFF bytes; the boot file one of 8-byte entries at
# byte 0x40000 (a BCD disc address and a length in sectors of 2048 bytes), every build alike.
INDEX_FILE = "DATA\\TABLE.IDX"
INDEX_MAGIC = b"VELLISK INDEX\0\0\0"
INDEX_NAMES = ["DATA\\STAGE\\MAP01.DAT", "DATA\\STAGE\\MAP02.DAT", "DATA\\LEVEL1.DAT", "DATA\\LEVEL2.DAT",
               "SOUND\\VOICE.VB"]
SECTOR_TABLE_OFFSET = 0x40000
SECTOR_TABLE_NAMES = ["SOUND\\VOICE.VB", "DATA\\LEVEL2.DAT", INDEX_FILE, "DATA\\STAGE\\MAP01.DAT",
                      "DATA\\LEVEL1.DAT"]

XA_SECTOR = 2336
SYSTEM_AREA_SIZE = 12 * XA_SECTOR  # 28,032 bytes: twelve raw sectors without sync and address

# Sub-header submode bits of a stream sector.
SUBMODE_EOR, SUBMODE_VIDEO, SUBMODE_AUDIO, SUBMODE_DATA = 0x01, 0x02, 0x04, 0x08
SUBMODE_FORM2, SUBMODE_REALTIME, SUBMODE_EOF = 0x20, 0x40, 0x80

# The data files: path under disc, size in bytes. The boot file and SYSTEM.CNF stand at the top.
DATA_FILES = [
    ("DATA\\LEVEL1.DAT", 10000),
    ("DATA\\LEVEL2.DAT", 70001),
    ("DATA\\EMPTY.DAT", 0),
    ("DATA\\STAGE\\MAP01.DAT", 4096),
    ("DATA\\STAGE\\MAP02.DAT", 4097),
    ("SOUND\\VOICE.VB", 33000),
]
STREAM_FILE = "MOVIE\\INTRO.STR"
STREAM_SECTORS = 45  # every fifth an audio sector of Form 2, the others video of Form 1

# The audio tracks: file name, length in frames of 2352 bytes (588 stereo samples of 16 bits at
# 44,100 Hz), the left and the right channel's tone in hertz. Whole frames, so no track is padded.
AUDIO_TRACKS = [
    ("TRACK02.WAV", 3 * 75, 440.0, 660.0),
    ("TRACK03.WAV", 2 * 75 + 30, 523.25, 392.0),
]
AUDIO_RATE, AUDIO_FRAME_SAMPLES = 44100, 588
AUDIO_PREGAP = 150  # two seconds of silence before each track


def pattern(size, seed):
    """Bytes whose every position differs from its neighbours: our own, nothing copied."""
    return bytes(((i * 31 + (i >> 8) + seed * 17) & 0xFF) for i in range(size))


def native(root, relative):
    return os.path.join(root, *relative.split("\\"))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def stream_sector(index, last):
    audio = index % 5 == 4
    if audio:
        submode, coding, channel = SUBMODE_REALTIME | SUBMODE_FORM2 | SUBMODE_AUDIO, 0x01, 1
        payload = pattern(2324, 200 + index) + bytes(4)  # data, then a zero error-detection code
    else:
        submode, coding, channel = SUBMODE_REALTIME | SUBMODE_DATA | SUBMODE_VIDEO, 0x00, 0
        payload = pattern(2048, 100 + index) + bytes(280)  # the tools compute the codes again
    if last:
        submode |= SUBMODE_EOF | SUBMODE_EOR
    subheader = bytes([1, channel, submode, coding])
    return subheader + subheader + payload


def boot_file(path, offset, entries):
    """The built game, refused unless it is a PS-X EXE that holds the whole table."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"PS-X EXE" or len(data) < offset + entries * 8:
        raise ValueError("%s is no PS-X EXE long enough for the file table (%d bytes)" % (path, len(data)))
    return data


def system_area(region_name, seed):
    text = ("VELLISK SAMPLE SYSTEM AREA %s " % region_name).encode("ascii")
    data = bytearray(pattern(SYSTEM_AREA_SIZE, seed))
    for at in range(0, SYSTEM_AREA_SIZE - len(text), XA_SECTOR):
        data[at + 8 : at + 8 + len(text)] = text
    return bytes(data)


def index_file():
    """The index file as the game ships it, before any build: its entries zero (the table step
    writes them), each with its number in its last four bytes, then the entry that ends them."""
    entries = b"".join(bytes(8) + b"IX%02d" % n for n in range(1, len(INDEX_NAMES) + 1))
    return INDEX_MAGIC + entries + b"\xff" * 12


def make_tree(root, boot_name, boot):
    disc = os.path.join(root, "disc")
    for index, (relative, size) in enumerate(DATA_FILES):
        write(native(disc, relative), pattern(size, index + 1))
    write(native(disc, INDEX_FILE), index_file())
    sectors = [stream_sector(i, i == STREAM_SECTORS - 1) for i in range(STREAM_SECTORS)]
    write(native(disc, STREAM_FILE), b"".join(sectors))
    write(os.path.join(disc, "SYSTEM.CNF"),
          ("BOOT = cdrom:\\%s;1\r\nTCB = 4\r\nEVENT = 16\r\nSTACK = 801FFF00\r\n" % boot_name).encode("ascii"))
    write(os.path.join(disc, boot_name), boot)
    for name, region, seed in (("LICENSEJ.DAT", "JAPAN", 11), ("LICENSEA.DAT", "NORTH AMERICA", 12),
                               ("LICENSEE.DAT", "EUROPE", 13)):
        write(os.path.join(root, "LICENSE", name), system_area(region, seed))


def tone(frames, left_hz, right_hz):
    """Little-endian 16-bit stereo samples of two sine tones, faded in and out over 10 ms so the
    track starts and ends in silence."""
    count = frames * AUDIO_FRAME_SAMPLES
    fade = AUDIO_RATE // 100
    samples = []
    for n in range(count):
        level = 12000 * min(1.0, n / fade, (count - 1 - n) / fade)
        t = n / AUDIO_RATE
        samples.append(int(level * math.sin(2 * math.pi * left_hz * t)))
        samples.append(int(level * math.sin(2 * math.pi * right_hz * t)))
    return struct.pack("<%dh" % len(samples), *samples)


def wav(pcm):
    """A RIFF WAVE file of PCM: 2 channels, 44,100 Hz, 16 bits."""
    block = 2 * 2
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(pcm), b"WAVE", b"fmt ", 16, 1, 2,
                         AUDIO_RATE, AUDIO_RATE * block, block, 16, b"data", len(pcm))
    return header + pcm


def make_audio(root):
    """The WAV files under audio\\ and tracks.cti, a Track AUDIO block for each."""
    lines = ["; The sample disc's audio tracks, after the data track: made by make_sample.py"]
    for name, frames, left_hz, right_hz in AUDIO_TRACKS:
        write(os.path.join(root, "audio", name), wav(tone(frames, left_hz, right_hz)))
        lines += ["Track AUDIO", "\tPregap %d" % AUDIO_PREGAP, "\tSource .\\audio\\%s" % name, "EndTrack"]
    with open(os.path.join(root, "tracks.cti"), "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def listing_order(name):
    """Where Vellisk's folder listing puts a name: ordinal order of the upper-cased bytes, the order
    Windows gives on NTFS and the posix build gives alike."""
    return name.encode("latin-1").upper()


def walk(folder, relative):
    """The folder as the control-file walk sees it: in listing order, every subdirectory (names
    with a leading dot left out) with its subtree first, then the files.
    Yields ("dir", relative path, entry count) and ("file", relative path)."""
    names = sorted(os.listdir(folder), key=listing_order)
    directories = [n for n in names if os.path.isdir(os.path.join(folder, n)) and not n.startswith(".")]
    files = [n for n in names if not os.path.isdir(os.path.join(folder, n))]
    yield ("dir", relative, len(directories) + len(files))
    for name in directories:
        yield from walk(os.path.join(folder, name), relative + "\\" + name)
    for name in files:
        yield ("file", relative + "\\" + name)


def make_file_list(root, boot_name, offset, entries):
    lines = [
        "; Vellisk sample game: the file list of its disc, in the order of the volume",
        "HOL " + boot_name.replace("_", "").replace(".", ""),
        "TABLE 0x%X %d" % (offset, entries),
        "; the game's other tables: one in the index file, one more in the boot file",
        "TABLEAT .\\disc\\%s %d END=FFFFFFFF 12 LE32@0 BYTES@4" % (INDEX_FILE, len(INDEX_MAGIC)),
    ] + ["NAMES .\\disc\\" + name for name in INDEX_NAMES] + [
        "TABLEAT .\\disc\\%s 0x%X %d 8 BCD150@0 SECTORS@4" % (boot_name, SECTOR_TABLE_OFFSET, len(SECTOR_TABLE_NAMES)),
    ] + ["NAMES .\\disc\\" + name for name in SECTOR_TABLE_NAMES] + [
        "AREA 00:02:00",
        "; the first directory sector: 16 system-area sectors, two descriptors, four path tables",
        "SADR 22",
    ]
    items = list(walk(os.path.join(root, "disc"), ".\\disc"))
    for item in items:
        if item[0] == "dir":
            # A directory of n entries takes (n + 2) records of 64 bytes.
            lines.append("DIR %d ; %s" % (item[2] + 2, item[1]))
    for item in items:
        if item[0] == "file" and item[1].count("\\") > 2:  # the files of the subfolders
            lines.append("FILE %s" % item[1])
    lines.append("EXE .\\disc\\%s" % boot_name)
    lines.append("CNF .\\disc\\SYSTEM.CNF")
    with open(os.path.join(root, "filelist.txt"), "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def main():
    if len(sys.argv) not in (3, 5):
        sys.stderr.write("usage: make_sample.py FOLDER BOOT_FILE [TABLE_OFFSET TABLE_ENTRIES]\n")
        return 1
    root, boot_path = sys.argv[1], sys.argv[2]
    try:
        offset, entries = (int(sys.argv[3], 0), int(sys.argv[4], 0)) if len(sys.argv) == 5 else (TABLE_OFFSET, TABLE_ENTRIES)
        boot = boot_file(boot_path, offset, entries)
    except (OSError, ValueError) as error:
        sys.stderr.write("make_sample.py: %s\n" % error)
        return 1
    boot_name = os.path.basename(boot_path)
    make_tree(root, boot_name, boot)
    make_file_list(root, boot_name, offset, entries)
    make_audio(root)
    return 0


if __name__ == "__main__":
    sys.exit(main())
