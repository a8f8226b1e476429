/*
 * Finds tables inside a volume's files whose entries give the first sectors of other files, by
 * weighing how unlikely each match is by chance. FindFormTables chooses the files to search and
 * sets the evidence needed; Search takes each through FindHits, joins hits at an even stride in
 * Chains, and has Judge add length and check fields and sort the run into passing or failing. The
 * passing runs are then ranked and overlaps settled, and FormTableLines turns what is left into
 * text lines. The volume's entries and the ripped files share one index throughout.
 */
#include "tools/ripcd/form_search.h"

#include "byteorder/little_endian.h"
#include "discrules/list_arithmetic.h"
#include "discrules/table_lines.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace vellisk::ripcd {

namespace {

using discrules::LengthForm;
using discrules::StartForm;

// Stands for "no file": an entry of a run that names none, or a sector where two files begin.
constexpr size_t kNone = std::string::npos;
// The position here is the form's number elsewhere: the bit in ByteRoles and the first argument of
// test in FindHits. Reordering the list means changing both.
constexpr StartForm kStarts[] = {StartForm::Le32,  StartForm::Le24,   StartForm::Be32,
                                 StartForm::Bcd,   StartForm::Bcd150, StartForm::Msf,
                                 StartForm::Msf150};
constexpr size_t kStartCount = std::size(kStarts);
constexpr LengthForm kLengths[] = {LengthForm::Bytes, LengthForm::Sectors,
                                   LengthForm::StreamSectors};
// Disc addresses in minutes, seconds and frames count 75 frames a second and put sector 0 at
// 00:02:00, so they run 2 * 75 = 150 ahead of the sector number.
constexpr uint32_t kLeadIn = 150;

// A file's length as a table would store it in the given form, part sectors rounded up: 2049 bytes
// are 2 sectors of 2048, but 1 of 2336. The sum is made in 64 bits so that a length near the top
// of 32 bits does not wrap.
uint32_t InUnits(LengthForm form, uint32_t bytes) {
  if (form == LengthForm::Sectors) return uint32_t((uint64_t(bytes) + 2047) / 2048);
  if (form == LengthForm::StreamSectors) return uint32_t((uint64_t(bytes) + 2335) / 2336);
  return bytes;
}

// The volume's files by the sector where each begins (files of no bytes begin nowhere).
class Starts {
public:
  Starts(const RippedVolume& volume, const std::vector<RippedFile>& ripped) : ripped_(ripped) {
    for (size_t i = 1; i < volume.entries.size(); ++i) {
      const VolumeEntry& entry = volume.entries[i];
      if (entry.isDirectory || !ripped[i].carried || ripped[i].length == 0) continue;
      auto [at, added] = byStart_.emplace(entry.extent, i);
      if (!added) at->second = kNone; // two files at one sector: neither is told by it
      // One past the highest start sector, so it serves both as the bound in Maybe and as the
      // range in StartBits.
      limit_ = std::max(limit_, entry.extent + 1);
      for (const LengthForm form : kLengths)
        longest_[size_t(form)] = std::max(longest_[size_t(form)], InUnits(form, ripped[i].length));
    }
    bits_.assign(limit_ / 64 + 1, 0);
    for (const auto& [sector, file] : byStart_) bits_[sector / 64] |= uint64_t(1) << sector % 64;
  }

