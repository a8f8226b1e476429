#!/usr/bin/env python3
"""Compares what the sample game reported at boot with the file list and the disc tree of the
folder where the disc was built, and the table of contents it read with the disc's cue sheet
(toc_check.py); prints the game's report and the verdict.
Usage: boot_report.py FOLDER TTY_FILE ELAPSED_MS OUTCOME
OUTCOME is how the wait ended: "end" (the end marker came), "ended" (the emulator stopped first),
"quiet S" (the game printed nothing for S seconds) or "bound S" (the whole boot took S seconds).
Exit status 0 when every entry and track is good, 1 otherwise (a wrong entry or track, or no boot)."""
import os
import re
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from describe_build import (LENGTH_UNITS, described_tables, expected_entries, is_table_stream, list_words,  # noqa: E402
                            native, placements, read, table_place)
from toc_check import toc_faults  # noqa: E402

STREAM_SECTOR, SUBMODE_FORM2 = 2336, 0x20
PREFIX = " * "  # the emulator's mark of a BIOS TTY line
ENTRY = re.compile(r"VELLISK ENTRY (\d+) sector (\d+) length (\d+) check ([0-9A-F]{2}) expected ([0-9A-F]{2}) "
                   r"crc ([0-9A-F]{8})(?: stream (\d+) form2 (\d+))? (OK|BAD (.*))$")
SUMMARY = re.compile(r"VELLISK SUMMARY read (\d+) good (\d+) bad (\d+)$")
BOOT = re.compile(r"VELLISK BOOT table at ([0-9A-F]{8}) entries (\d+)$")
# The game's other tables: the index file's, found through an entry of the main table, and the
# executable's second; then one line per entry read through them.
OTHER_TABLE = re.compile(r"VELLISK TABLE (\d+) (?:in entry (\d+) at byte (\d+)|at ([0-9A-F]{8})) entries (\d+)$")
OTHER_TABLE_BAD = re.compile(r"VELLISK TABLE (\d+) BAD (.*)$")
ITEM = re.compile(r"VELLISK ITEM (\d+) (\d+) sector (\d+) length (\d+) crc ([0-9A-F]{8}) (OK|BAD (.*))$")
LOAD_ADDRESS, HEADER_BYTES = 0x80010000, 2048  # the BIOS loads file offset X at LOAD_ADDRESS + X - 2048


def game_lines(tty):
    return [line[len(PREFIX):] for line in tty.splitlines() if line.startswith(PREFIX + "VELLISK ")]


def stream_sums(data):
    """What the game computes over a stream read in whole sectors: the sub-header and the user
    data of each sector's form; and how many sectors are Form 2."""
    crc, form2 = 0, 0
    for at in range(0, len(data), STREAM_SECTOR):
        sector = data[at:at + STREAM_SECTOR]
        is_form2 = len(sector) > 2 and sector[2] & SUBMODE_FORM2
        form2 += bool(is_form2)
        crc = zlib.crc32(sector[:8 + (2324 if is_form2 else 2048)], crc)
    return crc, form2


def why_unfinished(outcome, lines):
    """Which limit of the wait the game reached, in the user's words."""
    kind, _, seconds = outcome.partition(" ")
    last = ("after its last line (%s)" % lines[-1]) if lines else "since the emulator started"
    if kind == "quiet":
        return "no end marker: the game printed nothing for %s s %s" % (seconds, last)
    if kind == "bound":
        return "no end marker within the bound of %s s, though the game kept printing (%d lines)" % (seconds, len(lines))
    return "the emulator ended before the end marker"


