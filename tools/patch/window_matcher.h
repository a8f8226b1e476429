// The instructions that make one window of the target: COPY from anywhere in the source, ADD of
// new bytes, RUN of one byte repeated. Matching keeps the last copy's distance between target
// and source, so after a few changed bytes (a sector's new address) the copy goes on where it
// was, and otherwise looks the target's blocks up in the source's index.
#pragma once
#include "tools/patch/code_table.h"
#include "tools/patch/source_index.h"

#include <cstdint>
#include <vector>

namespace vellisk::patch {

struct Instruction {
  InstructionType type = InstructionType::Add;
  uint64_t size = 0;
  uint64_t at = 0; // ADD, RUN: the target offset of its bytes; COPY: the source offset
};

std::vector<Instruction> MatchWindow(const uint8_t* source, uint64_t sourceSize,
                                     const SourceIndex& index, const uint8_t* target,
                                     uint64_t first, uint64_t last);

} // namespace vellisk::patch
