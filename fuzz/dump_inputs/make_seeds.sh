#!/usr/bin/env bash
# Makes the seed corpus of dump_inputs: each seed is the reader's byte, then the file's bytes.
#   0 CHD: chdman's CHD (one per codec) of a tiny disc: four Mode 2 sectors, then four of audio
#   1 zip archive of a dat, stored and deflated    2 dat       3 .sbi    4 .lsd
#   5 original-hashes.txt
# Run from anywhere; it rewrites fuzz/dump_inputs/corpus/. Needs python3 and chdman (mame-tools).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import struct, zipfile

def bcd(v): return (v // 10) << 4 | v % 10

# Mode 2 Form 1 sectors at 00:02:00 onwards (sync, header, subheader, a little data; EDC/ECC
# are left zero: chdman keeps what it is given).
data = b""
for s in range(4):
    lba = s + 150
    head = bytes([0] + [0xFF] * 10 + [0]) + bytes([bcd(lba // 4500), bcd(lba // 75 % 60),
                                                    bcd(lba % 75), 2])
    sub = bytes([0, 0, 8, 0]) * 2
    body = (b"VELLISK SEED %d " % s).ljust(2048, b"\0")
    data += (head + sub + body).ljust(2352, b"\0")
audio = b"".join(struct.pack("<hh", (i * 37) % 2000 - 1000, (i * 53) % 3000 - 1500)
                 for i in range(4 * 588))
open("d.bin", "wb").write(data)
open("a.bin", "wb").write(audio)
open("disc.cue", "w").write('FILE "d.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'
                            'FILE "a.bin" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n')

dat = ('<?xml version="1.0"?>\n<!DOCTYPE datafile>\n<datafile>\n'
       '<header><name>Seed</name></header>\n<!-- a comment -->\n'
       '<game name="Seed &amp; Co (Europe)">\n'
       '  <rom name="Seed (Track 1).bin" size="9408" crc="1a2b3c4d" '
       'md5="00112233445566778899aabbccddeeff" sha1="00112233445566778899aabbccddeeff00112233"/>\n'
       '  <rom name="Seed (Track 2).bin" size="9408" crc="&#x31;a2b3c4d"/>\n'
       '  <rom name="Seed.cue" size="10" crc="00000000"/>\n</game>\n'
       "<machine name='Other'><rom name='x.bin' size='1' sha1='da39a3ee5e6b4b0d3255bfef95601890afd80709'/>"
       '</machine>\n</datafile>\n')
open("seed-dat", "wb").write(b"\x02" + dat.encode())
for name, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile("z.zip", "w", method) as z:
        z.writestr("readme.txt", "seed")
        z.writestr("Seed (20240101).dat", dat)
    open("seed-zip-" + name, "wb").write(b"\x01" + open("z.zip", "rb").read())

# .sbi: "SBI\0", then time and type 1 (10 bytes of Q), 2 and 3 (3 bytes each).
sbi = b"SBI\0" + bytes([0, 2, 0x10, 1]) + bytes(range(1, 11)) + bytes([0, 3, 0x20, 2, 1, 2, 3]) \
      + bytes([0x12, 0x34, 0x56, 3, 7, 8, 9])
open("seed-sbi", "wb").write(b"\x03" + sbi)
# .lsd: time and 12 bytes of Q a sector.
lsd = bytes([0, 2, 0x10]) + bytes(range(12)) + bytes([0x01, 0x59, 0x74]) + bytes(range(12, 24))
open("seed-lsd", "wb").write(b"\x04" + lsd)

hashes = ("; hashes of the dump\r\n"
          "TRACK 1 9408 1a2b3c4d 00112233445566778899aabbccddeeff 00112233445566778899aabbccddeeff00112233\r\n"
          "TRACK 2 9408 deadbeef ffeeddccbbaa99887766554433221100 ffeeddccbbaa99887766554433221100ffeeddcc\r\n"
          "IMAGE 18816 0badf00d 0123456789abcdef0123456789abcdef 0123456789abcdef0123456789abcdef01234567\r\n"
          "SECTOR 12 cafebabe \\DATA\\X.BIN\r\nSECTOR 40 01020304 -\r\n")
open("seed-hashes", "wb").write(b"\x05" + hashes.encode())
PY
for codec in cdzl cdlz cdfl none; do
  chdman createcd -f -c "$codec" -i disc.cue -o "$codec.chd" >chdman.out 2>&1 || { cat chdman.out; exit 1; }
  { printf '\0'; cat "$codec.chd"; } >"seed-chd-$codec"
done
rm -f "$here"/corpus/seed-*
cp seed-* "$here/corpus/"
ls -l "$here/corpus"
