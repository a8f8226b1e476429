#!/usr/bin/env python3
"""Tells what `make demo` did in its demo folder: the boxes, the file table written into the
boot file (decoded, and checked against the file list and the files), disc.ctl, disc.bat, and what
the script left; with a disc image, where its volume put every file of the table.
Usage: describe_build.py FOLDER COMMAND_LINE [MISSING_TOOL...]"""
import os
import re
import struct
import sys

# The files whose table entries carry 0xFF, the mark of a stream, whatever disc.ctl writes them as
# (it writes only XA, STR and XAS as XASource); the sample game reads an entry so marked sector by
# sector.
TABLE_STREAM_EXTENSIONS = {"XA", "XAS", "STR", "BSS", "ITP", "VBS", "EMS"}
RAW_SECTOR, SYNC = 2352, b"\x00" + b"\xff" * 10 + b"\x00"
IMAGE_MAGIC = b"VLSKCDXA"  # buildcd's disc.img; its header gives where sector 0 begins


def is_table_stream(path):
    """Whether the table marks the file of a list path as a stream: its name's part after the
    last dot, compared byte for byte; a name without a dot is none."""
    name = path.rsplit("\\", 1)[-1]
    return "." in name and name.rsplit(".", 1)[-1] in TABLE_STREAM_EXTENSIONS


def native(folder, path):
    """A path of the file list (.\\disc\\...) under the folder."""
    return os.path.join(folder, *[p for p in path.split("\\") if p not in ("", ".")])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def lines_of(path):
    return read(path).decode("latin-1").split("\r\n")


def list_words(folder):
    """The keyword and the words after it of every line of the folder's file list."""
    for line in lines_of(os.path.join(folder, "filelist.txt")):
        words = line.split(";")[0].split()
        if words:
            yield words[0], words[1:]


def table_place(folder):
    """Where the file list says the table lies: (byte offset, entries, the boot file's path) from
    its TABLE and EXE lines; None when it has no TABLE line."""
    place, boot = None, None
    for keyword, words in list_words(folder):
        if keyword == "TABLE" and len(words) >= 2:
            place = (int(words[0], 0), int(words[1], 0))
        elif keyword == "EXE" and words:
            boot = words[0]
    return place + (boot,) if place and boot else None


def expected_entries(folder):
    """The file list worked out by hand, slot by slot: each FILE line's length, start sector and
    check byte, and the values an ENTRY line keeps (its path is None). An ENTRY line with a fourth
    word follows the file of that path: its sector is where the list's DIR line of the path places
    it, wherever that line stands (the table step moves the slot with its file)."""
    running, entries, reserved, following = 0, [], {}, {}
    for keyword, words in list_words(folder):
        if keyword == "ENTRY" and len(words) >= 3:
            if len(words) >= 4:
                following[len(entries)] = words[3]
            entries.append((None, int(words[0], 0), int(words[1], 0), int(words[2], 0)))
        if len(words) < 1:
            continue
        argument = words[0]
        if keyword == "SADR":
            running = int(argument)
        elif keyword == "DIR":
            if len(words) >= 2:
                reserved[words[1]] = running
            running += (int(argument) * 64 + 2047) // 2048
        elif keyword == "FILE":
            path = native(folder, argument)
            if not os.path.isfile(path):
                # The table writer gives such a line an entry of length 0 and no sector; the
                # length None tells the reader that the tree has no such file.
                entries.append((argument, None, 0, 0))
                continue
            data = read(path)
            check = 0
            for at in range(0, len(data), 512):
                check ^= data[at]
            if is_table_stream(argument):
                check = 0xFF
            elif not data:
                check = 0
            entries.append((argument, len(data), running if data else 0, check))
            running += (len(data) + 2047) // 2048
    for slot, path in following.items():
        if path in reserved:
            _, length, _, check = entries[slot]
            entries[slot] = (None, length, reserved[path] & 0xFFFFFF, check)
    return entries


