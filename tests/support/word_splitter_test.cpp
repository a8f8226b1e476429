#include "support/word_splitter.h"

#include "platform/codepage.h"
#include "platform/folders.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

std::vector<std::string> Narrow(const std::vector<std::u16string>& words) {
  std::vector<std::string> narrow;
  for (const auto& w : words) narrow.push_back(platform::WideToAnsi(w));
  return narrow;
}

TEST(SplitWords, AppliesTheCommandLineRules) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"HOL SLUS00747", {"HOL", "SLUS00747"}},
      {"  FILE x", {"", "FILE", "x"}}, // a leading blank gives an empty first word
      {"   ", {""}},
      {"a\tb  \t", {"a", "b"}}, // blanks at the end are no word
      {"\"C:\\a b\\p.exe\" arg", {"C:\\a b\\p.exe", "arg"}},
      {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}}, // the first word takes backslashes as they are
      {"\"ab\"cd e", {"ab", "cd", "e"}},       // the first word ends at its closing quote
      {"a \"b c\" d", {"a", "b c", "d"}},
      {"a x\"y z\"w", {"a", "xy zw"}},
      {"a \"b", {"a", "b"}},               // an open quote runs to the end
      {"a b\\\\\"c d\"", {"a", "b\\c d"}}, // 2n backslashes: n, and the quote switches
      {"a b\\\"c", {"a", "b\"c"}},         // 2n+1 backslashes: n and a literal quote
      {"a b\\\\\\\"c", {"a", "b\\\"c"}},
      {"a b\\c\\\\", {"a", "b\\c\\\\"}}, // backslashes before no quote stand for themselves
      {"a \"\\\\srv\\x y\\\\\" z", {"a", "\\\\srv\\x y\\", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Narrow(SplitWords("%s", c.text)), c.words);
  }
}

TEST(SplitWords, AnEmptyTextIsTheProgramPath) {
  const auto words = SplitWords("%s", "");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(platform::WideToAnsi(words[0]), platform::ProgramFilePath());
  EXPECT_FALSE(words[0].empty());
}

TEST(SplitWords, TracesTheFormattedTextOnStandardOutput) {
  ::testing::internal::CaptureStdout();
  SplitWords("%s %d", "SADR", 23);
  WordAt(0, "%s", "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "SADR 23\n\n");
}

TEST(WordAt, PicksOneWordOrNothing) {
  struct Case {
    int32_t index;
    const char* text;
    const char* word;
  };
  const Case cases[] = {
      {0, "HOL SLUS00747", "HOL"},
      {1, "HOL SLUS00747", "SLUS00747"},
      {0, " HOL X", ""},
      {1, " HOL X", "HOL"},
      {2, "HOL X", ""},
      {5, "HOL X", ""},
      {-1, "HOL X", ""},
      {1, "a \"b c\"", "b c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << " of " << c.text);
    EXPECT_EQ(WordAt(c.index, "%s", c.text), c.word);
  }
  EXPECT_EQ(WordAt(1, "%s %d", "SADR", 23), "23");
  EXPECT_EQ(WordAt(0, "%s", ""), platform::ProgramFilePath());
}

} // namespace
} // namespace vellisk
