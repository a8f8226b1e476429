// GStringArray: forgiving bounds, insertion and removal, growth, the length error, element copies
// cut at inner zero units, and sources that are the array itself.
#include "gstring_array.h"
#include "gstring_relocate.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "gstring_testing.h"

namespace {

using namespace gstring_testing;
using List = std::vector<Units>;

GStringArray Make(const List& elements) {
  GStringArray array;
  for (const Units& e : elements) array.Add(GString(e.c_str()));
  return array;
}

List Elements(const GStringArray& array) {
  List elements;
  for (int i = 0; i < array.GetSize(); ++i) elements.push_back(UnitsOf(array.GetAt(i)));
  return elements;
}

template <typename Operation> void ExpectTooLong(Operation operation) {
  try {
    operation();
    ADD_FAILURE() << "expected a length error";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(), "vector<T> too long");
  }
}

// Longer than the strings' own small room, so a copy read from released storage shows.
const Units Long1 = GTEXT("first element, long enough for the heap");
const Units Long2 = GTEXT("second element, also long enough");

TEST(GStringArrayBounds, ReadsOutsideGiveEmptyAndWritesOutsideAreIgnored) {
  GStringArray empty;
  EXPECT_EQ(empty.GetUpperBound(), -1);
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.Add(GTEXT("a")), 0);

  GStringArray array = Make({GTEXT("a"), GTEXT("b"), GTEXT("c")});
  EXPECT_EQ(array.GetUpperBound(), 2);
  EXPECT_EQ(array.GetCount(), 3);
  const int indices[] = {-1, 3, 4, INT_MIN, INT_MAX};
  for (int index : indices) {
    SCOPED_TRACE(index);
    EXPECT_EQ(UnitsOf(array.GetAt(index)), Units());
    const GStringArray& constant = array;
    EXPECT_EQ(UnitsOf(constant[index]), Units());
    array.SetAt(index, GString(GTEXT("x")));
    EXPECT_EQ(Elements(array), (List{GTEXT("a"), GTEXT("b"), GTEXT("c")}));
  }
  array.SetAt(1, GString(GTEXT("B")));
  EXPECT_EQ(UnitsOf(array.GetAt(1)), GTEXT("B"));
}

TEST(GStringArrayBounds, ElementAtOutsideGivesASpareStringThatIsNotAnElement) {
  GStringArray array = Make({GTEXT("a"), GTEXT("b"), GTEXT("c")});
  GString& spare = array.ElementAt(10);
  EXPECT_EQ(UnitsOf(spare), Units());
  spare = GTEXT("written");
  EXPECT_EQ(array.GetSize(), 3);
  EXPECT_EQ(Elements(array), (List{GTEXT("a"), GTEXT("b"), GTEXT("c")}));
  // Handed out again, it is empty again.
  EXPECT_EQ(UnitsOf(array[-1]), Units());
  EXPECT_NE(&array.ElementAt(-1), &array.ElementAt(0));
  array[2] = GTEXT("C");
  EXPECT_EQ(UnitsOf(array.GetAt(2)), GTEXT("C"));
}

TEST(GStringArrayBounds, SetAtGrowFillsWithEmptyStrings) {
  GStringArray array;
  array.SetAtGrow(3, GString(GTEXT("x")));
  EXPECT_EQ(Elements(array), (List{Units(), Units(), Units(), GTEXT("x")}));
  array.SetAtGrow(1, GString(GTEXT("y")));
  EXPECT_EQ(Elements(array), (List{Units(), GTEXT("y"), Units(), GTEXT("x")}));
  array.SetAtGrow(-1, GString(GTEXT("z")));
  EXPECT_EQ(array.GetSize(), 4);
  ExpectTooLong([&] { array.SetAtGrow(INT_MAX, GString(GTEXT("z"))); });
  EXPECT_EQ(array.GetSize(), 4);
}

TEST(GStringArraySize, SetSizeCutsAndFills) {
  GStringArray array = Make({GTEXT("a"), GTEXT("b"), GTEXT("c"), GTEXT("d"), GTEXT("e")});
  array.SetSize(2);
  EXPECT_EQ(Elements(array), (List{GTEXT("a"), GTEXT("b")}));
  array.SetSize(4, 100);
  EXPECT_EQ(Elements(array), (List{GTEXT("a"), GTEXT("b"), Units(), Units()}));
  ExpectTooLong([&] { array.SetSize(-1); });
  ExpectTooLong([&] { array.SetSize(0x8000000); }); // one past the largest count
  EXPECT_EQ(array.GetSize(), 4);
  array.FreeExtra();
  EXPECT_EQ(Elements(array), (List{GTEXT("a"), GTEXT("b"), Units(), Units()}));
  array.RemoveAll();
  EXPECT_EQ(array.GetSize(), 0);
}

