// GString on arbitrary sequences of operations on two strings, each checked against a model kept
// as std::u16string: the result of every operation, the full counted text (inner zero units
// included) after it, the zero after the last unit, the position and length errors, and the
// scratch buffer between GetBuffer and ReleaseBuffer. Arguments include null pointers, pointers
// into a string's own text and positions on and around every edge.
#include "fuzz/common/check.h"
#include "fuzz/common/model_text.h"
#include "gstring.h"
#include "sys_string.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using vellisk::fuzzing::Decimal;
using vellisk::fuzzing::IsWhiteSpace;
using vellisk::fuzzing::OpReader;
using vellisk::fuzzing::Units;
using vellisk::fuzzing::UpToZero;
using vellisk::fuzzing::Widened;

namespace {

// One below the largest int (0x7FFFFFFF), so a length plus its terminator still fits an int.
constexpr int kMaxLength = 0x7FFFFFFE;

// A growth that the rules allow but that would take gigabytes is made small; one past the
// largest length stays, since it must fail before anything is allocated.
int Affordable(int count, int length) {
  // Subtracting the length keeps the test itself from overflowing. With length 10, a count of 5000
  // becomes 300, while 2147483640 exceeds 2147483636 and is returned as it is. Negative counts
  // also pass through unchanged.
  return count > 300 && count <= kMaxLength - length ? 300 : count;
}

// The failures a rule can demand: TooLong stands for std::length_error, BadPosition for
// std::out_of_range.
enum class Failure { None, TooLong, BadPosition };

// A string under test and what it must hold. An operation has to change string and model alike,
// because CheckSlot compares them after the step. A held buffer has its own model: what is written
// there must not show in the text until ReleaseBuffer.
struct Slot {
  std::unique_ptr<GString> string = std::make_unique<GString>();
  Units model;
  GChar* buffer = nullptr; // from GetBuffer, until ReleaseBuffer
  Units bufferModel;       // its n units and nothing of what lies past them
};

// Takes the units by count and not up to a zero, so inner zero units are part of the comparison.
Units RawOf(const GString& s) {
  const GChar* text = s;
  return Units(text, size_t(s.GetLength()));
}

// Reads the string through its public calls only. The text and a held buffer are checked
// independently, so an operation on the string must leave the units of an outstanding buffer and
// their closing zero as they were.
void CheckSlot(const Slot& slot) {
  const GString& s = *slot.string;
  const GChar* text = s;
  FUZZ_CHECK(s.GetLength() == int(slot.model.size()));
  FUZZ_CHECK(s.GetSize() == s.GetLength());
  FUZZ_CHECK(s.IsEmpty() == (slot.model.empty() ? 1 : 0));
  FUZZ_CHECK(RawOf(s) == slot.model);
  FUZZ_CHECK(text[s.GetLength()] == 0);
  if (slot.buffer) {
    FUZZ_CHECK(Units(slot.buffer, slot.bufferModel.size()) == slot.bufferModel);
    FUZZ_CHECK(slot.buffer[slot.bufferModel.size()] == 0);
  }
}

// Runs `operation` and compares what it threw with what the rules say it must throw.
template <typename Operation> void Expect(Failure failure, Operation operation) {
  // Only the two expected exception types are caught; any other leaves this function. The message
  // text is part of the rule too. A missing throw is found as well, since got then stays None.
  Failure got = Failure::None;
  try {
    operation();
  } catch (const std::length_error& e) {
    FUZZ_CHECK(std::string(e.what()) == "string too long");
    got = Failure::TooLong;
  } catch (const std::out_of_range& e) {
    FUZZ_CHECK(std::string(e.what()) == "invalid string position");
    got = Failure::BadPosition;
  }
  FUZZ_CHECK(got == failure);
}

// A zero-terminated copy of a text argument, for the calls that take a pointer.
struct TextArg {
  std::u16string units; // with its terminator
  bool null = false;
  const GChar* Get() const {
    return null ? nullptr : reinterpret_cast<const GChar*>(units.c_str());
  }
  Units Read() const { return null ? Units() : UpToZero(units); }
};

TextArg MakeText(OpReader& in, bool mayBeNull = true) {
  TextArg arg;
  // Null for byte values divisible by 10, 26 of the 256. With mayBeNull false no byte is taken
  // from the input at all.
  arg.null = mayBeNull && in.Byte() % 10 == 0;
  arg.units = in.Text(12);
  return arg;
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Folds ASCII letters only; other units are compared as they are.
char16_t Fold(char16_t unit) {
  return unit >= 'A' && unit <= 'Z' ? char16_t(unit - 'A' + 'a') : unit;
}

// Orders by unsigned units over the whole counted text, inner zeros included. When one text begins
// with the other, the shorter is less: "ab" against "abc" gives -1.
int ModelCompare(const Units& text, const Units& other) {
  const size_t n = std::min(text.size(), other.size());
  for (size_t i = 0; i < n; ++i)
    if (text[i] != other[i]) return text[i] < other[i] ? -1 : 1;
  return text.size() == other.size() ? 0 : text.size() < other.size() ? -1 : 1;
}

// The result is the difference of the first unequal folded units, not just its sign: "a" against
// "C" gives 97 - 99 = -2. Past its end a text reads as 0, so "ab" against "a" gives 98, and the
// loop ends at the latest where the left text does.
int ModelCompareNoCase(const Units& text, const Units& other) {
  const Units a = UpToZero(text), b = UpToZero(other);
  for (size_t i = 0;; ++i) {
    const int left = Fold(i < a.size() ? a[i] : 0), right = Fold(i < b.size() ? b[i] : 0);
    if (left == 0 || left != right) return left - right;
  }
}

// Turns npos into the -1 of the string's own searches. The text is searched by count, so a single
// zero unit as the needle finds an inner zero but not the terminator.
int FindIn(const Units& text, const Units& what, size_t from) {
  const size_t found = text.find(what, from);
  return found == Units::npos ? -1 : int(found);
}

// Algorithm of Replace with texts: the part before each match and what is left are taken up to
// their first zero unit.
int ModelReplace(Units& text, const Units& from, const Units* to) {
  // An empty search text matches nothing; without this return the loop would find it at position 0
  // forever.
  if (from.empty()) return 0;
  Units rest = text;
  Units result;
  int count = 0;
  // The search goes on in what follows the match, so inserted text is not searched again. "a,b,c"
  // with "," replaced by ";" gives "a;" with "b,c" left, then "a;b;" with "c" left, and a count of
  // 2. A null replacement only removes the matches.
  for (size_t at; (at = rest.find(from)) != Units::npos;) {
    result += UpToZero(rest.substr(0, at));
    if (to) result += *to;
    rest = UpToZero(rest.substr(at + from.size()));
    ++count;
  }
  // Without a match the text stays whole, inner zeros included. After a match, everything behind a
  // later zero unit is lost, because the rest was cut there.
  if (count > 0) text = result + rest;
  return count;
}

// Replaces the slot's string by one made with a constructor. The new string is finished in made
// before the old one is given up, so a constructor that throws leaves the slot as it was.
void Construct(OpReader& in, Slot& slot, const Slot& other) {
  std::unique_ptr<GString> made;
  Units model;
  const std::string bytes = in.Bytes(12);
  const TextArg text = MakeText(in);
  switch (in.Byte() % 8) {
  case 0: made = std::make_unique<GString>(); break;
  case 1:
    made = std::make_unique<GString>(bytes.c_str());
    model = UpToZero(Widened(bytes));
    break;
  case 2: {
    const auto* unsignedBytes = reinterpret_cast<const unsigned char*>(bytes.c_str());
    made = std::make_unique<GString>(unsignedBytes);
    model = UpToZero(Widened(bytes));
    break;
  }
  case 3: { // bytes and a count: exactly that many, zero bytes included
    // The bound counts the terminator of c_str() as well. Taken with the other bytes, it becomes a
    // zero unit at the end of the text. A negative count reads up to the first zero byte instead.
    const int count = in.Count(int(bytes.size()) + 1);
    made = std::make_unique<GString>(bytes.c_str(), count);
    model =
        count < 0 ? UpToZero(Widened(bytes)) : Widened(std::string(bytes.c_str(), size_t(count)));
    break;
  }
  case 4:
    made = std::make_unique<GString>(text.Get());
    model = text.Read();
    break;
  case 5: { // units and a count: zero units skipped
    // With units a, 0, b a count of 3 gives "ab", while -1 stops at the zero and gives "a". A null
    // pointer gives an empty text whatever the count.
    const int count = in.Count(int(text.units.size()));
    made = std::make_unique<GString>(text.Get(), count);
    if (!text.null && count == -1) model = text.Read();
    if (!text.null && count >= 0)
      for (int i = 0; i < count; ++i)
        if (text.units[size_t(i)] != 0) model += text.units[size_t(i)];
    break;
  }
  case 6: { // a unit and a count
    const GChar ch = GChar(in.Text(1).c_str()[0]);
    const int count = Affordable(in.Byte() % 4 == 0 ? in.Position(0) : in.Count(40), 0);
    // A negative count is a length failure here, like one past the largest length, and not an
    // empty text.
    const bool tooLong = count < 0 || count > kMaxLength;
    Expect(tooLong ? Failure::TooLong : Failure::None,
           [&] { made = std::make_unique<GString>(ch, count); });
    // Nothing was made, so the slot must keep its old string; going on would move a null pointer
    // into it.
    if (tooLong) return;
    model = Units(size_t(count), char16_t(ch));
    break;
  }
  // Copying a string stops at its first zero unit, although the source may count units beyond it.
  default: made = std::make_unique<GString>(*other.string); model = UpToZero(other.model);
  }
  slot.string = std::move(made);
  slot.model = model;
  slot.buffer = nullptr; // it went with the old string
  slot.bufferModel.clear();
}

// Each assignment replaces the whole text. Where the source is the string itself or part of it,
// the expected text is taken before the call, since the call overwrites what the source pointer
// refers to. The buffer fields stay as they are: assigning must not disturb a held buffer.
void Assign(OpReader& in, Slot& slot, const Slot& other, bool self) {
  GString& s = *slot.string;
  const std::string bytes = in.Bytes(12);
  const TextArg text = MakeText(in);
  switch (in.Byte() % 6) {
  case 0: {
    // Assigning a string to itself is no exception to the cut at the first zero: units a, 0, b
    // become "a".
    const Units source = UpToZero(self ? slot.model : other.model);
    const GString& from = self ? s : *other.string;
    FUZZ_CHECK(&(s = from) == &s);
    slot.model = source;
    break;
  }
  case 1:
    FUZZ_CHECK(&(s = bytes.c_str()) == &s);
    slot.model = UpToZero(Widened(bytes));
    break;
  case 2: {
    const bool null = in.Byte() % 8 == 0;
    s = reinterpret_cast<const unsigned char*>(null ? nullptr : bytes.c_str());
    slot.model = null ? Units() : UpToZero(Widened(bytes));
    break;
  }
  case 3:
    s = text.Get();
    slot.model = text.Read();
    break;
  case 4: { // from this string's own text
    // The offset may equal the length. The pointer then stands on the terminator and the result is
    // empty.
    const size_t from = in.Byte() % (slot.model.size() + 1);
    const Units source = UpToZero(slot.model.substr(from));
    s = static_cast<const GChar*>(s) + from;
    slot.model = source;
    break;
  }
  // A single unit is taken even when it is zero, giving a text of length 1 and not an empty one.
  default: {
    const GChar ch = GChar(text.units.empty() ? 0 : text.units[0]);
    s = ch;
    slot.model = Units(1, char16_t(ch));
  }
  }
}

// Copy from bytes, with a count and a start that can lie on or past the end. Each byte taken
// becomes one unit. The expected text is worked out from a snapshot of the bytes, since the source
// may be the string's own memory, which Copy rewrites.
void CopyBytes(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  std::string bytes = in.Bytes(12);
  bool own = in.Byte() % 4 == 0;
  size_t offset = 0;
  if (own) { // the bytes of this string's own text, its zero unit included
    // A text of n units has 2n + 2 bytes with its zero unit. The offset stays below that, so at
    // least one byte is left, and an odd offset starts in the middle of a unit.
    offset = in.Byte() % (2 * slot.model.size() + 2);
    const GChar* text = s;
    bytes.assign(reinterpret_cast<const char*>(text) + offset, 2 * slot.model.size() + 2 - offset);
  } else {
    bytes.push_back('\0');
  }
  // The start reaches one past the terminated bytes; available is then 0, so the subtraction below
  // it cannot wrap around.
  const int start = in.Byte() % (bytes.size() + 2);
  const size_t available = size_t(start) < bytes.size() ? bytes.size() - size_t(start) : 0;
  const int count = in.Count(int(available));
  // A zero byte is found in either case: the bytes end with the pushed one or with the string's
  // own zero unit.
  const size_t zero = bytes.find('\0');
  Units expected;
  if (count < 0) {
    if (size_t(start) < zero) expected = Widened(bytes.substr(size_t(start), zero - size_t(start)));
  } else if (!(start > 0 && size_t(start) >= zero)) {
    expected = Widened(bytes.substr(size_t(start), size_t(count)));
  }
  const char* source =
      own ? reinterpret_cast<const char*>(static_cast<const GChar*>(s)) + offset : bytes.c_str();
  s.Copy(source, count, start);
  slot.model = expected;
}

// Copy from units. Unlike bytes, a counted copy of units drops the zeros and goes on behind them:
// units a, 0, b with start 1 and count 2 give "b". A null source gives an empty text, and so does
// a count below -1.
void CopyUnits(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  const bool own = in.Byte() % 4 == 0;
  const TextArg text = MakeText(in);
  // The appended zero makes the size at least 1, so the remainder for start is defined and a start
  // on the terminator is tried too.
  const Units units = own ? slot.model + char16_t(0) : text.units + char16_t(0); // terminator
  const int start = in.Byte() % int(units.size());
  const int count = in.Count(int(units.size()) - start);
  Units expected;
  if (!text.null || own) {
    if (count == -1) {
      // The source is a text, read up to its first zero unit: a start past that zero is past its
      // end and gives nothing, as for bytes.
      if (size_t(start) <= UpToZero(units).size()) expected = UpToZero(units.substr(size_t(start)));
    } else if (count >= 0) {
      for (int i = 0; i < count; ++i)
        if (units[size_t(start + i)] != 0) expected += units[size_t(start + i)];
    }
  }
  const GChar* source = own ? static_cast<const GChar*>(s) : text.Get();
  s.Copy(source, count, start);
  slot.model = expected;
}

// Set with each text type. The source is read up to its first zero, a byte or a whole unit
// depending on the type, so the model has no inner zeros afterwards, except where an unknown type
// leaves the old text.
void SetRaw(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  switch (in.Byte() % 6) {
  case 0: {
    const std::string bytes = in.Bytes(12);
    s.Set(const_cast<char*>(bytes.c_str()), GString::GStringAnsi);
    slot.model = UpToZero(Widened(bytes));
    break;
  }
  case 1: { // UTF-8 of well-formed code points decodes exactly
    std::vector<char32_t> points;
    for (int n = in.Byte() % 6; n > 0; --n) {
      // The shift by 0, 8 or 16 bits reaches one-byte, middle and supplementary code points, and
      // the remainder keeps them below 0x110000: byte 0x12 shifted by 16 is 0x120000 and becomes
      // 0x10000.
      char32_t p = (char32_t(in.Byte()) << (8 * (in.Byte() % 3))) % 0x110000;
      // Surrogates have no well-formed UTF-8 form, and a zero would end the text early, so both
      // are exchanged for other code points.
      if (p >= 0xD800 && p < 0xE000) p = 0xFFFD;
      points.push_back(p == 0 ? U'a' : p);
    }
    std::string bytes = vellisk::fuzzing::Utf8Of(points);
    s.Set(const_cast<char*>(bytes.c_str()), GString::GStringUtf8);
    slot.model = vellisk::fuzzing::Utf16Of(points);
    break;
  }
  case 2: { // any bytes: the malformed ones become U+FFFD, none a zero unit
    const std::string bytes = in.Bytes(12);
    s.Set(const_cast<char*>(bytes.c_str()), GString::GStringUtf8);
    const Units ascii = UpToZero(Widened(bytes));
    if (std::all_of(ascii.begin(), ascii.end(), [](char16_t u) { return u < 0x80; })) {
      slot.model = ascii;
    } else {
      // How many U+FFFD a malformed run gives is not modelled. The model takes over the string's
      // own text, and only two bounds are checked: no zero unit, and no more units than bytes. The
      // second holds because even a four-byte sequence gives just two units.
      slot.model = RawOf(s);
      FUZZ_CHECK(slot.model.find(char16_t(0)) == Units::npos);
      FUZZ_CHECK(slot.model.size() <= ascii.size());
    }
    break;
  }
  case 3: {
    const TextArg text = MakeText(in, false);
    s.Set(const_cast<GChar*>(text.Get()), GString::GStringUtf16);
    slot.model = text.Read();
    break;
  }
  case 4: { // big-endian units, read byte by byte up to the first zero unit
    std::string bytes = in.Bytes(16);
    // An even number of bytes gets a whole zero unit. With an odd number the last byte pairs with
    // the first added zero (0x41 becomes the unit 0x4100), and the second added zero pairs with
    // the terminator that std::string keeps after its data.
    bytes.append(2, '\0');
    Units expected;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = char16_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
      if (unit == 0) break;
      expected += unit;
    }
    s.Set(const_cast<char*>(bytes.data()), GString::GStringUtf16BigEndian);
    slot.model = expected;
    break;
  }
  default: { // a type that is none of the four changes nothing
    const std::string bytes = in.Bytes(4);
    s.Set(const_cast<char*>(bytes.c_str()), static_cast<GString::GStringType>(4 + in.Byte() % 4));
  }
  }
}

// Reads and writes one unit. Only a negative index fails: at or past the end a read gives 0 and a
// write does nothing. Writing a zero unit inside the text leaves the length as it was.
void Access(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  const int length = int(slot.model.size());
  const int index = in.Position(length);
  const GChar ch = GChar(in.Text(1).c_str()[0]);
  const Failure failure = index < 0 ? Failure::BadPosition : Failure::None;
  switch (in.Byte() % 3) {
  case 0:
    Expect(failure,
           [&] { FUZZ_CHECK(s.GetAt(index) == (index < length ? slot.model[size_t(index)] : 0)); });
    break;
  case 1:
    Expect(failure, [&] {
      FUZZ_CHECK(static_cast<const GString&>(s)[index] ==
                 (index < length ? slot.model[size_t(index)] : 0));
    });
    break;
  default:
    Expect(failure, [&] { s.SetAt(index, ch); });
    if (index >= 0 && index < length) slot.model[size_t(index)] = ch;
  }
}

// Appended text goes behind the last counted unit and not at the first zero: units a, 0 with "b"
// appended become a, 0, b. The source itself is cut at its first zero. fromModel is taken before
// the call, since with self the string is both source and target.
void Appending(OpReader& in, Slot& slot, const Slot& other, bool self) {
  GString& s = *slot.string;
  const GString& from = self ? s : *other.string;
  const Units fromModel = UpToZero(self ? slot.model : other.model);
  switch (in.Byte() % 8) {
  case 0: {
    const TextArg text = MakeText(in);
    s.Append(text.Get());
    slot.model += text.Read();
    break;
  }
  case 1: { // from this string's own text
    const size_t at = in.Byte() % (slot.model.size() + 1);
    const Units source = UpToZero(slot.model.substr(at));
    s.Append(static_cast<const GChar*>(s) + at);
    slot.model += source;
    break;
  }
  case 2:
    s.Append(from);
    slot.model += fromModel;
    break;
  case 3: {
    const GChar ch = GChar(in.Text(1).c_str()[0]);
    // The present length is passed on, so a count is judged by the room left and not by the
    // largest length alone.
    const int count =
        Affordable(in.Byte() % 4 == 0 ? in.Position(0) : in.Count(40), int(slot.model.size()));
    s.Append(ch, count);
    // A count past the largest length is a failure that Append absorbs: nothing is appended.
    if (ch != 0 && count > 0 && count <= kMaxLength - int(slot.model.size()))
      slot.model += Units(size_t(count), char16_t(ch));
    break;
  }
  case 4:
    FUZZ_CHECK(&(s << from) == &s);
    slot.model += fromModel;
    break;
  case 5:
    FUZZ_CHECK(&(s += from) == &s);
    slot.model += fromModel;
    break;
  default: {
    const GChar ch = GChar(in.Text(1).c_str()[0]); // a zero unit is appended as well
    if (in.Byte() & 1)
      FUZZ_CHECK(&(s << ch) == &s);
    else
      FUZZ_CHECK(&(s += ch) == &s);
    slot.model += char16_t(ch);
  }
  }
}

// An index below 0 inserts at the front, one at or past the end appends, and neither fails. Insert
// returns the new length, which stays the same for a null text.
void Inserting(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  const int length = int(slot.model.size());
  const int index = in.Position(length);
  const size_t at = size_t(std::max(index, 0));
  switch (in.Byte() % 3) {
  case 0: {
    const GChar ch = GChar(in.Text(1).c_str()[0]);
    const int result = s.Insert(index, ch);
    // A zero unit counts only inside the text: in "ab" it makes the length 3 at index 1 but is
    // dropped at index 2.
    if (index >= length) {
      if (ch != 0) slot.model += char16_t(ch);
    } else {
      slot.model.insert(at, 1, char16_t(ch));
    }
    FUZZ_CHECK(result == int(slot.model.size()));
    break;
  }
  case 1: {
    const TextArg text = MakeText(in);
    const int result = s.Insert(index, text.Get());
    if (!text.null) {
      if (index >= length)
        slot.model += text.Read();
      else
        slot.model.insert(at, text.Read());
    }
    FUZZ_CHECK(result == int(slot.model.size()));
    break;
  }
  default: { // from this string's own text
    // The source lies in the text that the insertion shifts, so the expected units are copied out
    // first.
    const size_t from = in.Byte() % (slot.model.size() + 1);
    const Units source = UpToZero(slot.model.substr(from));
    const int result = s.Insert(index, static_cast<const GChar*>(s) + from);
    if (index >= length)
      slot.model += source;
    else
      slot.model.insert(at, source);
    FUZZ_CHECK(result == int(slot.model.size()));
  }
  }
}

void Removing(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  Units& m = slot.model;
  const int length = int(m.size());
  switch (in.Byte() % 7) {
  case 0: {
    const int index = in.Position(length);
    const int count = in.Byte() % 2 ? in.Position(length) : in.Count(length);
    const int result = s.Delete(index, count);
    // Outside its range (the implementer's choice): an index outside the text removes nothing,
    // a negative count or one past the end removes the rest.
    if (index >= 0 && index <= length) {
      // Comparing with length - index avoids the sum index + count, which could overflow. With
      // length 5 and index 3, a count of 4 exceeds the 2 units left, so the rest goes and Delete
      // returns 3.
      const bool rest = count < 0 || count > length - index;
      m.erase(size_t(index), rest ? Units::npos : size_t(count));
    }
    FUZZ_CHECK(result == int(m.size()));
    break;
  }
  case 1: {
    const GChar ch = GChar(in.Text(1).c_str()[0]);
    Units kept;
    for (char16_t u : m)
      if (u != ch) kept += u;
    const int before = length;
    const int removed = s.Remove(ch);
    if (before == 0) {
      FUZZ_CHECK(removed == 0);
    } else {
      // After removing the unit the text is also cut at its first zero, and the units lost there
      // count as removed. From a, 0, b removing "a" leaves nothing and returns 3; removing the
      // zero unit leaves "ab" and returns 1.
      m = UpToZero(kept);
      FUZZ_CHECK(removed == before - int(m.size()));
    }
    break;
  }
  case 2: {
    s.TrimLeft();
    size_t n = 0;
    while (n < m.size() && IsWhiteSpace(m[n])) ++n;
    m.erase(0, n);
    break;
  }
  case 3:
    s.TrimRight();
    while (!m.empty() && IsWhiteSpace(m.back())) m.pop_back();
    break;
  case 4: {
    const GChar ch = GChar(in.Text(1).c_str()[0]);
    // The trims work on the counted text and do not cut it at a zero; with a zero unit as the
    // argument they strip zeros at that end.
    s.TrimLeft(ch);
    size_t n = 0;
    while (n < m.size() && m[n] == ch) ++n;
    m.erase(0, n);
    break;
  }
  case 5: {
    const GChar ch = GChar(in.Text(1).c_str()[0]);
    s.TrimRight(ch);
    while (!m.empty() && m.back() == ch) m.pop_back();
    break;
  }
  default: {
    int n = in.Byte() % 3 == 0 ? in.Position(length) : length + in.Count(20);
    // Only the growth is made small, not the length already there. A growth past the room left
    // stays, so that the failure is reached.
    if (n > length) n = length + Affordable(n - length, length);
    const bool tooLong = n > length && n - length > kMaxLength - length;
    Expect(tooLong ? Failure::TooLong : Failure::None, [&] { s.SetLength(n); });
    if (tooLong) break;
    // Three rules: a smaller n shortens the text and then cuts it at the first zero, a negative n
    // only makes that cut, and a larger n pads with blanks and keeps inner zeros. With n equal to
    // the length nothing changes, not even behind a zero.
    if (n < length)
      m = UpToZero(n < 0 ? m : m.substr(0, size_t(n)));
    else if (n > length)
      m.append(size_t(n - length), u' ');
  }
  }
}

void Replacing(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  Units& m = slot.model;
  switch (in.Byte() % 6) {
  case 0: {
    const GChar from = GChar(in.Text(1).c_str()[0]), to = GChar(in.Text(1).c_str()[0]);
    // A unit is counted even when it is replaced by itself. Inner zeros can be replaced, and a
    // zero as the replacement leaves the length unchanged.
    int count = 0;
    for (char16_t& u : m)
      if (u == from) u = to, ++count;
    FUZZ_CHECK(s.Replace(from, to) == count);
    break;
  }
  case 1:
  case 2: { // texts of the argument or of this string itself
    const bool ownFrom = in.Byte() % 3 == 0, ownTo = in.Byte() % 3 == 0;
    const size_t fromAt = in.Byte() % (m.size() + 1), toAt = in.Byte() % (m.size() + 1);
    const TextArg from = MakeText(in), to = MakeText(in);
    const GChar* text = s;
    const GChar* fromPointer = ownFrom ? text + fromAt : from.Get();
    const GChar* toPointer = ownTo ? text + toAt : to.Get();
    // Both texts are copied before ModelReplace changes m, from which they may be taken.
    const Units fromModel = ownFrom ? UpToZero(m.substr(fromAt)) : from.Read();
    const Units toModel = ownTo ? UpToZero(m.substr(toAt)) : to.Read();
    // Each unit replaced by the whole string grows it quadratically: past a million units the
    // model alone would take gigabytes and seconds, so such a replacement is not made.
    const size_t matches = fromModel.empty() ? 0 : m.size() / fromModel.size();
    // A million is 2^20 = 1048576 here. A text of 1024 equal units, each replaced by the whole
    // text, would reach 1024 + 1024 * 1024 = 1049600 and is skipped; with 1000 units the sum is
    // 1001000 and it runs.
    if (fromPointer && toPointer && m.size() + matches * toModel.size() > (size_t(1) << 20)) break;
    // A null search text is modelled as an empty one: no match, a count of 0 and an unchanged
    // text.
    const int count =
        ModelReplace(m, fromPointer ? fromModel : Units(), toPointer ? &toModel : nullptr);
    FUZZ_CHECK(s.Replace(fromPointer, toPointer) == count);
    break;
  }
  case 3:
    // Only ASCII letters change, and both case conversions cut the text at its first zero unit.
    // MakeReverse turns the whole counted text round, zeros included.
    s.MakeUpper();
    for (char16_t& u : m)
      if (u >= 'a' && u <= 'z') u = char16_t(u - 'a' + 'A');
    m = UpToZero(m);
    break;
  case 4:
    s.MakeLower();
    for (char16_t& u : m)
      if (u >= 'A' && u <= 'Z') u = char16_t(u - 'A' + 'a');
    m = UpToZero(m);
    break;
  default: s.MakeReverse(); std::reverse(m.begin(), m.end());
  }
}

// Searches and comparisons, which must leave the string unchanged; the slot check after the step
// would show a difference.
void Searching(OpReader& in, const Slot& slot) {
  const GString& s = *slot.string;
  const Units& m = slot.model;
  const int length = int(m.size());
  const GChar ch = GChar(in.Text(1).c_str()[0]);
  const TextArg text = MakeText(in);
  switch (in.Byte() % 9) {
  case 0: FUZZ_CHECK(s.Find(ch) == FindIn(m, Units(1, ch), 0)); break;
  case 1: {
    const int start = in.Position(length);
    int expected = -1;
    // Start 0 searches the whole counted text, a later start only up to the next zero unit. In a,
    // 0, b the unit b is found at 2 from start 0 and from start 2, but from start 1 the search
    // ends at once with -1.
    if (start == 0) {
      expected = FindIn(m, Units(1, ch), 0);
    } else if (start > 0 && start < length) {
      const int found = FindIn(UpToZero(m.substr(size_t(start))), Units(1, ch), 0);
      expected = found < 0 ? -1 : start + found;
    }
    Expect(start < 0 ? Failure::BadPosition : Failure::None,
           [&] { FUZZ_CHECK(s.Find(ch, start) == expected); });
    break;
  }
  case 2: {
    const int expected = text.null ? -1 : text.Read().empty() ? 0 : FindIn(m, text.Read(), 0);
    FUZZ_CHECK(s.Find(text.Get()) == expected);
    break;
  }
  case 3: {
    const int start = in.Position(length);
    int expected = -1;
    // Unlike the search for a unit, a negative start gives -1 and no failure. An empty text is
    // found at the start itself, even at the very end, and this search does run over inner zeros.
    if (!text.null && start >= 0 && start <= length)
      expected = text.Read().empty() ? start : FindIn(m, text.Read(), size_t(start));
    FUZZ_CHECK(s.Find(text.Get(), start) == expected);
    break;
  }
  case 4: {
    int expected = -1;
    // A null set reads as empty and finds nothing. The set ends at its first zero, so an inner
    // zero of the text is never a match.
    const Units set = text.Read();
    for (int i = 0; i < length && !set.empty(); ++i)
      if (set.find(m[size_t(i)]) != Units::npos) {
        expected = i;
        break;
      }
    FUZZ_CHECK(s.FindOneOf(text.Get()) == expected);
    break;
  }
  case 5: {
    const size_t found = m.rfind(char16_t(ch));
    FUZZ_CHECK(s.ReverseFind(ch) == (found == Units::npos ? -1 : int(found)));
    break;
  }
  // Compare looks at the full counted text, CompareNoCase and Collate only up to the first zero.
  // Units a, 0 against "a" therefore give 1 here and 0 with the other two. A null argument gives 1
  // in all three, even for an empty string.
  case 6:
    FUZZ_CHECK(s.Compare(text.Get()) == (text.null ? 1 : ModelCompare(m, text.Read())));
    break;
  case 7: {
    const int result = s.CompareNoCase(text.Get());
    if (text.null)
      FUZZ_CHECK(result == 1);
    else
      FUZZ_CHECK(result == ModelCompareNoCase(m, text.Read()));
    break;
  }
  // Collate has to return exactly -1, 0 or 1, in the order of the units.
  default:
    FUZZ_CHECK(s.Collate(text.Get()) ==
               (text.null ? 1 : Sign(ModelCompare(UpToZero(m), text.Read()))));
  }
}

// Takes parts out of the string without changing it. Left, Right and Mid with a count keep inner
// zero units, while Mid without a count and the spans stop at the first one.
void Extracting(OpReader& in, const Slot& slot) {
  const GString& s = *slot.string;
  const Units& m = slot.model;
  const int length = int(m.size());
  const int first = in.Position(length);
  const int count = in.Position(length);
  const TextArg set = MakeText(in);
  switch (in.Byte() % 6) {
  case 0: {
    // Left does not fail: a negative count gives the whole text, just as one past the end does.
    const Units expected = first < 0 || first >= length ? m : m.substr(0, size_t(first));
    FUZZ_CHECK(RawOf(s.Left(first)) == expected);
    break;
  }
  case 1: {
    const bool bad = first < 0 || first > length;
    // The model's own substr would throw too: it is asked only after the call.
    Expect(bad ? Failure::BadPosition : Failure::None, [&] {
      const Units got = RawOf(s.Mid(first, count));
      const int rest = length - first;
      // From b, 0, c in the text a, b, 0, c: Mid(1, 3) returns all three units, while Mid(1)
      // returns only "b". A first position equal to the length is valid and gives an empty text.
      const int taken = count < 0 || count > rest ? rest : count;
      FUZZ_CHECK(got == m.substr(size_t(first), size_t(taken)));
    });
    break;
  }
  case 2: {
    const bool bad = first < 0 || first > length;
    Expect(bad ? Failure::BadPosition : Failure::None, [&] {
      const Units got = RawOf(s.Mid(first));
      FUZZ_CHECK(got == UpToZero(m.substr(size_t(first))));
    });
    break;
  }
  case 3:
    // The argument is a count from the end. A negative one fails here, unlike in Left.
    Expect(first < 0 ? Failure::BadPosition : Failure::None, [&] {
      const Units got = RawOf(s.Right(first));
      FUZZ_CHECK(got == (first >= length ? m : m.substr(size_t(length - first))));
    });
    break;
  case 4:
  case 5: {
    // One loop serves both spans: it goes on while membership in the set equals including. For
    // "aab1" and the set "ab" the including span is "aab" and the excluding one is empty. A null
    // set gives an empty result for both, but an empty set lets SpanExcluding return the whole
    // text up to a zero.
    const bool including = in.Byte() & 1;
    Units expected;
    if (!set.null) {
      const Units text = UpToZero(m), members = set.Read();
      size_t n = 0;
      while (n < text.size() && (members.find(text[n]) != Units::npos) == including) ++n;
      expected = text.substr(0, n);
    }
    const GString got = including ? s.SpanIncluding(set.Get()) : s.SpanExcluding(set.Get());
    FUZZ_CHECK(RawOf(got) == expected);
  }
  }
}

// Doubles each percent sign so that Format prints it. Left single, it could start a conversion for
// which no argument is passed.
Units Escaped(const Units& text) {
  Units escaped;
  for (char16_t u : text) {
    escaped += u;
    if (u == u'%') escaped += u'%';
  }
  return escaped;
}

// Format replaces the old text. The pieces are cut at their first zero because the format string
// ends there, and the argument is never null. With "a%", "-", the text "x" and the number 7, the
// format is "a%%%s-%d" and the result "a%x-7".
void Formatting(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  const Units before = UpToZero(in.Text(8)), between = UpToZero(in.Text(8));
  const TextArg argument = MakeText(in, false);
  const int number = in.Position(int(in.Byte()));
  const Units format = Escaped(before) + u"%s" + Escaped(between) + u"%d";
  s.Format(reinterpret_cast<const GChar*>(format.c_str()), argument.Get(), number);
  slot.model = before + argument.Read() + between + Decimal(number);
}

// The scratch buffer's life: GetBuffer hands it out, writes change only the buffer, and
// ReleaseBuffer makes it the text. The three are drawn as separate steps, so other operations can
// run while the buffer is held, and a second GetBuffer or a release without a buffer occurs too.
void Buffer(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  switch (in.Byte() % 4) {
  case 0:
  case 1: { // GetBuffer, with its size or with the length
    const bool sized = in.Byte() & 1;
    // Sizes run from 0 to 255 + 3 * 256 = 1023; one byte value in eight gives a size of -1 to -3
    // instead.
    const int n = sized ? (in.Byte() % 8 == 0 ? -int(in.Byte() % 3) - 1
                                              : int(in.Byte()) + int(in.Byte() % 4) * 256)
                        : int(slot.model.size());
    GChar* buffer = sized ? s.GetBuffer(n) : s.GetBuffer();
    slot.buffer = buffer;
    slot.bufferModel.clear();
    if (n < 0) {
      FUZZ_CHECK(!buffer); // no room can be given for a negative size
      break;
    }
    FUZZ_CHECK(buffer);
    // A size below the length copies only the front of the text. The model stays whole, because
    // the string keeps its text until the release.
    const size_t copied = std::min(size_t(n), slot.model.size());
    FUZZ_CHECK(Units(buffer, copied) == slot.model.substr(0, copied));
    FUZZ_CHECK(buffer[n] == 0);
    // What lies past the copied text has no defined content: give it some.
    for (size_t i = copied; i < size_t(n); ++i) buffer[i] = GChar(u'0' + i % 10);
    slot.bufferModel = Units(buffer, size_t(n));
    break;
  }
  case 2: { // write into the buffer
    if (!slot.buffer) break;
    const Units units = in.Text(8);
    const size_t at = in.Byte() % (slot.bufferModel.size() + 1);
    // Writing stops before the last place, so the closing zero that CheckSlot expects stays
    // intact.
    for (size_t i = 0; i < units.size() && at + i < slot.bufferModel.size(); ++i) {
      slot.buffer[at + i] = GChar(units[i]);
      slot.bufferModel[at + i] = units[i];
    }
    break;
  }
  default: { // ReleaseBuffer
    const int size = int(slot.bufferModel.size());
    const int n = in.Byte() % 3 == 0 ? -1 : in.Count(size + 2);
    const bool held = slot.buffer != nullptr;
    s.ReleaseBuffer(n);
    // Without a held buffer the call must change nothing. With -1 the text ends at the first zero,
    // while a count keeps zeros: buffer units a, 0, b, c give "a" for -1 and a, 0, b for 3.
    if (held) {
      // A length past the size given to GetBuffer is cut to that size (the implementer's choice).
      slot.model = n < 0 ? UpToZero(slot.bufferModel)
                         : slot.bufferModel.substr(0, size_t(std::min(n, size)));
    }
    slot.buffer = nullptr;
    slot.bufferModel.clear();
  }
  }
}

void System(OpReader& in, Slot& slot) {
  GString& s = *slot.string;
  switch (in.Byte() % 3) {
  case 0: {
    // The result belongs to the caller and is freed here. Its length and content are checked by
    // count, so inner zeros must have been copied, and the argument's value must make no
    // difference.
    GSysString text = s.AllocSysString(in.Byte());
    FUZZ_CHECK(text);
    FUZZ_CHECK(GSysStringLen(text) == slot.model.size());
    FUZZ_CHECK(Units(text, slot.model.size()) == slot.model);
    FUZZ_CHECK(text[slot.model.size()] == 0);
    GSysFreeString(text);
    break;
  }
  case 1: {
    const Units old = in.Text(6);
    // The old value is allocated by count, since it may hold zero units. Afterwards target must
    // hold the string's text, and it is freed once.
    GSysString target =
        GSysAllocStringLen(reinterpret_cast<const GChar*>(old.data()), unsigned(old.size()));
    FUZZ_CHECK(s.SetSysString(&target, 0) == target);
    FUZZ_CHECK(GSysStringLen(target) == slot.model.size());
    FUZZ_CHECK(Units(target, slot.model.size()) == slot.model);
    GSysFreeString(target);
    break;
  }
  default: { // values on both sides of the 4,096 units of the local array
    // putenv with entries made once: setenv copies each new value and never frees the old one.
    static const size_t kLengths[] = {0, 1, 7, 4094, 4095, 4096, 4097, 9000};
    // putenv keeps the pointer it is given instead of a copy, so the entries must stay alive and
    // unchanged for the rest of the process; the static vector is not altered after this. Each
    // entry repeats its own letter, which shows a value mixed up with another.
    static std::vector<std::string> entries = [] {
      std::vector<std::string> made;
      for (size_t i = 0; i < 8; ++i)
        made.push_back("VELLISK_FUZZ_VALUE=" + std::string(kLengths[i], char('A' + i)));
      return made;
    }();
    // The low three bits choose the entry, and bit 3 removes the variable instead: 13 would be
    // entry 5, but its bit 3 is set, so nothing is defined.
    const uint8_t choice = in.Byte();
    const std::string& entry = entries[choice % 8];
    if (choice & 8)
      unsetenv("VELLISK_FUZZ_VALUE");
    else
      putenv(const_cast<char*>(entry.c_str()));
    const int found =
        s.GetEnvironmentVariableW(reinterpret_cast<const GChar*>(u"VELLISK_FUZZ_VALUE"));
    // A missing variable empties the string. Entry 0 defines an empty value, which gives the same
    // text and the same result 0 as a missing one.
    slot.model = (choice & 8) ? Units() : Widened(entry.substr(entry.find('=') + 1));
    FUZZ_CHECK(found == (slot.model.empty() ? 0 : 1));
  }
  }
}

} // namespace

