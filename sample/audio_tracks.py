"""The audio tracks that a folder's tracks.cti names for the disc description: each Track AUDIO
block's pregap and source, and a source's samples (a RIFF WAVE file of 16-bit stereo PCM at
44,100 Hz, or raw samples), padded with silence to whole frames of 2352 bytes as the disc holds
them."""
import os
import re
import struct

FRAME = 2352


# The lines of a Track AUDIO block, as buildcd reads them: those of a count, those of a path (the
# rest of the line, or one text in double quotes) once each, and any number of Record lines (the
# DA records that point at the track).
COUNT_LINES = ("Pregap", "PostGap")
PATH_LINES = ("PregapSource", "Source")


def block_line(raw):
    """(keyword, argument) of a line of a description without its comment; None when blank."""
    match = re.match(r'[ \t]*([^ \t;"]+)[ \t]*(.*)', raw)
    if not match:
        return None
    keyword, rest = match.groups()
    if rest.startswith('"'):
        return keyword, rest[1:].split('"', 1)[0]
    return keyword, rest.split(";", 1)[0].strip(" \t")


def track_blocks(path):
    """[(pregap sectors, source as written, line of the block)] of every Track AUDIO block of a
    description. ValueError names the file and line of anything else."""
    tracks, current = [], None
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    for number, raw in enumerate(text.splitlines(), 1):
        line = block_line(raw)
        if not line:
            continue
        keyword, argument = line
        if line == ("Track", "AUDIO") and current is None:
            current = {"line": number}
        elif current is not None and keyword in COUNT_LINES + PATH_LINES and keyword not in current and (
                argument.isdigit() if keyword in COUNT_LINES else argument):
            current[keyword] = argument
        elif current is not None and keyword == "Record" and argument:
            pass
        elif current is not None and line == ("EndTrack", "") and "Source" in current:
            tracks.append((int(current.get("Pregap", "0")), current["Source"], current["line"]))
            current = None
        else:
            raise ValueError("%s:%d: not a line of a Track AUDIO block: %s" % (path, number, raw.strip()))
    if current is not None:
        raise ValueError("%s:%d: the Track AUDIO block has no EndTrack" % (path, current["line"]))
    return tracks


def source_path(folder, source):
    """A block's source (a path of the description, backslashes, from the folder) on this system."""
    return os.path.join(folder, *[part for part in source.split("\\") if part not in ("", ".")])


def frames_of(path):
    """The samples of a source as whole frames: a WAV file's data chunk, or a raw file as it is."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] == b"RIFF" and data[8:12] == b"WAVE":
        data = wav_samples(path, data)
    return data + bytes(-len(data) % FRAME)


def wav_samples(path, data):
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
