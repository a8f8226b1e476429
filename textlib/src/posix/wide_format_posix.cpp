// A printf-style formatter for 16-bit format texts, where the run-time offers only 32-bit wide
// formatting. It follows the Windows run-time's wide conventions: %s and %c take 16-bit units,
// %S and %C (or %hs, %hc) take bytes, each byte b becoming unit b; %ls and %ws are 16-bit as
// well. Numbers are formatted by the run-time's byte formatter and widened. %n is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "../text_services.h"

namespace textlib {
namespace {

const long long Rejected = -1;
// Bound for widths and for precisions written as digits, one below the largest 32-bit int.
const long long LongestField = 0x7FFFFFFE;

// Writes what fits into the block (keeping room for the terminator) and counts everything.
class Output {
public:
  Output(GChar* out, long long capacity) : m_out(out), m_capacity(capacity) {}
  // Counts a unit even when it is not stored, so the total is the full length of the text. With a
  // capacity of 5, units 0 to 3 are stored and index 4 stays free for the zero.
  void Put(GChar unit) {
    if (m_out && m_count < m_capacity - 1) m_out[m_count] = unit;
    ++m_count;
  }
  void Pad(long long n, GChar unit) {
    for (; n > 0; --n) Put(unit);
  }
  // Ends the text after its last stored unit and returns the full length without the zero. Seven
  // units put into a capacity of 5 leave four units and a zero, and the result 7 tells the caller
  // that the text was cut.
  long long Finish() {
    if (m_out) m_out[m_count < m_capacity - 1 ? m_count : m_capacity - 1] = 0;
    return m_count;
  }

private:
  GChar* m_out;
  long long m_capacity;
  long long m_count = 0;
};

// Wrapping the list lets helpers take arguments from it by reference on every ABI.
struct Arguments {
  va_list list;
};

enum class Size {
  Default,
  Char,
  Short,
  Long,
  LongLong,
  LongDouble,
  IntMax,
  SizeT,
  PtrDiff,
  Int32,
  Wide
};

// One parsed conversion. A '-' is kept in `left` and not in `flags`, because a negative `*` width
// sets it too.
struct Spec {
  std::string flags;
  bool left = false;
  long long width = 0;
  long long precision = -1; // -1: none
  Size size = Size::Default;
  GChar conversion = 0;
};

bool IsFlag(GChar u) { return u == '-' || u == '+' || u == ' ' || u == '#' || u == '0'; }

// Without digits the value is 0 and the call succeeds, so "%.f" has precision 0, not none. The
// bound is tested after each digit, which keeps `value` far from overflow.
bool ReadNumber(const GChar*& f, long long& value) {
  value = 0;
  while (*f >= '0' && *f <= '9') {
    value = value * 10 + (*f++ - '0');
    if (value > LongestField) return false;
  }
  return true;
}

bool StartsWith(const GChar* f, const char* text) {
  for (; *text; ++text, ++f)
    if (*f != static_cast<unsigned char>(*text)) return false;
  return true;
}

Size ReadSize(const GChar*& f) {
  struct Modifier {
    const char* text;
    Size size;
  };
  // Longer modifiers first, so "ll" is not read as "l".
  static const Modifier modifiers[] = {
      {"hh", Size::Char}, {"ll", Size::LongLong}, {"I64", Size::LongLong}, {"I32", Size::Int32},
      {"h", Size::Short}, {"l", Size::Long},      {"L", Size::LongDouble}, {"j", Size::IntMax},
      {"z", Size::SizeT}, {"t", Size::PtrDiff},   {"I", Size::SizeT},      {"w", Size::Wide},
  };
  for (const Modifier& m : modifiers) {
    if (StartsWith(f, m.text)) {
      f += std::char_traits<char>::length(m.text);
      return m.size;
    }
  }
  return Size::Default;
}

// Reads flags, width, precision, size and letter in that order. Each `*` takes its int from the
// list at once, so the arguments must come as width, precision, value.
bool ReadSpec(const GChar*& f, Arguments& args, Spec& conv) {
  for (; IsFlag(*f); ++f) {
    if (*f == '-')
      conv.left = true;
    else
      conv.flags += static_cast<char>(*f);
  }
  if (*f == '*') {
    ++f;
    // Held in 64 bits so that the smallest int can be negated; the result, 2147483648, is then
    // refused by the bound.
    long long width = va_arg(args.list, int);
    if (width < 0) {
      conv.left = true;
      width = -width;
    }
    if (width > LongestField) return false;
    conv.width = width;
  } else if (!ReadNumber(f, conv.width)) {
    return false;
  }
  if (*f == '.') {
    ++f;
    if (*f == '*') {
      ++f;
      int precision = va_arg(args.list, int);
      conv.precision = precision < 0 ? -1 : precision;
    } else if (!ReadNumber(f, conv.precision)) {
      return false;
    }
  }
  conv.size = ReadSize(f);
  conv.conversion = *f;
  // The format ended inside a conversion. `f` is left on the terminator, not moved past it.
  if (!conv.conversion) return false;
  ++f;
  return true;
}

// PutField and EndField pad on opposite sides, so just one of them acts for a given field. Padding
// is done with spaces even when the '0' flag is set, and a text longer than the width gets none.
void PutField(Output& out, const Spec& conv, long long length) {
  if (!conv.left) out.Pad(conv.width - length, ' ');
}

void EndField(Output& out, const Spec& conv, long long length) {
  if (conv.left) out.Pad(conv.width - length, ' ');
}

const GChar NullText[] = {'(', 'n', 'u', 'l', 'l', ')', 0};

// The precision is tested before the unit is read, so a text with a precision needs no terminator
// if it has at least that many units. Going through the unsigned type makes byte 0xE9 unit 0x00E9
// where char is signed, not 0xFFE9.
template <typename Unit> void PutText(Output& out, const Spec& conv, const Unit* text) {
  long long length = 0;
  while ((conv.precision < 0 || length < conv.precision) && text[length]) ++length;
  PutField(out, conv, length);
  for (long long i = 0; i < length; ++i)
    out.Put(static_cast<GChar>(static_cast<typename std::make_unsigned<Unit>::type>(text[i])));
  EndField(out, conv, length);
}

void PutUnit(Output& out, const Spec& conv, GChar unit) {
  PutField(out, conv, 1);
  out.Put(unit);
  EndField(out, conv, 1);
}

// Both the wide and the byte forms of %s and %c; the conversion letter in capitals swaps them.
bool IsWideText(const Spec& conv) {
  bool capital = conv.conversion == 'S' || conv.conversion == 'C';
  if (conv.size == Size::Short) return false;
  if (conv.size == Size::Long || conv.size == Size::Wide) return true;
  return !capital;
}

// Rebuilds the conversion for snprintf with `*` values already turned into digits and the size in
// the C library's spelling: "%-08.3I64d" becomes "%0-8.3lld". Precision 0 must be written out,
// since it differs from none.
std::string NarrowSpec(const Spec& conv, const char* size) {
  std::string text = "%" + conv.flags;
  if (conv.left) text += '-';
  if (conv.width > 0) text += std::to_string(conv.width);
  if (conv.precision >= 0) text += "." + std::to_string(conv.precision);
  return text + size + static_cast<char>(conv.conversion);
}

// `T` must be the type that `format` names, because snprintf cannot check it. Results of up to 127
// characters fit the small buffer; for "%200d" the first call reports 200 and a second one fills a
// string of 201 bytes.
template <typename T> bool PutNarrow(Output& out, const std::string& format, T value) {
  char small[128];
  int length = std::snprintf(small, sizeof small, format.c_str(), value);
  if (length < 0) return false;
  if (static_cast<size_t>(length) < sizeof small) {
    for (int i = 0; i < length; ++i) out.Put(static_cast<unsigned char>(small[i]));
    return true;
  }
  std::string large(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(&large[0], large.size(), format.c_str(), value);
  for (int i = 0; i < length; ++i) out.Put(static_cast<unsigned char>(large[i]));
  return true;
}

// Char and short arguments arrive promoted to int, so they are fetched as int and the "hh" or "h"
// in the format narrows them again: %hhd with 300 prints 44.
bool PutSigned(Output& out, const Spec& conv, Arguments& args) {
  switch (conv.size) {
  case Size::Char: return PutNarrow(out, NarrowSpec(conv, "hh"), va_arg(args.list, int));
  case Size::Short: return PutNarrow(out, NarrowSpec(conv, "h"), va_arg(args.list, int));
  case Size::Long: return PutNarrow(out, NarrowSpec(conv, "l"), va_arg(args.list, long));
  case Size::LongLong:
  case Size::LongDouble:
    return PutNarrow(out, NarrowSpec(conv, "ll"), va_arg(args.list, long long));
  case Size::IntMax: return PutNarrow(out, NarrowSpec(conv, "j"), va_arg(args.list, intmax_t));
  case Size::SizeT:
  case Size::PtrDiff: return PutNarrow(out, NarrowSpec(conv, "t"), va_arg(args.list, ptrdiff_t));
  default: return PutNarrow(out, NarrowSpec(conv, ""), va_arg(args.list, int));
  }
}

bool PutUnsigned(Output& out, const Spec& conv, Arguments& args) {
  switch (conv.size) {
  case Size::Char: return PutNarrow(out, NarrowSpec(conv, "hh"), va_arg(args.list, unsigned));
  case Size::Short: return PutNarrow(out, NarrowSpec(conv, "h"), va_arg(args.list, unsigned));
  case Size::Long: return PutNarrow(out, NarrowSpec(conv, "l"), va_arg(args.list, unsigned long));
  case Size::LongLong:
  case Size::LongDouble:
    return PutNarrow(out, NarrowSpec(conv, "ll"), va_arg(args.list, unsigned long long));
  case Size::IntMax: return PutNarrow(out, NarrowSpec(conv, "j"), va_arg(args.list, uintmax_t));
  case Size::SizeT:
  case Size::PtrDiff: return PutNarrow(out, NarrowSpec(conv, "z"), va_arg(args.list, size_t));
  default: return PutNarrow(out, NarrowSpec(conv, ""), va_arg(args.list, unsigned));
  }
}

// Takes the value from the list with the type that letter and size imply; a wrong type here would
// also misplace the arguments after it. False makes Run reject the whole format.
bool PutConversion(Output& out, const Spec& conv, Arguments& args) {
  switch (conv.conversion) {
  case 'd':
  case 'i': return PutSigned(out, conv, args);
  case 'u':
  case 'o':
  case 'x':
  case 'X': return PutUnsigned(out, conv, args);
  case 'e':
  case 'E':
  case 'f':
  case 'F':
  case 'g':
  case 'G':
  case 'a':
  case 'A':
    if (conv.size == Size::LongDouble)
      return PutNarrow(out, NarrowSpec(conv, "L"), va_arg(args.list, long double));
    // A float is promoted to double when passed, so sizes other than L are dropped here.
    return PutNarrow(out, NarrowSpec(conv, ""), va_arg(args.list, double));
  case 'p': return PutNarrow(out, NarrowSpec(conv, ""), va_arg(args.list, void*));
  case 'c':
  case 'C':
    if (IsWideText(conv))
      PutUnit(out, conv, static_cast<GChar>(va_arg(args.list, int)));
    else
      PutUnit(out, conv, static_cast<unsigned char>(va_arg(args.list, int)));
    return true;
  case 's':
  case 'S':
    if (IsWideText(conv)) {
      const GChar* text = va_arg(args.list, const GChar*);
      PutText(out, conv, text ? text : NullText);
    } else {
      const char* text = va_arg(args.list, const char*);
      if (text)
        PutText(out, conv, text);
      else
        PutText(out, conv, NullText);
    }
    return true;
  // Takes no value, and a width is ignored: "%5%" gives a single '%'.
  case '%': out.Put('%'); return true;
  default: // %n among them: writing through an argument is not offered
    return false;
  }
}

long long Run(GChar* block, long long capacity, const GChar* format, va_list list) {
  if (!format) return Rejected;
  Output out(block, capacity);
  Arguments args;
  // Working on a copy leaves the caller's list where it was, so the same list can serve for
  // measuring and then for formatting.
  va_copy(args.list, list);
  bool accepted = true;
  for (const GChar* f = format; *f && accepted;) {
    if (*f != '%') {
      out.Put(*f++);
      continue;
    }
    ++f;
    Spec conv;
    // A failure ends the loop through `accepted` instead of returning, so that va_end still runs
    // and Finish still terminates what was written so far.
    accepted = ReadSpec(f, args, conv) && PutConversion(out, conv, args);
  }
  va_end(args.list);
  long long count = out.Finish();
  return accepted ? count : Rejected;
}

} // namespace

// The result leaves out the terminator, so a block for the whole text needs one unit more.
long long MeasureFormat(const GChar* format, va_list args) { return Run(nullptr, 0, format, args); }

long long FormatInto(GChar* out, int capacity, const GChar* format, va_list args) {
  // Finish writes its zero at `capacity - 1` at the latest, which needs room for at least one
  // unit.
  if (capacity <= 0) return Rejected;
  return Run(out, capacity, format, args);
}

} // namespace textlib
