/*
 * Builds in memory a VCDIFF patch from source to target. EncodePatch indexes the source, then
 * threads match the target's windows apart from one another and turn each into data, instruction
 * and address sections. The sections of each kind are then packed in window order, and Assemble's
 * windows are joined behind the header. The threads only read the index and each window has its
 * own slot, so the order holds whichever finishes first.
 */
#include "tools/patch/vcdiff_encoder.h"

#include "tools/patch/adler32.h"
#include "tools/patch/address_cache.h"
#include "tools/patch/section_compression.h"
#include "tools/patch/source_index.h"
#include "tools/patch/varint.h"
#include "tools/patch/vcdiff_format.h"
#include "tools/patch/window_matcher.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vellisk::patch {
namespace {

struct Sections {
  std::string data, inst, addr;
};

// Writes the size only where the opcode does not imply it; the decoder reads one in just that
// case.
void PutSize(std::string& inst, const CodeHalf& half, uint64_t size) {
  if (half.size == 0) PutVarint(inst, size);
}

// The three sections of a window whose copies read source[segment..]; `here` counts from the
// segment's length, where the window's own bytes begin in its address space.
Sections Encode(const std::vector<Instruction>& list, const uint8_t* target,
                uint64_t segment, uint64_t segmentSize) {
  const auto& table = DefaultCodeTable();
  Sections s;
  AddressCache cache;
  uint64_t here = segmentSize;
  for (size_t i = 0; i < list.size(); ++i) {
    const Instruction& in = list[i];
    const Instruction* next = i + 1 < list.size() ? &list[i + 1] : nullptr;
    // A run stores one data byte however long it is. For 500 bytes the instructions are opcode 0
    // and the varint 0x83 0x74, since 3 * 128 + 116 = 500.
    if (in.type == InstructionType::Run) {
      s.data.push_back(static_cast<char>(target[in.at]));
      s.inst.push_back(0);
      PutVarint(s.inst, in.size);
      here += in.size;
      continue;
    }
    if (in.type == InstructionType::Add) {
      s.data.append(reinterpret_cast<const char*>(target + in.at), in.size);
      here += in.size;
      // The copy is encoded here along with the add, because its address mode decides whether one
      // opcode can hold both; if not, two single opcodes are written. Either way ++i passes over
      // the copy: encoding it again would change the cache twice and put it out of step with the
      // decoder's.
      if (next && next->type == InstructionType::Copy && in.size <= 4) {
        std::string address;
        const int mode = cache.Encode(next->at - segment, here, address);
        const int pair = AddCopyOpcode(in.size, next->size, mode);
        const uint8_t op = uint8_t(pair >= 0 ? pair : SingleOpcode(in.type, in.size, 0));
        s.inst.push_back(static_cast<char>(op));
        PutSize(s.inst, table[op].first, in.size);
        if (pair < 0) {
          const uint8_t copyOp = SingleOpcode(InstructionType::Copy, next->size, mode);
          s.inst.push_back(static_cast<char>(copyOp));
          PutSize(s.inst, table[copyOp].first, next->size);
        }
        s.addr += address;
        here += next->size;
        ++i;
        continue;
      }
      const uint8_t op = SingleOpcode(in.type, in.size, 0);
      s.inst.push_back(static_cast<char>(op));
      PutSize(s.inst, table[op].first, in.size);
      continue;
    }
    const int mode = cache.Encode(in.at - segment, here, s.addr);
    here += in.size;
    // The default table pairs a copy only with an add of one byte, so one data byte and one step
    // of `here` cover the add. Both sizes lie in the opcode, and none is written.
    const int pair = next && next->type == InstructionType::Add
                         ? CopyAddOpcode(in.size, mode, next->size) : -1;
    if (pair >= 0) {
      s.inst.push_back(static_cast<char>(pair));
      s.data.push_back(static_cast<char>(target[next->at]));
      here += 1;
      ++i;
      continue;
    }
    const uint8_t op = SingleOpcode(InstructionType::Copy, in.size, mode);
    s.inst.push_back(static_cast<char>(op));
    PutSize(s.inst, table[op].first, in.size);
  }
  return s;
}

// A window matched and its sections made, waiting for the packing that runs through the windows
// in order.
struct WindowParts {
  uint64_t targetSize = 0;
  bool copies = false;
  uint64_t segment = 0, segmentSize = 0;
  uint32_t check = 0;
  Sections sections;
};

WindowParts Match(const uint8_t* source, uint64_t sourceSize, const SourceIndex& index,
                  const uint8_t* target, uint64_t first, uint64_t last, bool check) {
  const std::vector<Instruction> list = MatchWindow(source, sourceSize, index, target, first, last);
  WindowParts w;
  // The segment reaches from the lowest to the highest source byte the copies read: 10 bytes at
  // 4000 and 20 at 9000 give segment 4000 and size 5020. `low` stays at UINT64_MAX when nothing is
  // copied.
  uint64_t low = UINT64_MAX, high = 0;
  for (const Instruction& in : list) {
    if (in.type != InstructionType::Copy) continue;
    low = std::min(low, in.at);
    high = std::max(high, in.at + in.size);
  }
  w.targetSize = last - first;
  w.copies = low != UINT64_MAX;
  w.segment = w.copies ? low : 0;
  w.segmentSize = w.copies ? high - low : 0;
  w.sections = Encode(list, target, w.segment, w.segmentSize);
  if (check) w.check = Adler32(target + first, last - first);
  return w;
}

// Sections this small are left as they are, as xdelta3 leaves them: the stream's flush costs
// more than it saves.
constexpr size_t kSmallestPacked = 16;

// The sections of one kind through the windows in order, each packed onto the one stream of
// that kind; `packed` gets a bit for every window whose section went onto the stream.
void PackKind(std::vector<WindowParts>& windows, std::string Sections::*kind, uint8_t bit,
              int level, std::vector<uint8_t>& packed) {
  SectionPacker packer(level);
  for (size_t w = 0; w < windows.size(); ++w) {
    std::string& section = windows[w].sections.*kind;
    if (section.size() < kSmallestPacked) continue;
    std::string out;
    PutVarint(out, section.size());
    if (!packer.Pack(section, out)) throw std::runtime_error("the LZMA encoder failed");
    // From here on the section's length is its packed one, size prefix included, and that is what
    // Assemble writes.
    section.swap(out);
    packed[w] |= bit;
  }
}

std::string Assemble(const WindowParts& w, uint8_t delta, bool check) {
  const Sections& s = w.sections;
  std::string body;
  PutVarint(body, w.targetSize);
  body.push_back(static_cast<char>(delta));
  PutVarint(body, s.data.size());
  PutVarint(body, s.inst.size());
  PutVarint(body, s.addr.size());
  if (check)
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>(w.check >> shift));
  std::string window;
  window.push_back(static_cast<char>((w.copies ? kWindowSource : 0) | (check ? kWindowAdler32 : 0)));
  if (w.copies) {
    PutVarint(window, w.segmentSize);
    PutVarint(window, w.segment);
  }
  // This length covers the body's fields and the three sections, but not the indicator or the
  // segment's size and position before it; Window cuts its `body` reader by it.
  PutVarint(window, body.size() + s.data.size() + s.inst.size() + s.addr.size());
  window += body;
  window += s.data;
  window += s.inst;
  window += s.addr;
  return window;
}

