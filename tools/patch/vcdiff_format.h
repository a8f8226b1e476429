// The VCDIFF delta format (RFC 3284) as this library writes and reads it: the file header, the
// window and delta indicators, and the two extensions that xdelta3 adds and its decoder reads:
// a secondary compressor named in the header (LZMA: each section it compresses is the section's
// decompressed size followed by an xz stream without a check), and an Adler-32 of each target
// window after the three section lengths.
#pragma once
#include <cstdint>

namespace vellisk::patch {

constexpr uint8_t kVcdiffMagic[4] = {0xD6, 0xC3, 0xC4, 0x00}; // "VCD" with the top bits set, version 0

// Hdr_Indicator
constexpr uint8_t kHeaderSecondary = 0x01; // a byte naming the secondary compressor follows
constexpr uint8_t kHeaderCodeTable = 0x02; // an application-defined code table follows
constexpr uint8_t kHeaderAppData = 0x04;   // application data (xdelta3: file names) follows

constexpr uint8_t kSecondaryLzma = 2; // xdelta3's identifier of LZMA (1 is DJW, 16 FGK)

// What our patches carry as application data, before the source's SHA-1 in hexadecimal.
constexpr char kSourceSha1Data[] = "vellisk-source-sha1:";

// Win_Indicator
constexpr uint8_t kWindowSource = 0x01;  // the window copies from a segment of the source file
constexpr uint8_t kWindowTarget = 0x02;  // ... of the target already decoded
constexpr uint8_t kWindowAdler32 = 0x04; // xdelta3: an Adler-32 of the target window follows

// Delta_Indicator: which sections the secondary compressor packed.
constexpr uint8_t kDataCompressed = 0x01;
constexpr uint8_t kInstCompressed = 0x02;
constexpr uint8_t kAddrCompressed = 0x04;

} // namespace vellisk::patch