  // A quick test before the hash lookup, as nearly every place in a file fails it. A set bit is
  // not yet a file: a sector shared by two files has its bit too, and At answers kNone for it.
  bool Maybe(uint32_t sector) const {
    return sector < limit_ && (bits_[sector / 64] >> sector % 64 & 1) != 0;
  }
  size_t At(uint32_t sector) const {
    const auto found = byStart_.find(sector);
    return found == byStart_.end() ? kNone : found->second;
  }
  uint32_t Length(size_t file, LengthForm form) const {
    return InUnits(form, ripped_[file].length);
  }
  // The bits one entry's start gives: a number spread over the disc's sectors names a file's
  // first sector one time in (sectors / files).
  double StartBits() const {
    // With a limit of 300000 sectors and 300 starts, a random number hits one time in 1000, so a
    // match is worth about 10 bits. No starts would mean dividing by zero, hence the 0.
    return byStart_.empty() ? 0 : std::log2(double(limit_) / double(byStart_.size()));
  }
  // And its length: a number up to the longest file's names one file's length one time in that.
  double LengthBits(LengthForm form) const {
    // A longest file of 1 MiB gives 20 bits when lengths are in bytes, but 9 when they are in
    // 2048-byte sectors (512 of them). The floor of 2 keeps the logarithm at 1 bit or more.
    return std::log2(std::max<double>(2, longest_[size_t(form)]));
  }
  bool Empty() const { return byStart_.empty(); }
  uint32_t Limit() const { return limit_; }

private:
  const std::vector<RippedFile>& ripped_;
  std::unordered_map<uint32_t, size_t> byStart_;
  std::vector<uint64_t> bits_;
  uint32_t limit_ = 0;
  // Indexed by the value of the LengthForm itself, not by its place in kLengths, so a form
  // numbered 4 or higher needs a larger array.
  uint32_t longest_[4] = {};
};

struct Hit {
  uint32_t at = 0; // the start field's first byte
  size_t file = 0;
};

// Both halves must be decimal digits: 0x59 passes and reads as 59, 0x5A does not. FromBcd gives a
// meaningful number only for bytes that pass.
bool BcdByte(uint8_t value) { return (value >> 4) < 10 && (value & 15) < 10; }
uint32_t FromBcd(uint8_t value) { return (value >> 4) * 10u + (value & 15); }

// For each byte value, the start forms (bit i for kStarts[i]) in which it may stand as an entry's
// first, second, third and fourth byte of a sector below `limit`: most places of a file are
// passed over by four lookups.
struct ByteRoles {
  uint8_t at[4][256];
  explicit ByteRoles(uint32_t limit) {
    const uint32_t last = limit == 0 ? 0 : limit - 1;
    // The highest minute an entry can hold, lead-in included: for a last sector of 299999 it is
    // 300149 / 4500 = 66.
    const uint32_t minutes = (last + kLeadIn) / 4500;
    for (uint32_t v = 0; v < 256; ++v) {
      const bool bcd = BcdByte(uint8_t(v));
      // The forms with and without the lead-in share their bits, since the same limits on minutes,
      // seconds and frames hold for both; FindHits tells them apart by the sector.
      const uint8_t msf = uint8_t(1 << 5 | 1 << 6), bcds = uint8_t(1 << 3 | 1 << 4);
      const bool wide = last >= 1u << 24; // no cut by the high bytes
      at[0][v] =
          uint8_t(1 << 0 | 1 << 1 | ((wide || v <= last >> 24) ? 1 << 2 : 0) |
                  (bcd && FromBcd(uint8_t(v)) <= minutes ? bcds : 0) | (v <= minutes ? msf : 0));
      // For a last start sector of 299999 (0x493DF) the second byte of a big-endian number can be
      // 4 at most, and its first byte must be 0. The little-endian forms meet the same limit at
      // their third byte.
      at[1][v] = uint8_t(1 << 0 | 1 << 1 | ((wide || v <= last >> 16) ? 1 << 2 : 0) |
                         (bcd && FromBcd(uint8_t(v)) < 60 ? bcds : 0) | (v < 60 ? msf : 0));
      at[2][v] = uint8_t(((wide || v <= last >> 16) ? 1 << 0 | 1 << 1 : 0) | 1 << 2 |
                         (bcd && FromBcd(uint8_t(v)) < 75 ? bcds : 0) | (v < 75 ? msf : 0));
      // Le32 alone is cut by the fourth byte. Be32 can have any low byte, and the other forms end
      // before it.
      at[3][v] = uint8_t(0xFF & ~((wide || v <= last >> 24) ? 0 : 1 << 0));
    }
  }
};

// Every place of the bytes where a start field, read in each form, gives a file's first sector.
void FindHits(const std::vector<uint8_t>& bytes, const Starts& starts, const ByteRoles& roles,
              std::vector<Hit> (&hits)[kStartCount]) {
  const size_t n = bytes.size();
  const uint8_t* b = bytes.data();
  const auto test = [&](size_t form, uint32_t sector, size_t at) {
    if (!starts.Maybe(sector)) return;
    const size_t file = starts.At(sector);
    if (file != kNone) hits[form].push_back({uint32_t(at), file});
  };
  // Goes on to the last three bytes, where a three-byte form still fits. Hits are added in rising
  // order of place, and Chains relies on that when it subtracts one place from the next.
  for (size_t at = 0; at + 3 <= n; ++at) {
    const uint32_t b0 = b[at], b1 = b[at + 1], b2 = b[at + 2];
    const bool four = at + 4 <= n;
    const uint32_t b3 = four ? b[at + 3] : 0;
    // A form stays when all its bytes are possible. Where the file ends after three bytes, the two
    // four-byte forms, Le32 and Be32, are taken out instead of being tested on a made-up zero.
    const uint32_t forms = roles.at[0][b0] & roles.at[1][b1] & roles.at[2][b2] &
                           (four ? roles.at[3][b3] : ~(1u << 0 | 1u << 2));
    if (forms == 0) continue;
    if (forms & 1 << 1) test(1, b0 | b1 << 8 | b2 << 16, at);
    if (forms & 1 << 0) test(0, b0 | b1 << 8 | b2 << 16 | b3 << 24, at);
    if (forms & 1 << 2) test(2, b0 << 24 | b1 << 16 | b2 << 8 | b3, at);
    if (forms & 1 << 3) {
      // The BCD bytes 00 02 16 give 0 * 4500 + 2 * 75 + 16 = 166 frames: sector 166 in form 3, and
      // sector 16 in form 4, which takes off the lead-in.
      const uint32_t frames =
          FromBcd(uint8_t(b0)) * 4500 + FromBcd(uint8_t(b1)) * 75 + FromBcd(uint8_t(b2));
      test(3, frames, at);
      // Below 150 the unsigned subtraction would wrap to a huge sector number.
      if (frames >= kLeadIn) test(4, frames - kLeadIn, at);
    }
    if (forms & 1 << 5) {
      const uint32_t frames = b0 * 4500 + b1 * 75 + b2;
      test(5, frames, at);
      if (frames >= kLeadIn) test(6, frames - kLeadIn, at);
    }
  }
}

// Bits of evidence a run needs: a run of starts alone, one with lengths.
struct Needed {
  double starts = 0, lengths = 0;
};

struct Candidate {
  size_t holder = 0;
  discrules::TableForm form;
  // One element for each stride of the run, kNone where the entry names no file, so the index is
  // also the entry's position.
  std::vector<size_t> names;
  uint32_t files = 0;
  double bits = 0;
  double needed = 0;                                // what its kind of reading needs
  uint32_t first = 0, end = 0;                      // the bytes its entries take
  std::vector<std::pair<uint32_t, size_t>> mapping; // (start field's byte, file) of its names
};

// Counts distinct files, so a value that repeats adds no evidence: the names 5, 5, kNone, 7 count
// as 2.
uint32_t Different(const std::vector<size_t>& names) {
  std::set<size_t> files(names.begin(), names.end());
  files.erase(kNone);
  return uint32_t(files.size());
}

class Search {
public:
  Search(const RippedVolume& volume, const std::vector<RippedFile>& ripped, Needed neededBits)
      : volume_(volume), ripped_(ripped), starts_(volume, ripped), roles_(starts_.Limit()),
        needed_(neededBits) {}

