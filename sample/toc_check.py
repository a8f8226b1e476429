"""Compares the table of contents that the sample game read through the CD-ROM controller with
the disc's cue sheet: the first and last track, each track's start and the lead-out (in whole
seconds: the controller's GetTD gives no frame), and for every track after the first the CRC of the
frames the game read there against the same frames of the cue's file (each frame without its
first 12 bytes, as the controller delivers it).
The game's lines (sample/game/toc.c):
  VELLISK TOC first F last L leadout MM:SS OK
  VELLISK TRACK N start MM:SS OK                                      the first track
  VELLISK TRACK N start MM:SS frames K at MM:SS:FF crc XXXXXXXX OK    every later one
each ending in "BAD why" in place of OK (and of what it could not read) when the controller
refused a command or delivered no frame.
Where tracks.cti beside the cue names as many audio tracks as the cue lists, the frames are also
compared with the same frames of each track's source, so a disc whose audio bytes were written
wrong (swapped bytes, a shifted start) fails though its cue sheet and file agree."""
import os
import re
import zlib

from audio_tracks import frames_of, source_path, track_blocks
from cue_sheet import LEAD_IN, CueError, frames_at, read_cue

DELIVERED_FROM = 12  # the controller delivers a frame without its first 12 bytes
TOC = re.compile(r"VELLISK TOC (?:first (\d+) last (\d+)(?: leadout (\d\d):(\d\d))? )?(?:OK|BAD (.*))$")
TRACK = re.compile(r"VELLISK TRACK (\d+)(?: start (\d\d):(\d\d))?(?: frames (\d+) at (\d\d):(\d\d):(\d\d))?"
                   r"(?: crc ([0-9A-F]{8}))? (?:OK|BAD (.*))$")