TEST(GStringArrayInsert, InsertAtWithOneString) {
  struct Case {
    List before;
    int index;
    int count;
    List after;
  };
  const Units a = GTEXT("a"), b = GTEXT("b"), c = GTEXT("c"), s = GTEXT("s");
  const Case cases[] = {
      {{a, b, c}, 1, 2, {a, s, s, b, c}},
      {{a, b, c}, 0, 1, {s, a, b, c}},
      {{a, b, c}, 2, 3, {a, b, s, s, s, c}},
      {{a, b, c}, 3, 1, {a, b, c, s}}, // past the upper bound: appended
      {{a}, 7, 2, {a, s, s}},
      {{a}, 7, -1, {a}},
      {{a, b}, 1, 0, {a, b}},
      {{}, 0, 2, {s, s}},
      {{a, b}, -1, 2, {a, b}}, // below 0: nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.index << "," << k.count);
    GStringArray array = Make(k.before);
    array.InsertAt(k.index, GString(s.c_str()), k.count);
    EXPECT_EQ(Elements(array), k.after);
  }
  GStringArray array = Make({a, b});
  ExpectTooLong([&] { array.InsertAt(0, GString(GTEXT("s")), -1); });
  ExpectTooLong([&] { array.InsertAt(1, GString(GTEXT("s")), 0x7FFFFFF); });
  EXPECT_EQ(Elements(array), (List{a, b}));
}

TEST(GStringArrayInsert, InsertAtWithAnArray) {
  struct Case {
    int index;
    List after;
  };
  const Units a = GTEXT("a"), b = GTEXT("b"), x = GTEXT("x"), y = GTEXT("y");
  const Case cases[] = {
      {0, {x, y, a, b}}, {1, {a, x, y, b}},
      {2, {a, b, x, y}}, {5, {a, b, x, y}}, // past the end: appended
      {-1, {a, b}},                         // below 0: nothing
  };
  GStringArray other = Make({x, y});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    GStringArray array = Make({a, b});
    array.InsertAt(k.index, &other);
    EXPECT_EQ(Elements(array), k.after);
  }
  GStringArray array = Make({a, b});
  array.InsertAt(1, nullptr);
  EXPECT_EQ(Elements(array), (List{a, b}));
  EXPECT_EQ(Elements(other), (List{x, y}));
}

TEST(GStringArrayRemove, RemoveAtTakesOnlyWhatLiesInside) {
  struct Case {
    int index;
    int count;
    List after;
  };
  const Units a = GTEXT("a"), b = GTEXT("b"), c = GTEXT("c");
  const Case cases[] = {
      {0, 2, {c}},        {1, 1, {a, c}},     {2, 1, {a, b}}, {1, 0, {a, b, c}},
      {3, 1, {a, b, c}},  {0, -1, {a, b, c}}, {1, 5, {a}}, // runs past the end: removed to the end
      {-1, 2, {b, c}},                                     // starts before 0: the part from 0 on
      {-5, 2, {a, b, c}},                                  // entirely before 0
      {1, INT_MAX, {a}},                                   // index + count beyond int
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.index << "," << k.count);
    GStringArray array = Make({a, b, c});
    array.RemoveAt(k.index, k.count);
    EXPECT_EQ(Elements(array), k.after);
  }
}

TEST(GStringArrayCopy, CopyReplacesAndAppendAdds) {
  const GStringArray x = Make({GTEXT("x")});
  GStringArray copied = Make({GTEXT("a"), GTEXT("b")});
  copied.Copy(x);
  EXPECT_EQ(Elements(copied), (List{GTEXT("x")}));
  GStringArray appended = Make({GTEXT("a"), GTEXT("b")});
  appended.Append(x);
  EXPECT_EQ(Elements(appended), (List{GTEXT("a"), GTEXT("b"), GTEXT("x")}));
  GStringArray assigned;
  assigned = appended;
  EXPECT_EQ(Elements(assigned), Elements(appended));
  const GStringArray constructed(appended);
  EXPECT_EQ(Elements(constructed), Elements(appended));
}

TEST(GStringArraySelf, SourcesThatAreTheArrayItselfAreReadFirst) {
  GStringArray array = Make({Long1, Long2});
  array.Append(array);
  EXPECT_EQ(Elements(array), (List{Long1, Long2, Long1, Long2}));

  array = Make({Long1, Long2});
  array.Copy(array);
  array = array;
  EXPECT_EQ(Elements(array), (List{Long1, Long2}));

  array.InsertAt(1, &array);
  EXPECT_EQ(Elements(array), (List{Long1, Long1, Long2, Long2}));

  // Each of these grows the storage (four elements fill a capacity of 4) or shifts the element
  // that is the source.
  array = Make({Long1, Long2, GTEXT("c"), GTEXT("d")});
  array.Add(array[0]);
  EXPECT_EQ(UnitsOf(array.GetAt(4)), Long1);
  array.Add(static_cast<const GChar*>(array[1]));
  EXPECT_EQ(UnitsOf(array.GetAt(5)), Long2);
  array.InsertAt(0, array[1], 3);
  EXPECT_EQ(Elements(array),
            (List{Long2, Long2, Long2, Long1, Long2, GTEXT("c"), GTEXT("d"), Long1, Long2}));
  array.SetAtGrow(20, array[3]);
  EXPECT_EQ(UnitsOf(array.GetAt(20)), Long1);
  array.SetAt(0, array[3]);
  EXPECT_EQ(UnitsOf(array.GetAt(0)), Long1);
}