def faults_of(reported, path, length, sector, check, data):
    """Every way the reported entry differs from the file list and the file."""
    faults = []
    if int(reported["sector"]) != sector:
        faults.append("the table gives sector %s, the file list sector %d" % (reported["sector"], sector))
    if int(reported["length"]) != length:
        faults.append("the table gives %s bytes, the file has %d" % (reported["length"], length))
    table_check, disc_check = int(reported["expected"], 16), int(reported["check"], 16)
    if table_check != check:
        faults.append("check byte: the table has %02X, the file gives %02X" % (table_check, check))
    if disc_check != check:
        faults.append("check byte: the disc gives %02X, the file %02X" % (disc_check, check))
    if is_table_stream(path):
        crc, form2 = stream_sums(data)
        if reported["stream"] is None:
            faults.append("not read as a stream")
        elif int(reported["form2"]) != form2:
            faults.append("stream recorded with %s Form 2 sectors of %s, the file has %d (Form 1 in place of Form 2)"
                          % (reported["form2"], reported["stream"], form2))
    else:
        crc = zlib.crc32(data)
    if reported["fault"]:
        faults.append("the game found: " + reported["fault"])
    if int(reported["crc"], 16) != crc:
        faults.append("content: CRC %s on the disc, %08X in the file" % (reported["crc"], crc))
    return faults


def table_faults(folder, lines):
    """Whether the game's table lies where the file list's TABLE line says, with room for it."""
    place = table_place(folder)
    boot = next((BOOT.match(line) for line in lines if BOOT.match(line)), None)
    if not place:
        return [(0, "filelist.txt", ["it has no TABLE and EXE line: where the game's table lies is not known"])]
    if not boot:
        return [(0, "the game", ["it did not say where its table lies"])]
    offset, count, _ = place
    address, entries = int(boot.group(1), 16), int(boot.group(2))
    if address != LOAD_ADDRESS + offset - HEADER_BYTES or count > entries:
        return [(0, "TABLE line", ["the file list puts %d entries at byte 0x%X, the game reads %d at %08X (byte 0x%X)"
                                   % (count, offset, entries, address, address - LOAD_ADDRESS + HEADER_BYTES)])]
    return []


def item_faults(table, reported, folder, path, sector):
    """Every way an entry read through a described table differs from the file list and the file."""
    data = read(native(folder, path))
    unit = LENGTH_UNITS.get(table["length"], 0)
    faults = []
    if int(reported["sector"]) != sector:
        faults.append("the table gives sector %s, the file list sector %d" % (reported["sector"], sector))
    if unit:
        length = (len(data) + unit - 1) // unit
        if int(reported["length"]) != length:
            faults.append("the table gives a length of %s (%s), the file's is %d" % (reported["length"], table["length"], length))
        # A length in sectors reads the file's last sector whole: zeros after its bytes.
        padded = data + bytes(length * unit - len(data)) if unit > 1 else data
    else:
        padded = data
    if reported["fault"]:
        faults.append("the game found: " + reported["fault"])
    if int(reported["crc"], 16) != zlib.crc32(padded):
        faults.append("content: CRC %s on the disc, %08X in the file" % (reported["crc"], zlib.crc32(padded)))
    return faults


def other_table_faults(folder, lines, expected):
    """The entries the game read through its other tables compared with the file list's TABLEAT
    lines, the places of its files and the files of the tree; a table the game reads that no
    TABLEAT line describes is a fault. Returns the faults and how many entries were compared."""
    tables, placed = described_tables(folder), placements(folder)
    boot = next((words[0] for keyword, words in list_words(folder) if keyword == "EXE" and words), None)
    items = {}
    for line in lines:
        match = ITEM.match(line)
        if match:
            items[(int(match.group(1)), int(match.group(2)))] = dict(
                zip(("sector", "length", "crc", "verdict", "fault"), match.groups()[2:]))
    bad, compared = [], 0
    for line in lines:
        failed = OTHER_TABLE_BAD.match(line)
        if failed:
            bad.append(("table %s" % failed.group(1), ["the game found: " + failed.group(2)]))
            continue
        match = OTHER_TABLE.match(line)
        if not match:
            continue
        number, entry, byte, address, count = match.groups()
        if entry:
            slot = int(entry)
            path = expected[slot - 1][0] if 0 < slot <= len(expected) else None
            offset = int(byte)
            where = "in %s (entry %s of the main table) at byte %d" % (path or "no file of the list", entry, offset)
        else:
            path, offset = boot, int(address, 16) - LOAD_ADDRESS + HEADER_BYTES
            where = "in %s at byte 0x%X" % (boot or "the boot file", offset)
        table = next((t for t in tables if path and t["file"] == path and t["offset"] == offset), None)
        if not table:
            bad.append(("table %s (%s)" % (number, where),
                        ["the game reads a table there, and the file list has no TABLEAT line that describes it"]))
            continue
        names = table["names"]
        if int(count) != len(names):
            bad.append(("table %s (%s, TABLEAT line %d)" % (number, where, table["line"]),
                        ["the game reads %s entries, the file list names %d" % (count, len(names))]))
        for index, name in enumerate(names, 1):
            reported = items.get((int(number), index))
            label = "table %s entry %d (%s)" % (number, index, name or "NAMES -")
            if name is None:
                continue
            compared += 1
            if name not in placed:
                bad.append((label, ["the file list does not place the file it names"]))
            elif not reported:
                bad.append((label, ["not reported: the game read no such entry"]))
            else:
                faults = item_faults(table, reported, folder, name, placed[name])
                if faults:
                    bad.append((label, faults))
    return bad, compared, len(items)


