/*
 * Reads a sub-channel file held in memory, .sbi or .lsd, into the list of data-track sectors it
 * names, and turns a sector back into a disc time. The reader steps from entry to entry by the
 * entry's size, decodes each BCD time to a sector and passes over the Q data, which is not kept. A
 * failure returns false with the reason in `problem`.
 */
#include "tools/cdxa/subchannel_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vellisk::cdxa {

namespace {

constexpr uint8_t kSbiMagic[4] = {'S', 'B', 'I', 0};
constexpr size_t kLsdEntry = 15;        // time, then 12 bytes of Q
constexpr uint32_t kPauseSectors = 150; // disc time 00:02:00 is the data track's sector 0

// -1 marks a half-byte above 9: 0x16 gives 16, 0x1A gives -1.
int FromBcd(uint8_t value) {
  if ((value >> 4) > 9 || (value & 15) > 9) return -1;
  return (value >> 4) * 10 + (value & 15);
}

// The sector of a BCD disc time; false when a digit is no BCD, the time is out of range, or it
// lies in the pause before sector 0.
bool SectorOf(const uint8_t* time, uint32_t& sector) {
  const int minute = FromBcd(time[0]), second = FromBcd(time[1]), frame = FromBcd(time[2]);
  if (minute < 0 || second < 0 || frame < 0 || second > 59 || frame > 74) return false;
  // 75 frames make a second: 00:02:16 is (0 * 60 + 2) * 75 + 16 = 166, which is sector 16 once the
  // pause is taken off.
  const uint32_t at = uint32_t((minute * 60 + second) * 75 + frame);
  if (at < kPauseSectors) return false;
  sector = at - kPauseSectors;
  return true;
}

} // namespace

const char* SubchannelExtension(SubchannelForm form) {
  return form == SubchannelForm::Sbi ? ".sbi" : ".lsd";
}

bool ReadSubchannelFile(const std::vector<uint8_t>& bytes, SubchannelForm form,
                        SubchannelFile& file, std::string& problem) {
  file = SubchannelFile{form, {}};
  size_t at = 0;
  if (form == SubchannelForm::Sbi) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kSbiMagic, 4) != 0) {
      problem = "it does not begin with \"SBI\": no .sbi file";
      return false;
    }
    at = 4;
  }
  while (at < bytes.size()) {
    const size_t left = bytes.size() - at;
    size_t entry = kLsdEntry;
    if (form == SubchannelForm::Sbi) {
      // Fewer than four bytes hold no type byte to look at; an entry size of 4 makes the test
      // below report the file as cut short.
      if (left < 4)
        entry = 4;
      else if (bytes[at + 3] == 1)
        entry = 4 + 10;
      else if (bytes[at + 3] == 2 || bytes[at + 3] == 3)
        entry = 4 + 3;
      else {
        problem = "type " + std::to_string(bytes[at + 3]) + " at byte " + std::to_string(at + 3) +
                  " is none of 1, 2 and 3";
        return false;
      }
    }
    if (left < entry) {
      problem = "it is cut short after " + std::to_string(file.sectors.size()) + " sectors";
      return false;
    }
    uint32_t sector = 0;
    if (!SectorOf(&bytes[at], sector)) {
      problem = "the disc time at byte " + std::to_string(at) +
                " is no BCD time of a sector after 00:02:00";
      return false;
    }
    file.sectors.push_back(sector);
    at += entry;
  }
  // The caller gets ascending sectors without repeats, whatever the file's order. `unique` drops
  // only equal neighbours, so the sort must come first.
  std::sort(file.sectors.begin(), file.sectors.end());
  file.sectors.erase(std::unique(file.sectors.begin(), file.sectors.end()), file.sectors.end());
  if (file.sectors.empty()) {
    problem = "it names no sector";
    return false;
  }
  return true;
}

std::string DiscTimeOf(uint32_t sector) {
  const uint32_t at = sector + kPauseSectors;
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", at / 4500, at / 75 % 60, at % 75);
  return text;
}

} // namespace vellisk::cdxa
