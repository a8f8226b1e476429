// VCDIFF's default code table: 256 opcodes, each one or two instructions with their sizes and
// address modes, made by the rules that define it (RFC 3284, section 5.6), and the lookups an
// encoder needs to find the opcode of an instruction or of a pair.
#pragma once
#include <array>
#include <cstdint>

namespace vellisk::patch {

enum class InstructionType : uint8_t { Noop = 0, Add = 1, Run = 2, Copy = 3 };

struct CodeHalf {
  InstructionType type = InstructionType::Noop;
  uint8_t size = 0; // 0: the size follows in the instructions section
  uint8_t mode = 0; // COPY's address mode
};
struct CodeEntry {
  CodeHalf first, second;
};

// Address modes: 0 the address itself, 1 back from here, 2-5 forward from the near cache's
// slots, 6-8 a byte into the same cache's blocks.
constexpr int kNearSlots = 4;
constexpr int kSameBlocks = 3;
constexpr int kAddressModes = 2 + kNearSlots + kSameBlocks;

const std::array<CodeEntry, 256>& DefaultCodeTable();

// The opcode of one instruction of `size` (a size in the table when there is one, else the
// entry whose size follows); RUN has only the latter.
uint8_t SingleOpcode(InstructionType type, uint64_t size, int mode);
// The opcode of ADD `addSize` then COPY `copySize` in `mode`, or of COPY then ADD; -1 when the
// table has none.
int AddCopyOpcode(uint64_t addSize, uint64_t copySize, int mode);
int CopyAddOpcode(uint64_t copySize, int mode, uint64_t addSize);

} // namespace vellisk::patch