// Runs job(i) for i in [0, count) on `threads` threads; the first failure is thrown again here.
template <typename Job> void OnThreads(uint64_t count, unsigned threads, const Job& job) {
  std::atomic<uint64_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  auto work = [&] {
    try {
      for (uint64_t i; (i = next.fetch_add(1)) < count && !failed;) job(i);
    } catch (...) {
      // Only the first thread to set `failed` stores its exception, which is read after the joins.
      // The others stop when they next look for a job.
      if (!failed.exchange(true)) failure = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  // The calling thread works too, so `t` starts at 1: 4 threads and 3 jobs start two workers.
  for (unsigned t = 1; t < std::min<uint64_t>(threads, count); ++t) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
  if (failure) std::rethrow_exception(failure);
}

} // namespace

std::string EncodePatch(const uint8_t* source, uint64_t sourceSize, const uint8_t* target,
                        uint64_t targetSize, const EncodeOptions& options) {
  EncodeOptions used = options;
  used.compress = options.compress && CompressionAvailable();
  const unsigned threads = std::max(1u, options.threads);
  const SourceIndex index(source, sourceSize, threads);

  // An empty target still gets one window: xdelta3 refuses a patch of the header alone.
  const uint64_t count = std::max<uint64_t>(1, (targetSize + used.windowSize - 1) / used.windowSize);
  // The count is rounded up: 10 bytes in windows of 4 make (10 + 3) / 4 = 3 windows, the last of 2
  // bytes.
  std::vector<WindowParts> windows(count);
  OnThreads(count, threads, [&](uint64_t w) {
    const uint64_t first = w * used.windowSize;
    windows[w] = Match(source, sourceSize, index, target, first,
                       std::min(targetSize, first + used.windowSize), used.compress);
  });
  std::vector<uint8_t> delta(count, 0);
  if (used.compress) {
    // Each kind's stream runs through the windows in order; the three run side by side.
    struct Kind {
      std::string Sections::*member;
      uint8_t bit;
    };
    const Kind kinds[] = {{&Sections::data, kDataCompressed},
                          {&Sections::inst, kInstCompressed},
                          {&Sections::addr, kAddrCompressed}};
    // Each kind marks a vector of its own, since the three may run at once and setting bits in a
    // shared byte would be a data race.
    std::vector<std::vector<uint8_t>> packed(3, std::vector<uint8_t>(count, 0));
    OnThreads(3, threads, [&](uint64_t k) {
      PackKind(windows, kinds[k].member, kinds[k].bit, used.level, packed[k]);
    });
    for (uint64_t w = 0; w < count; ++w) delta[w] = packed[0][w] | packed[1][w] | packed[2][w];
  }

  std::string patch(reinterpret_cast<const char*>(kVcdiffMagic), 4);
  const bool appData = !options.sourceSha1.empty();
  // The indicator, the compressor's id and the application data go out in the order in which
  // ReadHeader takes them.
  patch.push_back(static_cast<char>((used.compress ? kHeaderSecondary : 0) |
                                    (appData ? kHeaderAppData : 0)));
  if (used.compress) patch.push_back(static_cast<char>(kSecondaryLzma));
  if (appData) {
    const std::string data = kSourceSha1Data + options.sourceSha1;
    PutVarint(patch, data.size());
    patch += data;
  }
  for (uint64_t w = 0; w < count; ++w) patch += Assemble(windows[w], delta[w], used.compress);
  return patch;
}

} // namespace vellisk::patch