def placements(folder):
    """Where the file list places each file it names: list path -> start sector, by its FILE and
    LAY lines and its DIR lines that name a path; an empty file's FILE line places it at 0."""
    running, placed = 0, {}
    for keyword, words in list_words(folder):
        if not words:
            continue
        if keyword == "SADR":
            running = int(words[0])
        elif keyword == "DIR":
            if len(words) >= 2:
                placed[words[1]] = running
            running += (int(words[0]) * 64 + 2047) // 2048
        elif keyword in ("FILE", "LAY"):
            path = native(folder, words[0])
            size = os.path.getsize(path) if os.path.isfile(path) else 0
            placed[words[0]] = running if size or keyword == "LAY" else 0
            running += (size + 2047) // 2048
    return placed


LENGTH_UNITS = {"BYTES": 1, "SECTORS": 2048, "STREAM": 2336}


def described_tables(folder):
    """The tables of TABLEAT lines: each a dict of its line number, file, offset, stride, the
    start's and the length's form (None without one), and the files its entries name (None for
    an entry kept as it stands), by its NAMES lines or else the FILE lines after it."""
    tables, by_path = [], False
    for number, line in enumerate(lines_of(os.path.join(folder, "filelist.txt")), 1):
        words = line.split(";")[0].split()
        if not words:
            continue
        keyword, words = words[0], words[1:]
        if keyword == "TABLEAT" and len(words) >= 5:
            fields = dict(field.split("@", 1) for field in words[4:] if "@" in field)
            forms = {form: int(at, 0) for form, at in fields.items()}
            tables.append({"line": number, "file": words[0], "offset": int(words[1], 0), "stride": int(words[3], 0),
                           "fields": forms,
                           "start": next((f for f in forms if f in ("LE32", "LE24", "BE32", "BCD", "MSF", "BCD150", "MSF150")), None),
                           "length": next((f for f in forms if f in LENGTH_UNITS), None), "names": []})
            by_path = False
        elif keyword == "NAMES" and tables and words:
            if not by_path:
                tables[-1]["names"] = []
            by_path = True
            tables[-1]["names"].append(None if words[0] == "-" else words[0])
        elif keyword == "FILE" and tables and words and not by_path:
            tables[-1]["names"].append(words[0])
    return tables


def _from_bcd(value):
    return (value >> 4) * 10 + (value & 15)


def start_of(form, entry):
    """The sector that a start field of the form gives, from the field's bytes."""
    if form == "LE32":
        return struct.unpack_from("<I", entry)[0]
    if form == "LE24":
        return entry[0] | entry[1] << 8 | entry[2] << 16
    if form == "BE32":
        return struct.unpack_from(">I", entry)[0]
    digits = [_from_bcd(b) for b in entry[:3]] if form.startswith("BCD") else list(entry[:3])
    return (digits[0] * 60 + digits[1]) * 75 + digits[2] - (150 if form.endswith("150") else 0)


