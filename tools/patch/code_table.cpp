#include "tools/patch/code_table.h"

namespace vellisk::patch {
namespace {

using T = InstructionType;

std::array<CodeEntry, 256> MakeTable() {
  std::array<CodeEntry, 256> table{};
  int at = 0;
  table[at++] = {{T::Run, 0, 0}, {}};
  for (int size = 0; size <= 17; ++size) table[at++] = {{T::Add, uint8_t(size), 0}, {}};
  for (int mode = 0; mode < kAddressModes; ++mode) {
    table[at++] = {{T::Copy, 0, uint8_t(mode)}, {}};
    for (int size = 4; size <= 18; ++size) table[at++] = {{T::Copy, uint8_t(size), uint8_t(mode)}, {}};
  }
  // ADD of 1 to 4 bytes with a COPY of 4 to 6 in the first six modes, of 4 in the same modes.
  for (int mode = 0; mode < 6; ++mode)
    for (int add = 1; add <= 4; ++add)
      for (int copy = 4; copy <= 6; ++copy)
        table[at++] = {{T::Add, uint8_t(add), 0}, {T::Copy, uint8_t(copy), uint8_t(mode)}};
  for (int mode = 6; mode < kAddressModes; ++mode)
    for (int add = 1; add <= 4; ++add)
      table[at++] = {{T::Add, uint8_t(add), 0}, {T::Copy, 4, uint8_t(mode)}};
  // COPY of 4 in any mode with an ADD of 1.
  for (int mode = 0; mode < kAddressModes; ++mode)
    table[at++] = {{T::Copy, 4, uint8_t(mode)}, {T::Add, 1, 0}};
  return table;
}

// Opcodes by their halves, read back from the table so that the two cannot disagree.
struct Lookups {
  int16_t add[18];                         // ADD of size 0..17
  int16_t copy[kAddressModes][19];         // COPY of size 0, 4..18
  int16_t addCopy[kAddressModes][5][7];    // ADD 1..4, COPY 4..6
  int16_t copyAdd[kAddressModes];          // COPY 4, ADD 1
};

Lookups MakeLookups() {
  Lookups l{};
  for (auto& v : l.add) v = -1;
  for (auto& m : l.copy) for (auto& v : m) v = -1;
  for (auto& m : l.addCopy) for (auto& a : m) for (auto& v : a) v = -1;
  for (auto& v : l.copyAdd) v = -1;
  const auto& table = DefaultCodeTable();
  for (int op = 0; op < 256; ++op) {
    const CodeEntry& e = table[op];
    if (e.second.type == T::Noop) {
      if (e.first.type == T::Add) l.add[e.first.size] = int16_t(op);
      if (e.first.type == T::Copy) l.copy[e.first.mode][e.first.size] = int16_t(op);
    } else if (e.first.type == T::Add) {
      l.addCopy[e.second.mode][e.first.size][e.second.size] = int16_t(op);
    } else {
      l.copyAdd[e.first.mode] = int16_t(op);
    }
  }
  return l;
}

const Lookups& TheLookups() {
  static const Lookups lookups = MakeLookups();
  return lookups;
}

} // namespace

const std::array<CodeEntry, 256>& DefaultCodeTable() {
  static const std::array<CodeEntry, 256> table = MakeTable();
  return table;
}

uint8_t SingleOpcode(InstructionType type, uint64_t size, int mode) {
  const Lookups& l = TheLookups();
  switch (type) {
  case T::Add: return uint8_t(l.add[size <= 17 ? size : 0]);
  case T::Copy: return uint8_t(l.copy[mode][size >= 4 && size <= 18 ? size : 0]);
  default: return 0; // RUN, its size always follows
  }
}

int AddCopyOpcode(uint64_t addSize, uint64_t copySize, int mode) {
  if (addSize < 1 || addSize > 4 || copySize < 4 || copySize > 6) return -1;
  return TheLookups().addCopy[mode][addSize][copySize];
}

int CopyAddOpcode(uint64_t copySize, int mode, uint64_t addSize) {
  if (copySize != 4 || addSize != 1) return -1;
  return TheLookups().copyAdd[mode];
}

} // namespace vellisk::patch
