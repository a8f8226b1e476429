"""Compares the table of contents that the sample game read through the CD-ROM controller with
the disc's cue sheet: the first and last track, each track's start and the lead-out (in whole
seconds: the controller's GetTD gives no frame), and for every track after the first its INDEX 01
to the frame and the CRC of the frames the game read there against the same frames of the cue's
file (each frame without its first 12 bytes, as the controller delivers it).
The game's lines (sample/game/toc.c):
  VELLISK TOC first F last L leadout MM:SS OK
  VELLISK TRACK N start MM:SS OK                                      the first track
  VELLISK TRACK N start MM:SS frames K at MM:SS:FF crc XXXXXXXX index01 MM:SS:FF OK
                                                                      every later one
each ending in "BAD why" in place of OK (and of what it could not read) when the controller
refused a command or delivered no frame. index01 is where the sub-channel (GetlocP) puts the
track's INDEX 01 after those frames, to the frame: it is compared with the cue's INDEX 01.
Where tracks.cti beside the cue names as many audio tracks as the cue lists, the frames are also
compared with the same frames of each track's source, so a disc whose audio bytes were written
wrong (swapped bytes, a shifted start) fails though its cue sheet and file agree."""
import os
import re
import zlib

from audio_tracks import frames_of, source_path, track_blocks
from cue_sheet import LEAD_IN, CueError, frames_at, read_cue

DELIVERED_FROM = 12  # the controller delivers a frame without its first 12 bytes
TOC = re.compile(r"VELLISK TOC (?:first (?P<first>\d+) last (?P<last>\d+)(?: leadout (?P<leadout>\d\d:\d\d))? )?"
                 r"(?:OK|BAD (?P<fault>.*))$")
TRACK = re.compile(r"VELLISK TRACK (?P<track>\d+)(?: start (?P<start>\d\d:\d\d))?"
                   r"(?: frames (?P<frames>\d+) at (?P<at>\d\d:\d\d:\d\d))?(?: crc (?P<crc>[0-9A-F]{8}))?"
                   r"(?: index01 (?P<index01>\d\d:\d\d:\d\d))? (?:OK|BAD (?P<fault>.*))$")


def seconds_text(sector):
    """A disc sector as the controller's GetTD gives its address: minutes and seconds."""
    address = sector + LEAD_IN
    return "%02d:%02d" % (address // 4500, address // 75 % 60)


def address_text(sector):
    """A disc sector's address, minutes, seconds and frame."""
    return "%s:%02d" % (seconds_text(sector), (sector + LEAD_IN) % 75)


def sector_of(address):
    minutes, seconds, frames = (int(part) for part in address.split(":"))
    return (minutes * 60 + seconds) * 75 + frames - LEAD_IN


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
    if toc["fault"] and not toc["first"]:
        return [("the TOC", ["the game found: " + toc["fault"]])], ""
    if (int(toc["first"]), int(toc["last"])) != (first, last):
        bad.append(("the TOC", ["the controller gives tracks %s to %s, disc.cue lists %d to %d"
                                % (toc["first"], toc["last"], first, last)]))
    if toc["fault"]:
        bad.append(("the TOC", ["the game found: " + toc["fault"]]))
    elif toc["leadout"] != seconds_text(lead_out):
        bad.append(("the lead-out", ["the controller gives it at %s, disc.cue's files end at %s"
                                     % (toc["leadout"], seconds_text(lead_out))]))
    reported = {}
    for line in lines:
        match = TRACK.match(line)
        if match:
            reported[int(match["track"])] = match
    compared = from_sources = 0
    for track in tracks:
        what = "track %d (disc.cue line %d)" % (track.number, track.line)
        got = reported.pop(track.number, None)
        if not got:
            bad.append((what, ["the game did not report it"]))
            continue
        faults = []
        if got["start"] != seconds_text(track.start):
            faults.append("the controller gives its start as %s, disc.cue's INDEX 01 lies in %s"
                          % (got["start"] or "nothing", seconds_text(track.start)))
        if got["fault"]:
            faults.append("the game found: " + got["fault"])
        if got["crc"]:
            if got["index01"] != address_text(track.start):
                faults.append("the sub-channel puts its INDEX 01 at %s, disc.cue at %s"
                              % (got["index01"] or "no place", address_text(track.start)))
            at, count = sector_of(got["at"]), int(got["frames"])
            crc = frames_crc(tracks, at, count)
            if crc is None:
                faults.append("disc.cue places the %d frames at %s past the end of its file" % (count, got["at"]))
            elif crc != int(got["crc"], 16):
                faults.append("content: CRC %s of %d frames at %s on the disc, %08X in disc.cue's file"
                              % (got["crc"], count, got["at"], crc))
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
               " second and INDEX 01 to the frame, the CRC of the frames read of %d track(s), %d of them also with tracks.cti's sources%s"
               % (first, last, audio, compared, from_sources, " (%s)" % unsourced if unsourced else ""))
    return bad, account


def source_faults(source, track, sector, got):
    """How the frames the game read at disc sector `sector` differ from the track's source."""
    if not source:
        return []
    name, line, frames = source
    count = int(got["frames"])
    offset = (sector - track.start) * 2352
    if offset < 0 or offset + count * 2352 > len(frames):
        return ["the frames at %s lie outside %s (tracks.cti line %d)" % (got["at"], name, line)]
    crc = delivered(frames[offset:offset + count * 2352])
    if crc == int(got["crc"], 16):
        return []
    return ["content: CRC %s of %d frames at %s on the disc, %08X in %s (tracks.cti line %d)"
            % (got["crc"], count, got["at"], crc, name, line)]
