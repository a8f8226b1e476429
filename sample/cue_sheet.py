"""The tracks of a cue sheet as a drive lays them on the disc: where each track's INDEX 01 and
INDEX 00 lie in disc sectors (sector 0 is address 00:02:00, the first of the data track), which
file holds its bytes, and where the lead-out starts.
A cue sheet may name one file for all tracks or one file per track; each file holds raw sectors of
2352 bytes, its tracks' INDEX times counted from the file's start. PREGAP and POSTGAP add sectors
that no file holds."""
import os
import re

RAW_SECTOR = 2352
LEAD_IN = 150  # address 00:02:00 is sector 0

TIME = re.compile(r"^(\d\d):(\d\d):(\d\d)$")


class CueError(ValueError):
    pass


class Track:
    def __init__(self, number, mode, path, line):
        self.number, self.mode, self.path, self.line = number, mode, path, line
        self.indexes = {}  # index number -> disc sector
        self.file_sector = {}  # index number -> sector within the track's file
        self.pregap = self.postgap = 0  # sectors that no file holds

    @property
    def start(self):
        return self.indexes[1]

    @property
    def audio(self):
        return self.mode == "AUDIO"

    def file_offset(self, sector):
        """Where the disc sector `sector` of this track lies in its file, in bytes."""
        return (self.file_sector[1] + sector - self.start) * RAW_SECTOR


def sectors_of(text, where):
    match = TIME.match(text)
    if not match or int(match.group(2)) > 59 or int(match.group(3)) > 74:
        raise CueError("%s: %r is no time mm:ss:ff" % (where, text))
    minutes, seconds, frames = (int(g) for g in match.groups())
    return (minutes * 60 + seconds) * 75 + frames


def read_cue(path):
    """The tracks of the cue sheet at `path` and the lead-out's disc sector. CueError names the
    cue's file and line of what cannot be laid out."""
    folder = os.path.dirname(path)
    try:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
    except OSError as error:
        raise CueError("%s: %s" % (path, error.strerror))
    tracks, files = [], []  # files: [path, size in sectors, disc sector of its first]
    gaps = 0  # sectors added by PREGAP and POSTGAP so far
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (path, number)
        words = line.split()
        if not words or words[0] in ("REM", "CATALOG", "TITLE", "PERFORMER", "FLAGS", "ISRC", "SONGWRITER"):
            continue
        command = words[0]
        if command == "FILE":
            match = re.match(r'^\s*FILE\s+"([^"]+)"\s+BINARY\s*$', line)
            if not match:
                raise CueError('%s: a FILE line reads FILE "name" BINARY' % where)
            name = match.group(1).replace("\\", "/")
            if name.startswith("/") or ":" in name or ".." in name.split("/"):
                raise CueError("%s: %s lies outside the cue sheet's folder" % (where, match.group(1)))
            file_path = os.path.join(folder, *name.split("/"))
            try:
                size = os.path.getsize(file_path)
            except OSError:
                raise CueError("%s: %s is missing" % (where, match.group(1)))
            if size % RAW_SECTOR:
                raise CueError("%s: %s is %d bytes, not whole sectors of %d" % (where, match.group(1), size, RAW_SECTOR))
            start = files[-1][2] + files[-1][1] if files else 0
            files.append([file_path, size // RAW_SECTOR, start + gaps])
            gaps = 0
        elif command == "TRACK":
            if not files:
                raise CueError("%s: a track before any FILE line" % where)
            if len(words) != 3 or not words[1].isdigit():
                raise CueError("%s: a TRACK line reads TRACK nn MODE" % where)
            tracks.append(Track(int(words[1]), words[2], files[-1][0], number))
        elif command in ("INDEX", "PREGAP", "POSTGAP"):
            if not tracks:
                raise CueError("%s: %s before any TRACK line" % (where, command))
            track = tracks[-1]
            if command == "INDEX":
                if len(words) != 3 or not words[1].isdigit():
                    raise CueError("%s: an INDEX line reads INDEX nn mm:ss:ff" % where)
                index, in_file = int(words[1]), sectors_of(words[2], where)
                if track.indexes and in_file < max(track.file_sector.values()):
                    raise CueError("%s: INDEX %02d lies before the track's earlier index" % (where, index))
                track.file_sector[index] = in_file
                track.indexes[index] = files[-1][2] + gaps + in_file
            else:
                length = sectors_of(words[1], where) if len(words) == 2 else None
                if length is None:
                    raise CueError("%s: %s reads %s mm:ss:ff" % (where, command, command))
                setattr(track, command.lower(), length)
                gaps += length
        else:
            raise CueError("%s: %s is no command of a cue sheet" % (where, command))
    if not tracks:
        raise CueError("%s: no track" % path)
    for track in tracks:
        if 1 not in track.indexes:
            raise CueError("%s:%d: track %02d has no INDEX 01" % (path, track.line, track.number))
    numbers = [track.number for track in tracks]
    if numbers != list(range(numbers[0], numbers[0] + len(numbers))):
        raise CueError("%s: the tracks are not numbered one after another (%s)" % (path, numbers))
    lead_out = files[-1][2] + files[-1][1] + gaps
    return tracks, lead_out


def frames_at(track, sector, count):
    """`count` raw sectors of the track from disc sector `sector`, as its file holds them; fewer
    bytes where the file ends first."""
    with open(track.path, "rb") as f:
        f.seek(track.file_offset(sector))
        return f.read(count * RAW_SECTOR)
