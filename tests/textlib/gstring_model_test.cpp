// A long random sequence of operations applied both to GString and to a plain model on a
// standard string that follows the rules word for word (the zero-stop rule included, and
// Replace rebuilt step by step), compared after every step.
#include "gstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "gstring_testing.h"

namespace {

using namespace gstring_testing;

const size_t npos = Units::npos;

// Gives the part before the first zero unit, or the whole text if there is none: a#b becomes a.
// Model code calls it wherever an operation treats its input or result as zero-terminated.
Units ZeroStop(const Units& u) {
  size_t zero = u.find(GChar(0));
  return zero == npos ? u : u.substr(0, zero);
}

// Narrower than the string's own set, which also trims units such as 0x2000 and 0x2028. That is
// enough while the alphabet in Random holds only the space and 0x3000 as white space; adding
// another white unit there means adding it here.
bool IsWhite(GChar u) { return (u >= 9 && u <= 13) || u == 0x20 || u == 0xA0 || u == 0x3000; }

GChar Fold(GChar u) { return u >= 'A' && u <= 'Z' ? GChar(u + 32) : u; }

// For a given seed the standard fixes the sequence of std::mt19937, and the plain modulo keeps the
// mapping to ranges equally fixed, so a failing step comes back on the next run. Adding or
// dropping a draw changes what later steps do.
class Random {
public:
  explicit Random(uint32_t seed) : m_engine(seed) {}
  // A value in [low, high].
  int Between(int low, int high) {
    // Needs low <= high: with high one below low the divisor would be 0. Callers whose upper bound
    // is a length start at 0 or below, so an empty text still gives a valid range.
    return low + static_cast<int>(m_engine() % uint32_t(high - low + 1));
  }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  // Few distinct units, so searches find things; a zero unit now and then.
  GChar Unit() {
    // About one draw in ten is a zero unit. a and A meet in the case-folding operations, and
    // 0x3000 has a zero low byte, so it also yields a zero when case 16 of Mutate narrows units to
    // bytes.
    static const GChar alphabet[] = {'a', 'b', 'a', 'c', 'A', ' ', 0xE9, 0x3000, 'b', 0};
    return alphabet[Between(0, 9)];
  }
  GChar NonZeroUnit() {
    GChar u;
    while ((u = Unit()) == 0) {
    }
    return u;
  }
  // Contains no zero unit, so passing it as a zero-terminated argument loses nothing and the model
  // can use it uncut. The length may be 0, which covers empty arguments.
  Units Text(int longest) {
    Units t;
    for (int n = Between(0, longest); n > 0; --n) t += NonZeroUnit();
    return t;
  }
  Units UnitsWithZeros(int longest) {
    Units t;
    for (int n = Between(0, longest); n > 0; --n) t += Unit();
    return t;
  }

private:
  std::mt19937 m_engine;
};

// The model's answers, each written from the rules of the operation.
struct Model {
  // The counted text, inner zero units included. It has to equal the string's text before each
  // operation, because indices and expected results are worked out from it.
  Units m;

  int Length() const { return static_cast<int>(m.size()); }

