/*
 * Decodes the bare FLAC frames of a CD hunk by showing libFLAC a complete stream: a header made
 * here, followed by the input. Read supplies that joined stream, Tell gives the position in it,
 * and Write turns the samples into bytes; they share one Decoding for the length of a call.
 * InflateFlac drives them until the output is full and then works out how much input was used.
 */
#include "tools/ripcd/chd_codecs.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>

namespace vellisk::ripcd {

namespace {

// The stream's header that a CHD leaves out: "fLaC" and the last and only metadata block, its
// STREAMINFO: the block size the writer chose for the hunk, 44,100 Hz, 2 channels, 16 bits.
constexpr size_t kHeaderSize = 4 + 4 + 34;

// Four bytes make one sample of both channels. For 8 sectors, 18816 bytes are 4704 samples, halved
// to 2352 and then to 1176.
uint32_t BlockSize(size_t bytes) {
  uint32_t samples = uint32_t(bytes / 4);
  while (samples > 2048) samples /= 2;
  return samples;
}

struct Decoding {
  uint8_t header[kHeaderSize] = {};
  const uint8_t* in;
  size_t inSize;
  uint64_t at = 0; // in header and input together
  uint8_t* out;
  size_t size;
  size_t written = 0;
};

// Expects a zeroed buffer: the fields not written, such as the total of samples, stay 0 for
// unknown. The rate, channels and depth come out as the bytes 0A C4 42 F0.
void MakeHeader(uint8_t* header, uint32_t block) {
  std::memcpy(header, "fLaC", 4);
  header[4] = 0x80; // the last block, STREAMINFO
  header[7] = 34;
  uint8_t* info = header + 8;
  info[0] = uint8_t(block >> 8);
  info[1] = uint8_t(block);
  info[2] = uint8_t(block >> 8);
  info[3] = uint8_t(block);
  // Frame sizes (6 bytes) unknown; then 20 bits of rate, 3 of channels - 1, 5 of bits - 1.
  const uint32_t rate = 44100;
  info[10] = uint8_t(rate >> 12);
  info[11] = uint8_t(rate >> 4);
  info[12] = uint8_t((rate & 15) << 4 | (2 - 1) << 1 | (16 - 1) >> 4);
  info[13] = uint8_t(((16 - 1) & 15) << 4);
}

FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                   void* data) {
  Decoding& d = *static_cast<Decoding*>(data);
  size_t given = 0;
  while (given < *bytes && d.at < kHeaderSize + d.inSize) {
    const size_t piece =
        d.at < kHeaderSize
            ? std::min<size_t>(*bytes - given, size_t(kHeaderSize - d.at))
            : std::min<size_t>(*bytes - given, size_t(kHeaderSize + d.inSize - d.at));
    // A piece stops at the end of the made header, so each copy has a single source.
    std::memcpy(buffer + given, d.at < kHeaderSize ? d.header + d.at : d.in + (d.at - kHeaderSize),
                piece);
    given += piece;
    d.at += piece;
  }
  *bytes = given;
  return given == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// libFLAC needs this callback to compute the decode position, from which InflateFlac derives
// `used`.
FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
  *offset = static_cast<Decoding*>(data)->at;
  return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                     const FLAC__int32* const channels[], void* data) {
  Decoding& d = *static_cast<Decoding*>(data);
  if (frame->header.channels != 2 || frame->header.bits_per_sample != 16)
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  for (uint32_t i = 0; i < frame->header.blocksize; ++i)
    for (int c = 0; c < 2; ++c) {
      // A frame that would overflow the output stops the decoding.
      if (d.written + 2 > d.size) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
      const uint16_t sample = uint16_t(channels[c][i]);
      d.out[d.written++] = uint8_t(sample >> 8);
      d.out[d.written++] = uint8_t(sample);
    }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC requires an error callback; InflateFlac judges by the bytes written instead.
void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

} // namespace

bool FlacAvailable() { return true; }

bool InflateFlac(const uint8_t* in, size_t inSize, uint8_t* out, size_t size, size_t& used) {
  Decoding d;
  d.in = in;
  d.inSize = inSize;
  d.out = out;
  d.size = size;
  MakeHeader(d.header, BlockSize(size));
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (!decoder) return false;
  bool whole =
      FLAC__stream_decoder_init_stream(decoder, Read, nullptr, Tell, nullptr, nullptr, Write,
                                       nullptr, Error, &d) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
  // Stops as soon as the output is full, because the bytes after the last frame belong to the
  // sub-code.
  while (whole && d.written < size)
    whole = FLAC__stream_decoder_process_single(decoder) &&
            FLAC__stream_decoder_get_state(decoder) != FLAC__STREAM_DECODER_END_OF_STREAM;
  // The frame that fills the output may also be the end of the stream, which is no failure.
  whole = whole || d.written == size;
  FLAC__uint64 position = 0;
  if (whole && FLAC__stream_decoder_get_decode_position(decoder, &position) &&
      position >= kHeaderSize)
    used = size_t(position - kHeaderSize);
  else
    whole = false;
  FLAC__stream_decoder_delete(decoder);
  return whole && d.written == size;
}

} // namespace vellisk::ripcd