  const Starts& starts() const { return starts_; }

  void In(size_t holder, const std::vector<uint8_t>& bytes) {
    std::vector<Hit> hits[kStartCount];
    FindHits(bytes, starts_, roles_, hits);
    for (size_t form = 0; form < kStartCount; ++form) Chains(holder, bytes, form, hits[form]);
  }

  // What Judge found in all the files searched so far. The failing runs are kept for the message
  // that tells how near the likeliest one came.
  std::vector<Candidate> passing, failing;

private:
  void Chains(size_t holder, const std::vector<uint8_t>& bytes, size_t form,
              const std::vector<Hit>& hits) {
    if (hits.size() < 2) return;
    std::unordered_map<uint32_t, size_t> at;
    for (const Hit& hit : hits) at.emplace(hit.at, hit.file);
    const auto fileAt = [&](int64_t place) -> size_t {
      if (place < 0) return kNone;
      const auto found = at.find(uint32_t(place));
      return found == at.end() ? kNone : found->second;
    };
    const uint32_t width = discrules::StartWidth(kStarts[form]);
    // The furthest two neighbouring hits of one run can lie apart: the longest allowed gap of
    // nameless entries between them, at the widest stride.
    const uint32_t reach = (kLongestFormGap + 1) * kWidestStride;
    for (size_t h = 0; h < hits.size(); ++h) {
      // The strides at which a later hit lies within reach: in most files none.
      std::set<uint32_t> strides;
      for (size_t next = h + 1; next < hits.size() && hits[next].at - hits[h].at <= reach; ++next) {
        // The two hits may be neighbours or have nameless entries between them, so the distance is
        // also divided: 24 bytes may be one stride of 24, two of 12 or three of 8, as far as the
        // gap limit allows. A stride narrower than the start field would make entries overlap.
        const uint32_t distance = hits[next].at - hits[h].at;
        for (uint32_t steps = 1; steps <= kLongestFormGap + 1; ++steps)
          if (distance % steps == 0 && distance / steps >= width &&
              distance / steps <= kWidestStride)
            strides.insert(distance / steps);
      }
      for (const uint32_t stride : strides) {
        bool first = true;
        // A hit within the allowed gap behind this one, at the same stride, means that the run was
        // already followed from there. Without this test each tail of a table would be judged
        // again as a run of its own.
        for (uint32_t back = 1; back <= kLongestFormGap + 1 && first; ++back)
          first = fileAt(int64_t(hits[h].at) - int64_t(back) * stride) == kNone;
        if (!first) continue;
        std::vector<size_t> names;
        uint32_t gap = 0;
        // Follows the run until the file ends or more than kLongestFormGap entries in a row name
        // nothing. A hit sets the gap back to 0, so a table may have several short gaps.
        for (uint64_t place = hits[h].at; place + width <= bytes.size() && gap <= kLongestFormGap;
             place += stride) {
          names.push_back(fileAt(int64_t(place)));
          gap = names.back() == kNone ? gap + 1 : 0;
        }
        while (!names.empty() && names.back() == kNone) names.pop_back();
        if (Different(names) >= kShortestFormTable)
          Judge(holder, bytes, form, hits[h].at, stride, names);
      }
    }
  }