def seconds_text(sector):
    """A disc sector as the controller's GetTD gives its address: minutes and seconds."""
    address = sector + LEAD_IN
    return "%02d:%02d" % (address // 4500, address // 75 % 60)


def frames_crc(tracks, sector, count):
    """The CRC of `count` frames from disc sector `sector` as the controller delivers them, read
    from the file of the cue's track that holds them; None where the file ends first."""
    holder = [t for t in tracks if min(t.indexes.values()) <= sector]
    if not holder:
        return None
    data = frames_at(holder[-1], sector, count)
    return delivered(data) if len(data) == count * 2352 else None


def delivered(data):
    """The CRC of whole frames as the controller delivers them."""
    crc = 0
    for at in range(0, len(data), 2352):
        crc = zlib.crc32(data[at + DELIVERED_FROM:at + 2352], crc)
    return crc


def audio_sources(folder, tracks):
    """{track number: (source, line of tracks.cti, its frames)} for the cue's audio tracks, taken
    in order from FOLDER/tracks.cti; and why none are when they are not. ValueError for a
    tracks.cti that cannot be read."""
    path = os.path.join(folder, "tracks.cti")
    if not os.path.exists(path):
        return {}, "no tracks.cti beside it"
    blocks = track_blocks(path)
    audio = [track for track in tracks if track.audio]
    if len(blocks) != len(audio):
        return {}, "tracks.cti names %d audio track(s), disc.cue lists %d" % (len(blocks), len(audio))
    sources = {}
    for track, (_, source, line) in zip(audio, blocks):
        try:
            sources[track.number] = (source, line, frames_of(source_path(folder, source)))
        except OSError as error:
            raise ValueError("tracks.cti:%d: %s: %s" % (line, source, error.strerror))
    return sources, ""


def toc_faults(folder, lines):
    """[(what, [fault, ...])] for every way the game's TOC differs from FOLDER/disc.cue, and an
    account of what agreed."""
    cue = os.path.join(folder, "disc.cue")
    try:
        tracks, lead_out = read_cue(cue)
    except CueError as error:
        return [("disc.cue", ["the cue sheet cannot be laid out: %s" % error])], ""
    try:
        sources, unsourced = audio_sources(folder, tracks)
    except ValueError as error:
        return [("tracks.cti", ["the audio sources cannot be read: %s" % error])], ""
    toc = next((TOC.match(line) for line in lines if TOC.match(line)), None)
    if not toc:
        return [("the TOC", ["the game did not report the disc's tracks (no VELLISK TOC line)"])], ""
    bad = []
    first, last = tracks[0].number, tracks[-1].number
    if toc.group(5) and not toc.group(1):
        return [("the TOC", ["the game found: " + toc.group(5)])], ""
    if (int(toc.group(1)), int(toc.group(2))) != (first, last):
        bad.append(("the TOC", ["the controller gives tracks %s to %s, disc.cue lists %d to %d"
                                % (toc.group(1), toc.group(2), first, last)]))
    if toc.group(5):
        bad.append(("the TOC", ["the game found: " + toc.group(5)]))
    elif "%s:%s" % (toc.group(3), toc.group(4)) != seconds_text(lead_out):
        bad.append(("the lead-out", ["the controller gives it at %s:%s, disc.cue's files end at %s"
                                     % (toc.group(3), toc.group(4), seconds_text(lead_out))]))
    reported = {}
    for line in lines:
        match = TRACK.match(line)
        if match:
            reported[int(match.group(1))] = match
    compared = from_sources = 0
    for track in tracks:
        what = "track %d (disc.cue line %d)" % (track.number, track.line)
        got = reported.pop(track.number, None)
        if not got:
            bad.append((what, ["the game did not report it"]))
            continue
        faults = []
        if got.group(2) is None or "%s:%s" % got.group(2, 3) != seconds_text(track.start):
            faults.append("the controller gives its start as %s, disc.cue's INDEX 01 lies in %s"
                          % ("%s:%s" % got.group(2, 3) if got.group(2) else "nothing", seconds_text(track.start)))
        if got.group(9):
            faults.append("the game found: " + got.group(9))
        if got.group(4) and not got.group(9):
            at = (int(got.group(5)) * 60 + int(got.group(6))) * 75 + int(got.group(7)) - LEAD_IN
            crc = frames_crc(tracks, at, int(got.group(4)))
            if crc is None:
                faults.append("disc.cue places the %s frames at %s:%s:%s past the end of its file"
                              % got.group(4, 5, 6, 7))
            elif crc != int(got.group(8), 16):
                faults.append("content: CRC %s of %s frames at %s:%s:%s on the disc, %08X in disc.cue's file"
                              % (got.group(8, 4, 5, 6, 7) + (crc,)))
            else:
                compared += 1
                faults += source_faults(sources.get(track.number), track, at, got)
                from_sources += track.number in sources and not faults
        if faults:
            bad.append((what, faults))
    for number in sorted(reported):
        bad.append(("track %d" % number, ["the controller gives a track that disc.cue does not list"]))
    audio = sum(track.audio for track in tracks)
    account = ("the TOC agrees with disc.cue: tracks %d to %d (%d audio), each start and the lead-out to the"
               " second, the CRC of the frames read of %d track(s), %d of them also with tracks.cti's sources%s"
               % (first, last, audio, compared, from_sources, " (%s)" % unsourced if unsourced else ""))
    return bad, account


def source_faults(source, track, sector, got):
    """How the frames the game read at disc sector `sector` differ from the track's source."""
    if not source:
        return []
    name, line, frames = source
    count = int(got.group(4))
    offset = (sector - track.start) * 2352
    if offset < 0 or offset + count * 2352 > len(frames):
        return ["the frames at %s:%s:%s lie outside %s (tracks.cti line %d)" % (got.group(5, 6, 7) + (name, line))]
    crc = delivered(frames[offset:offset + count * 2352])
    if crc == int(got.group(8), 16):
        return []
    return ["content: CRC %s of %s frames at %s:%s:%s on the disc, %08X in %s (tracks.cti line %d)"
            % (got.group(8, 4, 5, 6, 7) + (crc, name, line))]
