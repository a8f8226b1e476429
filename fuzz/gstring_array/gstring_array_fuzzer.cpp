// GStringArray on arbitrary sequences of operations on two arrays and two loose strings, each
// checked against a model kept as std::vector<std::u16string>: every element, the count and upper
// bound, the indices that results report, the length errors, the spare string handed out for an
// index outside the array, and the array itself (or one of its own elements) as the source.
#include "fuzz/common/check.h"
#include "fuzz/common/model_text.h"
#include "gstring.h"
#include "gstring_array.h"

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using vellisk::fuzzing::OpReader;
using vellisk::fuzzing::Units;
using vellisk::fuzzing::UpToZero;

namespace {

constexpr int kMaxCount = 0x7FFFFFF;
using Model = std::vector<Units>;

struct Array {
  std::unique_ptr<GStringArray> array = std::make_unique<GStringArray>();
  Model model;
};

// A loose string, possibly with zero units inside (which every element copy leaves behind).
struct Loose {
  GString string;
  Units model;
};

Units RawOf(const GString& s) {
  const GChar* text = s;
  return Units(text, size_t(s.GetLength()));
}

const GChar* Pointer(const Units& units) { return reinterpret_cast<const GChar*>(units.c_str()); }

void CheckArray(const Array& a) {
  const GStringArray& array = *a.array;
  FUZZ_CHECK(array.GetSize() == int(a.model.size()));
  FUZZ_CHECK(array.GetCount() == array.GetSize());
  FUZZ_CHECK(array.GetUpperBound() == array.GetSize() - 1);
  for (size_t i = 0; i < a.model.size(); ++i) {
    FUZZ_CHECK(RawOf(array.GetAt(int(i))) == a.model[i]);
    FUZZ_CHECK(RawOf(array[int(i)]) == a.model[i]);
  }
}

template <typename Operation> void Expect(bool tooLong, Operation operation) {
  bool thrown = false;
  try {
    operation();
  } catch (const std::length_error& e) {
    FUZZ_CHECK(std::string(e.what()) == "vector<T> too long");
    thrown = true;
  }
  FUZZ_CHECK(thrown == tooLong);
}

// An index around the array: inside, on its edges, outside, and the extremes.
int Index(OpReader& in, int count) {
  const int position = in.Position(count);
  // Far beyond the end but below the largest count would ask for gigabytes of empty elements.
  return position > count + 64 && position < kMaxCount - 1 ? count + 64 : position;
}

int Count(OpReader& in) {
  const uint8_t kind = in.Byte();
  if (kind % 16 == 0) return INT_MAX;
  if (kind % 16 == 1) return INT_MIN;
  return int(kind % 8) - 2;
}

void Adding(OpReader& in, Array& a, const Loose& loose) {
  GStringArray& array = *a.array;
  switch (in.Byte() % 4) {
  case 0:
    FUZZ_CHECK(array.Add(loose.string) == int(a.model.size()));
    a.model.push_back(UpToZero(loose.model));
    break;
  case 1: {
    const Units text = in.Text(10);
    const bool null = in.Byte() % 6 == 0;
    FUZZ_CHECK(array.Add(null ? nullptr : Pointer(text)) == int(a.model.size()));
    a.model.push_back(null ? Units() : UpToZero(text));
    break;
  }
  default: { // one of its own elements, which growing moves, or the text inside one
    if (a.model.empty()) break;
    const size_t i = in.Byte() % a.model.size();
    const Units element = a.model[i];
    if (in.Byte() & 1)
      FUZZ_CHECK(array.Add(array.ElementAt(int(i))) == int(a.model.size()));
    else
      FUZZ_CHECK(array.Add(static_cast<const GChar*>(array.ElementAt(int(i)))) ==
                 int(a.model.size()));
    a.model.push_back(element);
  }
  }
}

void Whole(OpReader& in, Array& a, const Array& other, bool self) {
  const Model source = self ? a.model : other.model;
  const GStringArray& from = self ? *a.array : *other.array;
  switch (in.Byte() % 4) {
  case 0: // only the elements it had before, when it is its own source
    a.array->Append(from);
    a.model.insert(a.model.end(), source.begin(), source.end());
    break;
  case 1:
    a.array->Copy(from);
    a.model = source;
    break;
  case 2:
    FUZZ_CHECK(&(*a.array = from) == a.array.get());
    a.model = source;
    break;
  default: a.array = std::make_unique<GStringArray>(from); a.model = source;
  }
}

void Elements(OpReader& in, Array& a, const Loose& loose) {
  GStringArray& array = *a.array;
  const int count = int(a.model.size());
  const int index = Index(in, count);
  const bool inside = index >= 0 && index < count;
  const Units text = UpToZero(in.Text(8));
  switch (in.Byte() % 6) {
  case 0: { // a reference: the element itself, or a spare empty string that is none of them
    GString& element = in.Byte() & 1 ? array.ElementAt(index) : array[index];
    FUZZ_CHECK(RawOf(element) == (inside ? a.model[size_t(index)] : Units()));
    element.Append(Pointer(text));
    if (inside) a.model[size_t(index)] += text;
    if (!inside)
      FUZZ_CHECK(RawOf(array.ElementAt(index)).empty()); // written into, handed out empty
    break;
  }
  case 1:
    FUZZ_CHECK(RawOf(array.GetAt(index)) == (inside ? a.model[size_t(index)] : Units()));
    FUZZ_CHECK(RawOf(static_cast<const GStringArray&>(array)[index]) ==
               (inside ? a.model[size_t(index)] : Units()));
    break;
  case 2:
    array.SetAt(index, loose.string);
    if (inside) a.model[size_t(index)] = UpToZero(loose.model);
    break;
  case 3: { // from one of its own elements
    if (a.model.empty()) break;
    const size_t from = in.Byte() % a.model.size();
    const Units value = a.model[from];
    array.SetAt(index, array.ElementAt(int(from)));
    if (inside) a.model[size_t(index)] = value;
    break;
  }
  default: { // SetAtGrow: empty elements up to the index first
    const bool own = in.Byte() & 1 && !a.model.empty();
    const size_t from = own ? in.Byte() % a.model.size() : 0;
    const Units value = own ? a.model[from] : UpToZero(loose.model);
    const bool tooLong = index >= kMaxCount;
    Expect(tooLong,
           [&] { array.SetAtGrow(index, own ? array.ElementAt(int(from)) : loose.string); });
    if (tooLong || index < 0) break;
    if (index >= count) a.model.resize(size_t(index) + 1);
    a.model[size_t(index)] = value;
  }
  }
}

void Sizing(OpReader& in, Array& a) {
  GStringArray& array = *a.array;
  switch (in.Byte() % 4) {
  case 0: {
    const uint8_t kind = in.Byte();
    const int size = kind % 8 == 0   ? -int(kind % 3) - 1
                     : kind % 8 == 1 ? (kind & 8 ? INT_MAX : kMaxCount + 1)
                                     : int(kind % 70);
    const bool tooLong = size < 0 || size > kMaxCount;
    Expect(tooLong, [&] { array.SetSize(size, int(in.Byte()) - 1); });
    if (!tooLong) a.model.resize(size_t(size));
    break;
  }
  case 1: array.FreeExtra(); break;
  case 2:
    array.RemoveAll();
    a.model.clear();
    break;
  default: {
    const int count = int(a.model.size());
    const int index = Index(in, count);
    const int n = Count(in);
    array.RemoveAt(index, n);
    // The part of index .. index + n - 1 that lies inside the array.
    if (n >= 1 && index < count) {
      const long long first = index < 0 ? 0 : index;
      const long long end = std::min<long long>((long long)index + n, count);
      if (first < end) a.model.erase(a.model.begin() + first, a.model.begin() + end);
    }
  }
  }
}

void Inserting(OpReader& in, Array& a, const Array& other, const Loose& loose, bool self) {
  GStringArray& array = *a.array;
  const int count = int(a.model.size());
  const int index = Index(in, count);
  if (in.Byte() & 1) {
    const bool own = in.Byte() & 1 && !a.model.empty();
    const size_t from = own ? in.Byte() % a.model.size() : 0;
    const Units value = own ? a.model[from] : UpToZero(loose.model);
    const int n = Count(in);
    const GString& s = own ? array.ElementAt(int(from)) : loose.string;
    // An index below 0 inserts nothing, past the end appends; inside, a negative count is a
    // request to grow past the largest count.
    bool tooLong = false;
    if (n != 0 && index >= 0) {
      if (index >= count)
        tooLong = n > 0 && (long long)count + n > kMaxCount;
      else
        tooLong = n < 0 || (long long)count + n > kMaxCount;
    }
    Expect(tooLong, [&] { array.InsertAt(index, s, n); });
    if (tooLong || n == 0 || index < 0 || (index >= count && n < 0)) return;
    a.model.insert(a.model.begin() + std::min(index, count), size_t(n), value);
  } else {
    const bool null = in.Byte() % 6 == 0;
    GStringArray* source = null ? nullptr : self ? a.array.get() : other.array.get();
    const Model inserted = self ? a.model : other.model;
    array.InsertAt(index, source);
    if (null || index < 0) return;
    a.model.insert(a.model.begin() + std::min(index, count), inserted.begin(), inserted.end());
  }
}

void Reshape(OpReader& in, Loose& loose) {
  // Bytes and a count keep their zero bytes as zero units: the texts that element copies cut.
  const std::string bytes = in.Bytes(10);
  loose.string = GString();
  loose.string.Copy(bytes.c_str(), int(bytes.size()), 0);
  loose.model = vellisk::fuzzing::Widened(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpReader in(data, size);
  Array arrays[2];
  Loose loose[2];
  for (int step = 0; step < 64 && in.More(); ++step) {
    const uint8_t op = in.Byte();
    Array& a = arrays[op & 1];
    const Array& other = arrays[(op & 1) ^ 1];
    const Loose& string = loose[(op >> 1) & 1];
    const bool self = op & 4;
    // An array appended to itself doubles: a large one starts again before memory runs out.
    if (a.model.size() > 400) {
      a.array->RemoveAll();
      a.model.clear();
    }
    switch ((op >> 3) % 6) {
    case 0: Adding(in, a, string); break;
    case 1: Whole(in, a, other, self); break;
    case 2: Elements(in, a, string); break;
    case 3: Sizing(in, a); break;
    case 4: Inserting(in, a, other, string, self); break;
    default: Reshape(in, loose[(op >> 1) & 1]);
    }
    CheckArray(arrays[0]);
    CheckArray(arrays[1]);
  }
  return 0;
}
