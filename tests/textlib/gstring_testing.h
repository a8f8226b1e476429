// Helpers for the GString tests: texts as standard strings of units, and the two failures.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "gstring.h"

namespace gstring_testing {

using Units = std::basic_string<GChar>;

// Every unit of the counted text, inner zero units included.
inline Units UnitsOf(const GString& s) {
  const GChar* text = s;
  return Units(text, text + s.GetLength());
}

// Makes `s` hold exactly `units`, inner zero units included.
inline void Fill(GString& s, const Units& units) {
  GChar* buffer = s.GetBuffer(static_cast<int>(units.size()));
  ASSERT_NE(buffer, nullptr);
  units.copy(buffer, units.size());
  s.ReleaseBuffer(static_cast<int>(units.size()));
}

// Units written as ASCII with '#' standing for a zero unit, so inner zeros stay readable.
inline Units U(const char* text) {
  Units units;
  for (; *text; ++text) units += *text == '#' ? GChar(0) : GChar(static_cast<unsigned char>(*text));
  return units;
}

template <typename Operation>
void ExpectFailure(Operation operation, const char* kind, const char* message) {
  try {
    operation();
    ADD_FAILURE() << "expected " << kind;
  } catch (const std::length_error& e) {
    EXPECT_STREQ(kind, "length error");
    EXPECT_STREQ(e.what(), message);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(kind, "position error");
    EXPECT_STREQ(e.what(), message);
  }
}

template <typename Operation> void ExpectLengthError(Operation operation) {
  ExpectFailure(operation, "length error", "string too long");
}

template <typename Operation> void ExpectPositionError(Operation operation) {
  ExpectFailure(operation, "position error", "invalid string position");
}

// The text is followed by a zero unit, as the class promises after every operation.
inline void ExpectTerminated(const GString& s) {
  const GChar* text = s;
  EXPECT_EQ(text[s.GetLength()], GChar(0));
}

} // namespace gstring_testing