TEST(GStringArrayZeroStop, ElementCopiesEndAtTheFirstZeroUnit) {
  GString withZero;
  Fill(withZero, U("ab#cd"));
  GStringArray array;
  array.Add(withZero);
  EXPECT_EQ(UnitsOf(array.GetAt(0)), GTEXT("ab"));

  // An element given a zero unit through its reference keeps it where it stays in place, and is
  // cut where it is handed out or moved by an insertion or a removal.
  array = Make({GTEXT("x"), GTEXT("y"), GTEXT("z"), GTEXT("w")});
  array.RemoveAt(3, 1); // room for the insertion below without growing
  Fill(array[0], U("p#q"));
  Fill(array[2], U("r#s"));
  EXPECT_EQ(UnitsOf(array[0]), U("p#q"));
  EXPECT_EQ(UnitsOf(array.GetAt(0)), GTEXT("p"));
  array.InsertAt(1, GString(GTEXT("i")), 1);
  EXPECT_EQ(UnitsOf(array[0]), U("p#q"));
  EXPECT_EQ(UnitsOf(array[3]), GTEXT("r"));
  Fill(array[3], U("r#s"));
  array.RemoveAt(1, 1);
  EXPECT_EQ(UnitsOf(array[2]), GTEXT("r"));

  Fill(array[1], U("t#u"));
  const GStringArray copy(array);
  EXPECT_EQ(UnitsOf(copy[1]), GTEXT("t"));
}

// The counts at which an add made the storage grow.
std::vector<int> CountsWhereStorageGrew(GStringArray& array, int upTo) {
  std::vector<int> grew;
  int capacity = CapacityOf(array);
  while (array.GetSize() < upTo) {
    array.Add(GTEXT("e"));
    if (CapacityOf(array) != capacity) grew.push_back(array.GetSize());
    capacity = CapacityOf(array);
  }
  return grew;
}

TEST(GStringArrayGrowth, CapacityGrowsByHalfOrToWhatIsNeeded) {
  GStringArray added;
  // Capacities 1, 2, 3, 4, 6, 9, 13, 19, 28, 42, 63: the storage grows on the add after each.
  EXPECT_EQ(CountsWhereStorageGrew(added, 45),
            (std::vector<int>{1, 2, 3, 4, 5, 7, 10, 14, 20, 29, 43}));
  EXPECT_EQ(CapacityOf(added), 63);

  GStringArray sized = Make({GTEXT("a"), GTEXT("b"), GTEXT("c"), GTEXT("d")}); // capacity 4
  sized.SetSize(10); // more than 4 + 2: exactly 10
  EXPECT_EQ(CapacityOf(sized), 10);
  EXPECT_EQ(CountsWhereStorageGrew(sized, 16), (std::vector<int>{11, 16})); // 15, then 22

  // Capacity is never given back: after RemoveAll the same storage is used again.
  const GString* before = &sized.ElementAt(0);
  sized.RemoveAll();
  sized.FreeExtra();
  EXPECT_EQ(CapacityOf(sized), 22);
  EXPECT_EQ(CountsWhereStorageGrew(sized, 15), std::vector<int>());
  EXPECT_EQ(&sized.ElementAt(0), before);
}

// Growth hands the texts over instead of copying them, with a copy's result: a long text arrives
// whole, and an element given a zero unit is cut there.
TEST(GStringArrayGrowth, GrowthKeepsEveryTextAsACopyWould) {
  GStringArray array;
  const GString longText(GChar('L'), 1000);
  array.Add(longText);
  array.Add(GTEXT("short"));
  Fill(array[1], U("ab#cd"));
  for (int i = 0; i < 100; ++i) array.Add(GTEXT("e"));
  EXPECT_EQ(UnitsOf(array[0]), UnitsOf(longText));
  EXPECT_EQ(array[0].GetLength(), 1000);
  EXPECT_EQ(UnitsOf(array[1]), GTEXT("ab"));
  EXPECT_EQ(UnitsOf(array[101]), GTEXT("e"));
}

// Short texts are measured a word at a time: a zero unit at every place of the inline block,
// in both of its words, must cut a copy and an element moved by growth exactly there.
TEST(GStringArrayGrowth, ShortTextsAreCutAtTheirFirstZeroUnitWhereverItStands) {
  for (int length = 1; length <= 7; ++length) {
    for (int zero = 0; zero < length; ++zero) {
      SCOPED_TRACE("length " + std::to_string(length) + ", zero at " + std::to_string(zero));
      Units units(static_cast<size_t>(length), GChar('a'));
      units[static_cast<size_t>(zero)] = 0;
      const Units expected(units.begin(), units.begin() + zero);
      GString text;
      Fill(text, units);
      ASSERT_EQ(text.GetLength(), length);
      EXPECT_EQ(UnitsOf(GString(text)), expected);
      GStringArray array;
      array.Add(GTEXT("x"));
      Fill(array[0], units);
      for (int i = 0; i < 40; ++i) array.Add(GTEXT("y")); // grows, and moves element 0, many times
      EXPECT_EQ(UnitsOf(array[0]), expected);
    }
  }
}

} // namespace
