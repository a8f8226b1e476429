// The sub-channel files that travel beside a dump's cue sheet: what no 2352-byte sector holds, the
// Q sub-channel of the few sectors that a protection (LibCrypt) altered. Emulators read the file by
// the image's name, so a rip and a rebuild carry it under the disc's.
//
//   .sbi   "SBI\0", then per sector: its disc time MM SS FF in BCD, a type byte and the Q data:
//          10 bytes for type 1 (the whole Q channel but its CRC), 3 bytes for types 2 and 3
//   .lsd   per sector: its disc time MM SS FF in BCD and the 12 bytes of its Q channel
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::cdxa {

enum class SubchannelForm { Sbi, Lsd };

struct SubchannelFile {
  SubchannelForm form = SubchannelForm::Sbi;
  // The sectors it gives, counted from the data track's sector 0 (disc time 00:02:00).
  std::vector<uint32_t> sectors;
};

// ".sbi" or ".lsd".
const char* SubchannelExtension(SubchannelForm form);

// The file's sectors; false with `problem` saying what is wrong ("cut short after 3 sectors", "a
// disc time that is no BCD at byte 20").
bool ReadSubchannelFile(const std::vector<uint8_t>& bytes, SubchannelForm form,
                        SubchannelFile& file, std::string& problem);

// "01:02:03" of a sector counted from the data track's sector 0.
std::string DiscTimeOf(uint32_t sector);

} // namespace vellisk::cdxa
