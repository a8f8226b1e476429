/*
 * Walks the window from front to back, choosing at each position between going on at the last
 * copy's distance and looking the block's rolling hash up in the source index. Bytes that neither
 * covers stay pending from `literalFrom` and become ADD and RUN instructions just before the next
 * copy, or at the window's end. The instructions therefore come out in target order and cover the
 * window without gap or overlap.
 */
#include "tools/patch/window_matcher.h"

#include "tools/patch/common_length.h"

#include <algorithm>
#include <cstring>

namespace vellisk::patch {
namespace {

constexpr uint64_t kMinCopy = 8;  // a COPY costs up to about six bytes of instructions
constexpr uint64_t kMinRun = 8;   // a RUN two or three
constexpr uint64_t kResume = 24;  // how far past a copy's end the same distance is tried again

class Matcher {
public:
  Matcher(const uint8_t* source, uint64_t sourceSize, const SourceIndex& index,
          const uint8_t* target)
      : source_(source), sourceSize_(sourceSize), index_(index), target_(target) {}

  std::vector<Instruction> Run(uint64_t first, uint64_t last);

private:
  // The length of the match of target[p..] at the current distance, 0 where there is none.
  uint64_t AtDistance(uint64_t p, uint64_t last, uint64_t limit) const {
    // Signed, because a copy may lie earlier in the source than in the target; the sign is tested
    // before the cast below.
    const int64_t s = int64_t(p) + distance_;
    if (!haveDistance_ || s < 0 || uint64_t(s) >= sourceSize_) return 0;
    return CommonLength(target_ + p, source_ + s,
                        std::min({last - p, sourceSize_ - uint64_t(s), limit}));
  }
  void Literals(uint64_t from, uint64_t to);
  void Copy(uint64_t p, uint64_t size) {
    out_.push_back({InstructionType::Copy, size, uint64_t(int64_t(p) + distance_)});
  }

  const uint8_t* source_;
  uint64_t sourceSize_;
  const SourceIndex& index_;
  const uint8_t* target_;
  bool haveDistance_ = false;
  int64_t distance_ = 0; // source offset minus target offset of the last copy
  std::vector<Instruction> out_;
};

// Splits the pending bytes at runs of 8 or more: two letters, ten zeros and one letter give ADD 2,
// RUN 10, ADD 1. Shorter runs stay inside the surrounding ADD.
void Matcher::Literals(uint64_t from, uint64_t to) {
  uint64_t addFrom = from;
  for (uint64_t p = from; p < to;) {
    uint64_t run = 1;
    while (p + run < to && target_[p + run] == target_[p]) ++run;
    if (run >= kMinRun) {
      if (p > addFrom) out_.push_back({InstructionType::Add, p - addFrom, addFrom});
      out_.push_back({InstructionType::Run, run, p});
      addFrom = p + run;
    }
    p += run;
  }
  if (to > addFrom) out_.push_back({InstructionType::Add, to - addFrom, addFrom});
}

std::vector<Instruction> Matcher::Run(uint64_t first, uint64_t last) {
  constexpr uint64_t kBlock = RollingHash::kBlock;
  uint64_t p = first, literalFrom = first, copyEnd = UINT64_MAX;
  uint64_t hash = 0, hashAt = UINT64_MAX;
  while (p < last) {
    const uint64_t along = AtDistance(p, last, UINT64_MAX);
    // A match shorter than kMinCopy is taken only if it reaches the window's end.
    if (along >= kMinCopy || (along > 0 && p + along == last)) {
      Literals(literalFrom, p);
      Copy(p, along);
      p += along;
      literalFrom = copyEnd = p;
      continue;
    }
    if (p == copyEnd) {
      // A few changed bytes in data that is otherwise where it was.
      uint64_t q = p + 1;
      while (q < last && q < p + kResume && AtDistance(q, last, kMinCopy) < kMinCopy) ++q;
      // Cleared so that the nearby retry happens once per copy. With a copy ended at 100, offsets
      // 101 to 123 are tried; on success the skipped bytes stay pending as literals.
      copyEnd = UINT64_MAX;
      if (q < last && q < p + kResume) {
        p = q;
        continue;
      }
    }
    if (p + kBlock > last) {
      ++p;
      continue;
    }
    // The hash rolls on only from the position just before; after a jump it is computed afresh.
    if (hashAt != p) hash = RollingHash::Of(target_ + p);
    const int64_t candidate = index_.Find(hash);
    // Equal hashes do not prove equal bytes, so the block itself is compared.
    if (candidate >= 0 && std::memcmp(source_ + candidate, target_ + p, kBlock) == 0) {
      uint64_t back = 0;
      // The match grows backwards over pending literals only; bytes before `literalFrom` already
      // belong to an instruction.
      while (p - back > literalFrom && uint64_t(candidate) > back &&
             target_[p - back - 1] == source_[candidate - back - 1])
        ++back;
      distance_ = candidate - int64_t(p);
      haveDistance_ = true;
      p -= back;
      // The kept hash belongs to the position before the step back. The next turn measures the
      // copy at the new distance.
      hashAt = UINT64_MAX;
      continue;
    }
    if (p + kBlock < last) {
      hash = RollingHash::Roll(hash, target_[p], target_[p + kBlock]);
      hashAt = p + 1;
    }
    ++p;
  }
  Literals(literalFrom, last);
  return std::move(out_);
}

} // namespace

std::vector<Instruction> MatchWindow(const uint8_t* source, uint64_t sourceSize,
                                     const SourceIndex& index, const uint8_t* target,
                                     uint64_t first, uint64_t last) {
  return Matcher(source, sourceSize, index, target).Run(first, last);
}

} // namespace vellisk::patch