  // Only the lower side is clamped. An index above the length would make the standard insert
  // throw, so Mutate handles insertion at or past the end itself, which is also where a single
  // zero unit is dropped.
  void Insert(int index, const Units& units) {
    m.insert(static_cast<size_t>(std::max(index, 0)), units);
  }
  // The count is compared with Length() - index rather than added to the index, so the sum cannot
  // overflow. An index equal to the length is accepted and erases nothing.
  int Delete(int index, int count) {
    if (index < 0 || index > Length()) return Length();
    size_t n = (count < 0 || count > Length() - index) ? npos : static_cast<size_t>(count);
    m.erase(index, n);
    return Length();
  }
  int Remove(GChar ch) {
    if (m.empty()) return 0;
    int old = Length();
    Units kept;
    for (GChar u : m)
      if (u != ch) kept += u;
    m = ZeroStop(kept);
    return old - Length();
  }
  // Only the shorter branch applies the zero stop. When n equals the length, the other branch
  // appends no spaces and leaves inner zeros in place.
  void SetLength(int n) {
    if (n < Length())
      m = ZeroStop(n < 0 ? m : m.substr(0, n));
    else
      m.append(n - Length(), ' ');
  }
  // Each round moves the part before the match and the replacement into the result, then searches
  // only the rest, so replacements are not matched again and the loop ends. For aXb#cX with X to Y
  // the first round leaves "aY" and "b", giving aYb and 1. Without a match the text keeps its
  // inner zeros.
  int Replace(const Units& from, const Units* to) {
    if (from.empty()) return 0;
    Units result;
    int count = 0;
    size_t p;
    while ((p = m.find(from)) != npos) {
      result += ZeroStop(m.substr(0, p));
      if (to) result += *to;
      m = ZeroStop(m.substr(p + from.size()));
      ++count;
    }
    if (count > 0) m = ZeroStop(result + ZeroStop(m));
    return count;
  }
  // Start 0 searches the whole counted text, but a later start stops at the first zero after it.
  // In a#b, b is found at 2 from 0, yet from 1 the remaining text is empty and the answer is -1.
  int FindUnitFrom(GChar ch, int start) const {
    if (start >= Length()) return -1;
    if (start == 0) return static_cast<int>(m.find(ch));
    size_t found = ZeroStop(m.substr(start)).find(ch);
    return found == npos ? -1 : start + static_cast<int>(found);
  }
  int FindText(const Units& text, int start) const {
    if (start < 0 || start > Length()) return -1;
    size_t found = m.find(text, start);
    return found == npos ? -1 : static_cast<int>(found);
  }
  int Compare(const Units& t) const {
    return m < t ? -1 : m > t ? 1 : 0; // unsigned units, the shorter prefix first
  }
  // Returns the difference of the first unequal folded units, not just a sign: ab against A gives
  // 98, b minus the 0 read past the end. Those virtual zeros also end the loop when both texts
  // match.
  int CompareNoCase(const Units& t) const {
    Units a = ZeroStop(m);
    for (size_t i = 0;; ++i) {
      GChar x = Fold(i < a.size() ? a[i] : 0), y = Fold(i < t.size() ? t[i] : 0);
      if (x == 0 || x != y) return int(x) - int(y);
    }
  }
};

int AsInt(size_t found) { return found == npos ? -1 : static_cast<int>(found); }

// Text arguments as the class receives them: zero-terminated, or null.
const GChar* Arg(const Units& u) { return u.c_str(); }

class Differential : public testing::Test {
protected:
  Random r{20240611};
  GString s;
  Model model;

  // Reaches three places beyond either end, so negative and too large indices turn up regularly.
  int Index() { return r.Between(-3, model.Length() + 3); }