def describe_other_tables(folder):
    """Each TABLEAT table as the tree's file holds it, entry by entry against the file list."""
    placed = placements(folder)
    for table in described_tables(folder):
        path = native(folder, table["file"])
        data = read(path) if os.path.isfile(path) else b""
        fields = table["fields"]
        print("Table of TABLEAT line %d in %s at byte 0x%X (%d bytes an entry, %s):" % (
            table["line"], table["file"], table["offset"], table["stride"], " ".join("%s@%d" % f for f in fields.items())))
        wrong = 0
        for index, name in enumerate(table["names"]):
            at = table["offset"] + index * table["stride"]
            entry = data[at:at + table["stride"]]
            if len(entry) < table["stride"]:
                print("  %2d  %s: beyond the end of the file" % (index + 1, name))
                wrong += 1
                continue
            if name is None:
                print("  %2d  (NAMES -: kept as it stands)" % (index + 1))
                continue
            sector = start_of(table["start"], entry[fields[table["start"]]:])
            line = "  %2d  %-32s sector %6d" % (index + 1, name, sector)
            want = placed.get(name)
            unit = LENGTH_UNITS.get(table["length"])
            ok = want == sector
            if unit:
                length = struct.unpack_from("<I", entry, fields[table["length"]])[0]
                file = native(folder, name)
                size = os.path.getsize(file) if os.path.isfile(file) else 0
                line += "  length %7d" % length
                ok = ok and length == (size + unit - 1) // unit
                if not ok:
                    line += "  <- expected sector %s, length %d" % (want, (size + unit - 1) // unit)
            elif not ok:
                line += "  <- expected sector %s" % want
            wrong += not ok
            print(line)
        print("  %s" % ("every entry matches the file list and the files" if not wrong else "%d entries differ" % wrong))


def decode_table(folder, offset, count, boot):
    data = read(native(folder, boot))
    table = data[offset:offset + count * 8]
    return [(struct.unpack_from("<I", table, i * 8)[0],
             table[i * 8 + 4] | table[i * 8 + 5] << 8 | table[i * 8 + 6] << 16,
             table[i * 8 + 7]) for i in range(count)]


def describe_table(folder):
    expected = expected_entries(folder)
    place = table_place(folder)
    if not place:
        print("The file list has no TABLE and EXE line: where the table lies is not known")
        return expected
    offset, count, boot = place
    written = decode_table(folder, offset, count, boot)
    print("File table in %s at byte 0x%X (%d entries of 8 bytes):" % (boot, offset, count))
    print("   #  file                              length  sector  check")
    wrong = 0
    for i, (path, length, sector, check) in enumerate(expected[:count]):
        got = written[i]
        ok = got == (length or 0, sector, check)
        wrong += not ok
        print("  %2d  %-32s %7d  %6d     %02X  %s" % (i + 1, path or "(ENTRY line)", got[0], got[1], got[2],
                                                     "" if ok else "<- expected %d, %d, %02X" % (length or 0, sector, check)
                                                     + ("" if length is not None else " (no such file in the tree)")))
    rest = written[len(expected):]
    untouched = sum(1 for entry in rest if entry == (0, 0, 0))
    if rest:
        print("  entries %d-%d: %s" % (len(expected) + 1, count,
                                      "zero (no FILE line for them)" if untouched == len(rest) else "%d of them not zero" % (len(rest) - untouched)))
    print("  %s" % ("every entry matches the file list and the files" if not wrong else "%d entries differ" % wrong))
    return expected


class Image:
    """Form 1 user data of a raw 2352-byte image, sector by sector: disc.bin (sector 0 at byte 0)
    or buildcd's disc.img (sector 0 where its header says). None for anything else."""

    @staticmethod
    def of(data):
        if data[:8] == IMAGE_MAGIC and len(data) >= 16:
            base = struct.unpack_from("<I", data, 12)[0]
        else:
            base = 0
        return Image(data, base) if data[base:base + 12] == SYNC else None

    def __init__(self, data, base):
        self.data = data
        self.base = base

    def sector(self, n):
        at = self.base + n * RAW_SECTOR + 24
        return self.data[at:at + 2048]

    def records(self, extent, size):
        for n in range((size + 2047) // 2048):
            block, at = self.sector(extent + n), 0
            while at < 2048 and block[at]:
                length = block[at]
                yield block[at:at + length]
                at += length

    def files(self, extent, size, path):
        """Every file below a directory: path -> (sector, size)."""
        found = {}
        for record in self.records(extent, size):
            name = record[33:33 + record[32]]
            if name in (b"\x00", b"\x01"):
                continue
            start, length = struct.unpack_from("<I", record, 2)[0], struct.unpack_from("<I", record, 10)[0]
            name = name.decode("ascii").split(";")[0]
            if record[25] & 2:
                found.update(self.files(start, length, path + "\\" + name))
            else:
                found[path + "\\" + name] = (start, length)
        return found


def describe_image(folder, expected):
    image = Image.of(read(os.path.join(folder, "disc.bin")))
    if image is None:
        print("  disc.bin does not begin with a raw sector's sync bytes: not an image of 2352-byte sectors")
        return
    count = (len(image.data) - image.base) // RAW_SECTOR
    descriptor = image.sector(16)
    if descriptor[1:6] != b"CD001":
        print("  disc.bin holds %d sectors but no ISO9660 volume at sector 16" % count)
        return
    print("  disc.bin: %d sectors of %d bytes; volume \"%s\" of system \"%s\"" % (
        count, RAW_SECTOR, descriptor[40:72].decode("ascii").strip(), descriptor[8:40].decode("ascii").strip()))
    system_area = image.data[image.base + 24:image.base + 24 + 64]
    text = re.match(rb"[ -~]*", system_area).group(0).decode("ascii").strip()
    print("  system area (sector 0) begins: \"%s\"" % text)
    root = descriptor[156:190]
    files = image.files(struct.unpack_from("<I", root, 2)[0], struct.unpack_from("<I", root, 10)[0], ".\\disc")
    agree = 0
    named = [entry for entry in expected if entry[0]]  # ENTRY lines name no file of the image
    for path, length, sector, _ in named:
        where = files.get(path)
        same = where is not None and where[1] == length and (where[0] == sector or length == 0)
        agree += same
        if length is None:
            print("  %s: the file list names it, but the tree has no such file" % path)
        elif not same:
            print("  %s: image has %s, table has sector %d, %d bytes" % (path, where, sector, length))
    print("  the image's directory records agree with %d of %d table entries (sector and length)" % (agree, len(named)))


def main():
    folder, command_line, missing = sys.argv[1], sys.argv[2], sys.argv[3:]
    print()
    print("== what the build did")
    status = read(os.path.join(folder, "vellisk.status")).decode().strip()
    print("vellisk %s  ->  exit status %s" % (command_line, status))
    boxes = [line for line in read(os.path.join(folder, "vellisk.stderr")).decode("latin-1").splitlines() if line]
    print("Message boxes (on this system, lines on standard error):")
    for box in boxes:
        print("  " + box)
    if not boxes:
        print("  none")
    print()

    expected = describe_table(folder)
    print()
    describe_other_tables(folder)
    print()

    control = os.path.join(folder, "disc.ctl")
    print("disc.ctl (current directory): %s" % control)
    lines = lines_of(control)
    print("  %d lines; %s" % (len(lines) - 1, lines[2].strip().replace("\t", " ")))
    hierarchy = [line for line in lines if line.strip().split(" ")[0] in ("Directory", "File")]
    for line in hierarchy:
        print("  " + "  " * (len(line) - len(line.lstrip("\t")) - 3) + line.strip())
    print()

    script = os.path.join(folder, "disc.bat")
    print("disc.bat (program folder): %s" % script)
    written = os.path.join(folder, "disc.bat.as-written")
    if os.path.exists(written):
        for line in lines_of(written)[:-1]:
            print("  " + line)
    else:
        print("  (it ran and removed itself before this account could copy it)")
    print("  %s" % ("still there" if os.path.exists(script) else "gone: its last line deleted it"))
    print()

    print("What the script did (in %s):" % folder)
    # Standard output also holds the word splitter's trace of every text it split: the command
    # line, the file list's lines and the area times. The rest is what the tools printed.
    trace = re.compile(r"^(HOL|TABLE|AREA|SADR|DIR|FILE|ENTRY|EXE|CNF|ZNULL)\b|^-?\d+ -?\d+ -?\d+$")
    output = [line for line in read(os.path.join(folder, "vellisk.stdout")).decode("latin-1").splitlines()
              if line.strip() and line != command_line and not trace.match(line)]
    for line in output[-12:]:
        print("  tool: " + line)
    for name in ("disc.img", "QSHEET.TOC", "CDW900E.TOC", "disc.bin", "disc.cue"):
        path = os.path.join(folder, name)
        print("  %-12s %s" % (name, "present, %d bytes" % os.path.getsize(path) if os.path.exists(path) else "absent"))
    if os.path.exists(os.path.join(folder, "disc.bin")):
        describe_image(folder, expected)
    if missing:
        print("  Not available in this checkout: %s. The script ran its lines all the same; without" % ", ".join(missing))
        print("  buildcd and stripiso it cannot make disc.img and disc.bin.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