  // The run's best reading: its starts alone, or with a length field beside them that agrees (the
  // one whose evidence is furthest beyond what its kind needs); then a check byte that agrees in every entry it names.
  void Judge(size_t holder, const std::vector<uint8_t>& bytes, size_t form, uint32_t first,
             uint32_t stride, const std::vector<size_t>& hits) {
    const StartForm start = kStarts[form];
    const int32_t width = int32_t(discrules::StartWidth(start));
    Candidate best;
    best.names = hits;
    best.files = Different(hits);
    best.bits = best.files * starts_.StartBits();
    // Margins are compared, not bits, since a reading with lengths has more to prove. Four files
    // at 10 bits against a need of 35 leave 5; three files at 10 + 20 bits against 50 leave 40 and
    // win, though they name fewer. The margin may start below zero, so a run too weak by its
    // starts can still pass by its lengths.
    double bestMargin = best.bits - needed_.starts; // evidence beyond what its kind needs
    int32_t bestLength = 0;
    LengthForm bestForm = LengthForm::None;
    const auto fits = [&](int32_t low, int32_t high) { return high - low <= int32_t(stride); };
    for (const LengthForm length : kLengths) {
      // Places count from the start field's first byte, negative ones lying before it. With a
      // stride of 8 and a four-byte start, -4 and 4 are left once overlaps and entries wider than
      // the stride are passed over.
      for (int32_t at = -int32_t(stride) + 4; at <= int32_t(stride) - 4; ++at) {
        if (at > -4 && at < width) continue; // overlaps the start
        if (!fits(std::min(0, at), std::max(width, at + 4))) continue;
        if (int64_t(first) + at < 0) continue;
        std::vector<size_t> names(hits.size(), kNone);
        // An entry whose length disagrees does not end the reading; it becomes one that names no
        // file, and the files that remain must carry the evidence.
        for (size_t k = 0; k < hits.size(); ++k) {
          const int64_t place = int64_t(first) + int64_t(k) * stride + at;
          if (hits[k] == kNone || place + 4 > int64_t(bytes.size())) continue;
          if (byteorder::GetLittle32(bytes.data() + place) == starts_.Length(hits[k], length))
            names[k] = hits[k];
        }
        const uint32_t files = Different(names);
        const double bits = files * (starts_.StartBits() + starts_.LengthBits(length));
        if (files >= kShortestFormTable && bits - needed_.lengths > bestMargin) {
          bestMargin = bits - needed_.lengths;
          best.names = names;
          best.files = files;
          best.bits = bits;
          bestLength = at;
          bestForm = length;
        }
      }
    }
    while (!best.names.empty() && best.names.back() == kNone) best.names.pop_back();
    // The length field may have ruled out entries at the front, so the table begins at the first
    // one still named, and the start position moves on by as many strides.
    size_t lead = 0;
    while (lead < best.names.size() && best.names[lead] == kNone) ++lead;
    best.names.erase(best.names.begin(), best.names.begin() + ptrdiff_t(lead));
    first += uint32_t(lead) * stride;

    // The bytes an entry covers, counted from its start field: a four-byte start with its length
    // at -4 covers -4 up to, but not including, 4.
    int32_t low = std::min(0, bestForm == LengthForm::None ? 0 : bestLength);
    int32_t high = std::max(width, bestForm == LengthForm::None ? width : bestLength + 4);
    // A check byte by the table rule, where one byte of every named entry carries it.
    bool checked = false;
    int32_t checkAt = 0;
    // Tries the bytes that still fit into one stride with the fields found: for a span of 0 to 8
    // and a stride of 12, from -4 to 11. The first place that agrees is kept.
    for (int32_t at = int32_t(high) - int32_t(stride); at < low + int32_t(stride) && !checked;
         ++at) {
      if (at >= 0 && at < width) continue;
      if (bestForm != LengthForm::None && at >= bestLength && at < bestLength + 4) continue;
      if (!fits(std::min(low, at), std::max(high, at + 1)) || int64_t(first) + at < 0) continue;
      // Unlike the length, the check must agree in each named entry: one that differs, or lies
      // past the file's end, rules the place out. It adds no bits; it only completes the form.
      bool all = true;
      for (size_t k = 0; k < best.names.size() && all; ++k) {
        const size_t file = best.names[k];
        const int64_t place = int64_t(first) + int64_t(k) * stride + at;
        if (file == kNone) continue;
        all = place < int64_t(bytes.size()) &&
              bytes[size_t(place)] == discrules::CheckByteUnder(
                                          discrules::CheckRule::Xor,
                                          discrules::IsTableStreamName(volume_.entries[file].name),
                                          ripped_[file].check);
      }
      if (all) {
        checked = true;
        checkAt = at;
      }
    }
    if (checked) {
      low = std::min(low, checkAt);
      high = std::max(high, checkAt + 1);
    }

    discrules::TableForm& table = best.form;
    // From here on places count from the entry's first byte. A start at byte 100 with its length
    // at -4 gives low = -4, so the table's offset is 96, startAt 4 and lengthAt 0.
    table.offset = uint32_t(int64_t(first) + low);
    table.stride = stride;
    table.start = start;
    table.startAt = uint32_t(-low);
    table.length = bestForm;
    table.lengthAt = uint32_t(bestLength - low);
    if (checked) {
      table.check = discrules::CheckForm::Xor;
      table.checkAt = uint32_t(checkAt - low);
    }
    // Every entry lies whole in the file.
    while (!best.names.empty() &&
           uint64_t(table.offset) + uint64_t(best.names.size()) * stride > bytes.size())
      best.names.pop_back();
    while (!best.names.empty() && best.names.back() == kNone) best.names.pop_back();
    // Cutting entries that run past the file's end may have lost names, so files and bits are
    // counted anew before the run is judged.
    best.files = Different(best.names);
    if (best.files < kShortestFormTable) return;
    best.bits = best.files * (starts_.StartBits() +
                              (bestForm == LengthForm::None ? 0 : starts_.LengthBits(bestForm)));
    // Without a length field the sum above leaves -low here, which is not 0 when a check byte
    // stands before the start.
    if (table.length == LengthForm::None) table.lengthAt = 0;
    table.count = uint32_t(best.names.size());
    best.holder = holder;
    best.first = table.offset;
    best.end = table.offset + table.count * stride;
    // Keyed by the byte where the start field lies, so two readings with different strides or
    // widths compare equal when they name the same files at the same places.
    for (size_t k = 0; k < best.names.size(); ++k)
      if (best.names[k] != kNone)
        best.mapping.emplace_back(table.offset + uint32_t(k) * stride + table.startAt,
                                  best.names[k]);
    best.needed = table.length == LengthForm::None ? needed_.starts : needed_.lengths;
    (best.bits >= best.needed ? passing : failing).push_back(std::move(best));
  }