  void Mutate(int op);
  void Query(int op);
};

// Applies one operation to both sides and checks returned values here; the test loop compares the
// texts afterwards. The model must change after any decision that needs the old length.
void Differential::Mutate(int op) {
  Units& m = model.m;
  switch (op) {
  case 0: {
    Units t = r.Text(6);
    s.Append(Arg(t));
    m += t;
    break;
  }
  case 1: {
    Units t = r.UnitsWithZeros(6);
    GString other;
    Fill(other, t);
    if (r.Chance(50)) {
      s.Append(other);
    } else {
      s += other;
    }
    m += ZeroStop(t);
    break;
  }
  case 2: {
    GChar ch = r.Unit();
    int count = r.Between(-2, 5);
    s.Append(ch, count);
    if (ch != 0 && count > 0) m.append(count, ch);
    break;
  }
  case 3: {
    GChar ch = r.Unit();
    if (r.Chance(50))
      s += ch;
    else
      s << ch;
    m += ch;
    break;
  }
  case 4: {
    int i = Index();
    GChar ch = r.Unit();
    int length = s.Insert(i, ch);
    // The model still has its old length here, though the string has already changed. Past the end
    // a zero unit is dropped; inside the text it is inserted.
    if (i >= model.Length()) {
      if (ch != 0) m += ch;
    } else {
      model.Insert(i, Units(1, ch));
    }
    ASSERT_EQ(length, model.Length());
    break;
  }
  case 5: {
    int i = Index();
    Units t = r.Text(4);
    bool null = r.Chance(10);
    int length = s.Insert(i, null ? nullptr : Arg(t));
    if (!null) {
      if (i >= model.Length())
        m += t;
      else
        model.Insert(i, t);
    }
    ASSERT_EQ(length, model.Length());
    break;
  }
  case 6: {
    int i = Index(), count = r.Between(-2, model.Length() + 2);
    ASSERT_EQ(s.Delete(i, count), model.Delete(i, count));
    break;
  }
  case 7: {
    GChar ch = r.Unit();
    ASSERT_EQ(s.Remove(ch), model.Remove(ch));
    break;
  }
  case 8: {
    bool left = r.Chance(50), ofUnit = r.Chance(50);
    GChar ch = r.Unit();
    auto match = [&](GChar u) { return ofUnit ? u == ch : IsWhite(u); };
    if (left) {
      ofUnit ? s.TrimLeft(ch) : s.TrimLeft();
      size_t n = 0;
      while (n < m.size() && match(m[n])) ++n;
      m.erase(0, n);
    } else {
      ofUnit ? s.TrimRight(ch) : s.TrimRight();
      while (!m.empty() && match(m.back())) m.pop_back();
    }
    break;
  }
  case 9: {
    int n = r.Between(-2, model.Length() + 4);
    s.SetLength(n);
    model.SetLength(n);
    break;
  }
  case 10: {
    GChar from = r.Unit(), to = r.Unit();
    int count = 0;
    // Matches are counted even when from and to are the same unit, and zero units take part on
    // either side.
    for (GChar& u : m)
      if (u == from) u = to, ++count;
    ASSERT_EQ(s.Replace(from, to), count);
    break;
  }
  case 11: {
    Units from = r.Text(2), to = r.Text(3);
    bool nullTo = r.Chance(15);
    ASSERT_EQ(s.Replace(Arg(from), nullTo ? nullptr : Arg(to)),
              model.Replace(from, nullTo ? nullptr : &to));
    break;
  }
  case 12: {
    // Arguments taken from the string's own storage.
    if (m.empty()) break;
    int k = r.Between(0, model.Length() - 1), j = r.Between(0, model.Length() - 1);
    Units from = ZeroStop(m.substr(k)).substr(0, 2), to = ZeroStop(m.substr(j));
    // A pointer into the string denotes everything up to the next zero, but from was limited to
    // two units. In abca with k = 1 the real argument would be bca, so that step is skipped.
    if (from.size() < ZeroStop(m.substr(k)).size()) break; // only whole tails are texts
    const GChar* own = s;
    ASSERT_EQ(s.Replace(own + k, own + j), model.Replace(from, &to));
    break;
  }
  case 13: {
    int which = r.Between(0, 2);
    if (which == 0) {
      s.MakeUpper();
      for (GChar& u : m)
        if (u >= 'a' && u <= 'z') u -= 32;
      m = ZeroStop(m);
    } else if (which == 1) {
      s.MakeLower();
      for (GChar& u : m) u = Fold(u);
      m = ZeroStop(m);
    } else {
      s.MakeReverse();
      std::reverse(m.begin(), m.end());
    }
    break;
  }
  case 14: {
    int i = r.Between(0, model.Length() + 2);
    GChar ch = r.Unit();
    s.SetAt(i, ch);
    // Writing at or past the end changes nothing, which protects the terminator. A zero written
    // inside is kept and does not shorten the counted length.
    if (i < model.Length()) m[i] = ch;
    break;
  }
  case 15: {
    // Copy from units: the source holds every unit the count asks for.
    Units source = r.UnitsWithZeros(8);
    int start = r.Between(0, static_cast<int>(source.size()));
    int count = r.Chance(40) ? -1 : r.Between(-3, static_cast<int>(source.size()) - start);
    s.Copy(Arg(source), count, start);
    // With -1 the source is read as zero-terminated text, so a start beyond its first zero gives
    // an empty result: a#bc from 2 is empty. With a count, zero units are skipped instead of
    // ending the copy: three units from 0 give ab. Counts of -2 and -3 copy nothing.
    if (count == -1) {
      m = ZeroStop(source).size() >= size_t(start) ? ZeroStop(source.substr(start)) : Units();
    } else {
      m.clear();
      for (int i = 0; i < count; ++i)
        if (source[start + i] != 0) m += source[start + i];
    }
    break;
  }
  case 16: {
    Units wide = r.UnitsWithZeros(8);
    std::string bytes;
    for (GChar u : wide) bytes += static_cast<char>(u & 0xFF);
    int start = r.Between(0, static_cast<int>(bytes.size()));
    int count = r.Chance(40) ? -1 : r.Between(0, static_cast<int>(bytes.size()) - start);
    s.Copy(bytes.c_str(), count, start);
    std::string text = bytes.substr(0, bytes.find('\0'));
    m.clear();
    if (count < 0) {
      // The cast through unsigned char keeps byte 0xE9 as unit 0xE9 where plain char is signed. A
      // counted byte copy, below, keeps zero bytes as units, unlike the counted unit copy above.
      for (size_t i = start; i < text.size(); ++i) m += GChar(static_cast<unsigned char>(text[i]));
    } else if (!(start > 0 && size_t(start) >= text.size())) {
      for (int i = 0; i < count; ++i) m += GChar(static_cast<unsigned char>(bytes[start + i]));
    }
    break;
  }
  case 17: {
    int which = r.Between(0, 3);
    int n = r.Between(-2, model.Length() + 2);
    int first = r.Between(0, model.Length());
    int count = r.Between(-2, model.Length() + 2);
    Units part;
    if (which == 0) {
      part = (n < 0 || n >= model.Length()) ? m : m.substr(0, n);
      s = s.Left(n);
    } else if (which == 1) {
      part = m.substr(first, count < 0 ? npos : size_t(count));
      s = s.Mid(first, count);
    } else if (which == 2) {
      part = ZeroStop(m.substr(first));
      s = s.Mid(first);
    } else {
      n = std::max(n, 0);
      part = n >= model.Length() ? m : m.substr(m.size() - n);
      s = s.Right(n);
    }
    // Storing the result in s applies the zero stop after the part has been selected: Right(3) of
    // a#bc is #bc, which ends up empty, while Right(2) keeps bc.
    m = ZeroStop(part);
    break;
  }
  case 18: {
    int which = r.Between(0, 3);
    if (which == 0) {
      s = s;
      m = ZeroStop(m);
    } else if (which == 1) {
      int k = r.Between(0, model.Length());
      s.Copy(static_cast<const GChar*>(s) + k, -1, 0);
      m = ZeroStop(m.substr(k));
    } else if (which == 2) {
      s.Empty();
      m.clear();
    } else {
      Units set = r.Text(3);
      bool including = r.Chance(50);
      Units z = ZeroStop(m);
      // With an empty set, including stops at 0 and gives an empty text, while excluding finds
      // nothing and keeps everything up to the zero stop.
      size_t n = including ? z.find_first_not_of(set) : z.find_first_of(set);
      s = including ? s.SpanIncluding(Arg(set)) : s.SpanExcluding(Arg(set));
      m = z.substr(0, n);
    }
    break;
  }
  case 19: {
    // The scratch buffer: a size, a few units written, a length to take.
    int n = r.Between(0, model.Length() + 4);
    GChar* buffer = s.GetBuffer(n);
    ASSERT_NE(buffer, nullptr);
    Units written = m.substr(0, n);
    written.resize(n, 0); // units past the old text are ours to set before they are read
    for (int i = 0; i < n; ++i) {
      if (r.Chance(30)) written[i] = r.Unit();
      buffer[i] = written[i];
    }
    // -1 measures the buffer up to its first zero, while a given length keeps inner zeros: a#b
    // released with 3 stays whole, with -1 it becomes a. The length never exceeds the size asked
    // for.
    int release = r.Between(-1, n);
    s.ReleaseBuffer(release);
    m = release < 0 ? ZeroStop(written) : written.substr(0, release);
    break;
  }
  case 20: {
    Units t = r.Text(5);
    int k = r.Between(-50, 50);
    s.Format(GTEXT("%s=%d"), Arg(t), k);
    std::string number = std::to_string(k);
    m = t + GTEXT("=") + Units(number.begin(), number.end());
    break;
  }
  }
}

void Differential::Query(int op) {
  const Units& m = model.m;
  GChar ch = r.Unit();
  Units text = r.Text(2);
  switch (op) {
  case 0: ASSERT_EQ(s.Find(ch), AsInt(m.find(ch))); break;
  case 1: {
    int start = r.Between(0, model.Length() + 1);
    ASSERT_EQ(s.Find(ch, start), model.FindUnitFrom(ch, start));
    break;
  }
  case 2: ASSERT_EQ(s.Find(Arg(text)), AsInt(m.find(text))); break;
  case 3: {
    int start = r.Between(-2, model.Length() + 2);
    ASSERT_EQ(s.Find(Arg(text), start), model.FindText(text, start));
    break;
  }
  case 4:
    ASSERT_EQ(s.FindOneOf(Arg(text)), text.empty() ? -1 : AsInt(m.find_first_of(text)));
    break;
  case 5: ASSERT_EQ(s.ReverseFind(ch), AsInt(m.rfind(ch))); break;
  case 6:
    // Compare sees units behind an inner zero, the other two do not: a#b against a gives 1 from
    // Compare but 0 from Collate and CompareNoCase.
    ASSERT_EQ(s.Compare(Arg(text)), model.Compare(text));
    ASSERT_EQ(s.CompareNoCase(Arg(text)), model.CompareNoCase(text));
    ASSERT_EQ(s.Collate(Arg(text)), ZeroStop(m).compare(text) < 0 ? -1
                                    : ZeroStop(m) == text         ? 0
                                                                  : 1);
    break;
  case 7: {
    int i = r.Between(0, model.Length() + 2);
    ASSERT_EQ(s.GetAt(i), i < model.Length() ? m[i] : GChar(0));
    ASSERT_EQ(s.IsEmpty(), m.empty() ? 1 : 0);
    break;
  }
  }
}

TEST_F(Differential, RandomOperationsMatchTheModel) {
  const int steps = 30000;
  for (int step = 0; step < steps; ++step) {
    // 0 to 20 select the cases of Mutate and 21 to 28 those of Query, shifted by 21. A new case in
    // either needs this range and the split below adjusted, or it is not reached.
    int op = r.Between(0, 28);
    SCOPED_TRACE(testing::Message() << "step " << step << " operation " << op);
    // Long strings are cut back now and then so that every operation stays cheap.
    if (model.Length() > 200) op = 6;
    if (op <= 20)
      Mutate(op);
    else
      Query(op - 21);
    // A failed ASSERT inside Mutate or Query returns only from that function, so without this
    // check the loop would go on with two sides that no longer agree.
    if (HasFatalFailure()) return;
    ASSERT_EQ(UnitsOf(s), model.m);
    ASSERT_EQ(static_cast<const GChar*>(s)[s.GetLength()], GChar(0));
  }
}

} // namespace