def main():
    folder, tty_file, elapsed_ms, outcome = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    lines = game_lines(read(tty_file).decode("latin-1"))
    print("== the game's report (boot of %s/disc.cue, %.1f s)" % (folder, elapsed_ms / 1000))
    for line in lines:
        print("  " + line)
    if "VELLISK END" not in lines:
        booted = any(line.startswith("VELLISK BOOT") for line in lines)
        print("bootcheck: " + ("did not boot to the end: " if booted else "did not boot: ") + why_unfinished(outcome, lines))
        return 1

    names = ("entry", "sector", "length", "check", "expected", "crc", "stream", "form2", "verdict", "fault")
    reported = {}
    for line in lines:
        match = ENTRY.match(line)
        if match:
            fields = dict(zip(names, match.groups()))
            reported[int(fields["entry"])] = fields

    bad = table_faults(folder, lines)
    expected = expected_entries(folder)
    for number, (path, length, sector, check) in enumerate(expected, 1):
        if path is None:
            # An ENTRY line: its values stand in the table, whatever the game reads there.
            got = reported.get(number)
            if length and (not got or (int(got["length"]), int(got["sector"]), int(got["expected"], 16)) != (length, sector, check)):
                bad.append((number, "ENTRY line", ["the table does not hold the values %d, %d, %02X" % (length, sector, check)]))
            continue
        if length is None:
            bad.append((number, path, ["the file list names it, but the tree has no such file"]))
            continue
        if not length:
            if number in reported:
                bad.append((number, path, ["the file is empty, the table gives %s bytes" % reported[number]["length"]]))
            continue
        if number not in reported:
            bad.append((number, path, ["not reported: the table holds no length for it"]))
            continue
        faults = faults_of(reported[number], path, length, sector, check, read(native(folder, path)))
        if faults:
            bad.append((number, path, faults))
    extra = sorted(set(reported) - set(range(1, len(expected) + 1)))
    if extra:
        bad.append((extra[0], "no FILE line", ["the table holds %d entries with a length beyond the file list's %d"
                                               % (len(extra), len(expected))]))

    bad = [("entry %d (%s)" % (number, path), faults) for number, path, faults in bad]
    table_bad, compared, items = other_table_faults(folder, lines, expected)
    bad += table_bad
    summary = next((SUMMARY.match(line) for line in lines if SUMMARY.match(line)), None)
    if not summary or int(summary.group(1)) != len(reported) + items:
        bad.append(("summary", ["the summary does not count the entries reported"]))
    track_faults, tracks = toc_faults(folder, lines)
    bad += track_faults
    for what, faults in bad:
        for fault in faults:
            print("bootcheck: BAD %s: %s" % (what, fault))
    if bad:
        what, faults = bad[0]
        print("bootcheck: FAILED: %s: %s" % (what, faults[0]))
        return 1
    print("bootcheck: " + tracks)
    print("bootcheck: all %d entries with a length good (sector, length, check byte, CRC), %d entries of the"
          " other tables good (sector, length, CRC), and the TOC" % (len(reported), compared))
    return 0


if __name__ == "__main__":
    sys.exit(main())