  const RippedVolume& volume_;
  const std::vector<RippedFile>& ripped_;
  // Must stay declared before roles_: members are built in this order, and roles_ is built from
  // starts_.Limit().
  Starts starts_;
  ByteRoles roles_;
  Needed needed_;
};

std::string Shown(const RippedVolume& volume, size_t entry) {
  return "\\" + volume.entries[entry].path;
}

std::string Describe(const RippedVolume& volume, const Candidate& table) {
  return Shown(volume, table.holder) + " at byte " + std::to_string(table.form.offset) + ": " +
         std::to_string(table.form.count) + " entries of " + std::to_string(table.form.stride) +
         " bytes (" + discrules::FieldsOf(table.form) + ") naming " + std::to_string(table.files) +
         " files";
}

// Entries of a 32-bit length in bytes followed by the start sector. Both little-endian widths
// count, as a sector below 2^24 reads the same in three bytes as in four.
bool BootForm(const discrules::TableForm& form) {
  return form.stride == 8 && form.length == LengthForm::Bytes && form.lengthAt == 0 &&
         form.startAt == 4 && (form.start == StartForm::Le24 || form.start == StartForm::Le32);
}

// The ends are exclusive: tables at 100 to 140 and 140 to 180 of one file stand side by side and
// do not overlap.
bool Overlap(const Candidate& a, const Candidate& b) {
  return a.holder == b.holder && a.first < b.end && b.first < a.end;
}

} // namespace