// With GSTRING_TRACE set, each step is printed: which operation, and the texts after it.
void Trace(int step, uint8_t op, const Slot* slots) {
  // The environment is asked once per process, so setting the variable later has no effect.
  static const bool on = std::getenv("GSTRING_TRACE") != nullptr;
  if (!on) return;
  // This must use the same split of op as the switch in LLVMFuzzerTestOneInput, or the printed
  // group is wrong.
  std::fprintf(stderr, "step %d: group %d on slot %d%s\n", step, (op >> 2) % 13, op & 1,
               op & 2 ? " (self)" : "");
  for (int i = 0; i < 2; ++i) {
    std::fprintf(stderr, "  slot %d model:", i);
    for (char16_t u : slots[i].model) std::fprintf(stderr, " %04x", unsigned(u));
    std::fprintf(stderr, "\n  slot %d text: ", i);
    for (char16_t u : RawOf(*slots[i].string)) std::fprintf(stderr, " %04x", unsigned(u));
    std::fprintf(stderr, "\n");
  }
}

// Runs up to 64 steps on two strings that start empty. In the first byte of a step, bit 0 picks
// the slot, bit 1 asks for the string itself as the source, and the upper six bits modulo 13 pick
// the group. The groups draw their arguments from the same reader, so a change in what one
// consumes shifts the meaning of all the input after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpReader in(data, size);
  Slot slots[2];
  for (int step = 0; step < 64 && in.More(); ++step) {
    const uint8_t op = in.Byte();
    Slot& slot = slots[op & 1];
    const Slot& other = slots[(op & 1) ^ 1];
    const bool self = op & 2;
    // Appending a string to itself doubles it: a long one is emptied before it runs out of memory.
    if (slot.model.size() > 20000) {
      // String and model are emptied together. A held buffer is left alone and still has to match
      // its model afterwards.
      slot.string->Empty();
      slot.model.clear();
    }
    switch ((op >> 2) % 13) {
    case 0: Construct(in, slot, other); break;
    case 1: Assign(in, slot, other, self); break;
    case 2: CopyBytes(in, slot); break;
    case 3: CopyUnits(in, slot); break;
    case 4: SetRaw(in, slot); break;
    case 5: Access(in, slot); break;
    case 6: Appending(in, slot, other, self); break;
    case 7: Inserting(in, slot); break;
    case 8: Removing(in, slot); break;
    case 9: Replacing(in, slot); break;
    case 10:
      Searching(in, slot);
      Extracting(in, slot);
      break;
    case 11: Formatting(in, slot); break;
    default:
      // Upper values 12, 25, 38 and 51 arrive here, and bit 6 of op divides them evenly: op 48
      // (12) goes to Buffer, op 100 (25) to System.
      if (op & 64)
        System(in, slot);
      else
        Buffer(in, slot);
    }
    // Traced before the checks, so the state that fails a check has already been printed.
    Trace(step, op, slots);
    // Both slots are checked, not just the one worked on: a step must not change the other string,
    // which may have been its source.
    CheckSlot(slots[0]);
    CheckSlot(slots[1]);
  }
  return 0;
}
