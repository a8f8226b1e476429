/*
 * Packs and unpacks sections with liblzma. Each object keeps one lzma_stream alive between calls,
 * so a section can refer back to earlier ones and must be unpacked in the order it was packed. A
 * constructor that fails leaves `ready` false, and the next Pack or Unpack reports it.
 */
#include "tools/patch/section_compression.h"

#include <lzma.h>

namespace vellisk::patch {

bool CompressionAvailable() { return true; }

struct SectionPacker::Stream {
  lzma_stream lzma = LZMA_STREAM_INIT;
  bool ready = false;
  ~Stream() { lzma_end(&lzma); }
};

SectionPacker::SectionPacker(int level) : stream_(new Stream) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, static_cast<uint32_t>(level))) return;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  stream_->ready = lzma_stream_encoder(&stream_->lzma, filters, LZMA_CHECK_NONE) == LZMA_OK;
}

SectionPacker::~SectionPacker() = default;

bool SectionPacker::Pack(const std::string& raw, std::string& out) {
  if (!stream_->ready) return false;
  lzma_stream& s = stream_->lzma;
  s.next_in = reinterpret_cast<const uint8_t*>(raw.data());
  s.avail_in = raw.size();
  const size_t start = out.size();
  size_t made = 0;
  lzma_ret result;
  // LZMA_OK means the output filled before the flush was through, so the buffer grows and the call
  // repeats, with next_out set anew because the resize may move the string. LZMA_STREAM_END means
  // the flush is complete, not that the stream is closed.
  do {
    // The flush of a section: its bytes, chunk heads and the stream's header at the start.
    out.resize(start + made + raw.size() / 2 + 4096);
    s.next_out = reinterpret_cast<uint8_t*>(&out[start + made]);
    s.avail_out = out.size() - start - made;
    result = lzma_code(&s, LZMA_SYNC_FLUSH);
    made = out.size() - start - s.avail_out;
  } while (result == LZMA_OK);
  out.resize(start + made);
  if (result != LZMA_STREAM_END || s.avail_in != 0) {
    stream_->ready = false;
    return false;
  }
  return true;
}

struct SectionUnpacker::Stream {
  lzma_stream lzma = LZMA_STREAM_INIT;
  bool ready = false;
  ~Stream() { lzma_end(&lzma); }
};

SectionUnpacker::SectionUnpacker() : stream_(new Stream) {
  stream_->ready = lzma_stream_decoder(&stream_->lzma, UINT64_MAX, 0) == LZMA_OK;
}

SectionUnpacker::~SectionUnpacker() = default;

bool SectionUnpacker::Unpack(const uint8_t* packed, size_t packedSize, uint64_t size,
                             std::string& out) {
  if (!stream_->ready) return false;
  out.assign(static_cast<size_t>(size), '\0');
  lzma_stream& s = stream_->lzma;
  s.next_in = packed;
  s.avail_in = packedSize;
  s.next_out = reinterpret_cast<uint8_t*>(out.data());
  s.avail_out = out.size();
  lzma_ret result = LZMA_OK;
  while (result == LZMA_OK && s.avail_out > 0 && s.avail_in > 0) result = lzma_code(&s, LZMA_RUN);
  // The stream does not end between sections, so LZMA_OK is the good result here. A `size` of 0
  // passes only with no packed bytes.
  return result == LZMA_OK && s.avail_out == 0 && s.avail_in == 0;
}

} // namespace vellisk::patch