FormSearch FindFormTables(const RippedVolume& volume, const std::vector<RippedFile>& ripped,
                          const std::function<std::vector<uint8_t>(size_t)>& read,
                          const SkippedBytes& skip) {
  FormSearch result;
  std::vector<size_t> holders;
  uint64_t searched = 0;
  for (size_t i = 1; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.isDirectory || entry.stream || !ripped[i].carried || ripped[i].length < 8 ||
        ripped[i].length > kLargestSearched)
      continue;
    holders.push_back(i);
    searched += ripped[i].length;
  }
  // The readings tried: every byte, in every start form and stride; with a length field, that
  // many again in each length form at each place beside the start. Each kind of reading is judged
  // against its own count.
  const double starts = double(std::max<uint64_t>(searched, 1)) * kWidestStride * kStartCount;
  const Needed needed{std::log2(starts) + kMarginBits,
                      std::log2(starts * double(std::size(kLengths)) * 2 * kWidestStride) +
                          kMarginBits};
  Search search(volume, ripped, needed);
  if (!search.starts().Empty())
    for (const size_t holder : holders) search.In(holder, read(holder));

  std::vector<Candidate> runs;
  // In the file named by skip, runs in the boot form and runs that touch the skipped bytes are
  // left out; other tables in that file remain.
  for (Candidate& run : search.passing)
    if (run.holder != skip.file ||
        !(BootForm(run.form) || (run.first < skip.end && skip.first < run.end)))
      runs.push_back(std::move(run));
  // Most files first; of readings that name as many, the one with more evidence, then the one of
  // fewer entries (the stride of the table, not a fraction of it), then the wider start.
  std::stable_sort(runs.begin(), runs.end(), [](const Candidate& a, const Candidate& b) {
    if (a.files != b.files) return a.files > b.files;
    if (a.bits != b.bits) return a.bits > b.bits;
    if (a.form.count != b.form.count) return a.form.count < b.form.count;
    return discrules::StartWidth(a.form.start) > discrules::StartWidth(b.form.start);
  });
  std::vector<Candidate> taken;
  std::vector<bool> rivalled;
  for (Candidate& run : runs) {
    bool keep = true;
    // The runs come best first, so one that overlaps a table already taken gives way to it.
    for (size_t t = 0; t < taken.size() && keep; ++t) {
      if (!Overlap(run, taken[t])) continue;
      keep = false;
      // The same names read through a narrower field are the same table.
      if (run.mapping != taken[t].mapping && run.files == taken[t].files && !rivalled[t]) {
        // The disputed table stays in taken, where it still keeps out weaker runs over the same
        // bytes, but it is not given out as a result. The mark also limits the message to one
        // rival.
        rivalled[t] = true;
        result.said.push_back("two readings of the same bytes name as many files, so neither is "
                              "taken (a TABLEAT line names the one the game reads): " +
                              Describe(volume, taken[t]) + "; " + Describe(volume, run));
      }
    }
    if (keep) {
      taken.push_back(std::move(run));
      rivalled.push_back(false);
    }
  }
  for (size_t t = 0; t < taken.size(); ++t) {
    if (rivalled[t]) continue;
    const Candidate& run = taken[t];
    result.said.push_back("table found in " + Describe(volume, run));
    for (size_t k = 0; k < run.names.size(); ++k)
      result.said.push_back("  entry " + std::to_string(k + 1) + ": " +
                            (run.names[k] == kNone ? "names no file, kept as it stands"
                                                   : Shown(volume, run.names[k])));
    result.tables.push_back({run.holder, run.form, run.names, run.files});
  }
  if (result.tables.empty() && result.said.empty()) {
    std::string line = "no table of files found in the " + std::to_string(holders.size()) +
                       " files searched (those of 2 MiB at most)";
    // Compared by the share of the needed bits reached, because runs with and without lengths are
    // held to different needs.
    const auto likeliest = std::max_element(search.failing.begin(), search.failing.end(),
                                            [](const Candidate& a, const Candidate& b) {
                                              return a.bits / a.needed < b.bits / b.needed;
                                            });
    if (likeliest != search.failing.end()) {
      // Bits for one file, from which the message works out how many would do: a need of 45 bits
      // at 10 a file gives 4.5, rounded up to 5.
      const double per = likeliest->bits / std::max(1u, likeliest->files);
      line += ": the likeliest run, in " + Describe(volume, *likeliest) +
              ", is too short for chance not to explain it (its form needs " +
              std::to_string(uint32_t(std::ceil(likeliest->needed / per))) + " files on this disc)";
    }
    result.said.push_back(line);
  }
  return result;
}

std::vector<std::string> FormTableLines(const FormSearch& search, const RippedVolume& volume,
                                        const std::string& root) {
  std::vector<std::string> lines;
  for (const FoundTable& table : search.tables) {
    // A copy, since the found form has no path yet and the search result stays as it is.
    discrules::TableForm form = table.form;
    form.file = root + "\\" + volume.entries[table.holder].path;
    lines.push_back(discrules::TableAtLine(form));
    // Entries that name no file get a line too, so the position of a line among the names remains
    // the position of its entry in the table.
    for (const size_t name : table.names)
      lines.push_back(std::string(discrules::kNamesKeyword) + " " +
                      (name == kNone ? std::string(discrules::kNoFileName)
                                     : root + "\\" + volume.entries[name].path));
  }
  return lines;
}

} // namespace vellisk::ripcd
