// Raw 2352-byte CD-XA sectors as this target's mastering tool writes them: the sync field, the
// address, the sub-header and the codes, computed here from the rules of the format (no code of
// the tools under test), so that a rebuild can be compared with a disc that nothing of Vellisk made.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::fuzzing {

inline constexpr size_t kRawSector = 2352;
inline constexpr size_t kBlock = 2048;
inline constexpr size_t kXaSector = 2336; // sub-header on

struct SubHeader {
  uint8_t file = 0, channel = 0, submode = 0, coding = 0;
};

// Sync, the address of `sector` (counted from the track's start, 2 seconds after the disc's),
// mode 2 and the sub-header twice.
void PutSectorHead(uint8_t* raw, uint32_t sector, const SubHeader& head);
// EDC over sub-header and data, then P and Q parity over the address zeroed.
void CodeForm1(uint8_t* raw);
// EDC over sub-header and the 2324 bytes of data, or 0 when the sector carries none.
void CodeForm2(uint8_t* raw, bool withEdc);

} // namespace vellisk::fuzzing
