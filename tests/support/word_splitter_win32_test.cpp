// SplitWords against the system's own splitter. Texts with two double quotes in a row are left
// out: there the system keeps an older rule (a doubled quote inside quotes gives a literal quote)
// that the plain toggle of our rules does not follow.
#include "support/word_splitter.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

namespace vellisk {
namespace {

std::vector<std::u16string> SystemSplit(const std::string& text) {
  const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), units);
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(wide.c_str(), &count);
  std::vector<std::u16string> words;
  if (!args) return words;
  for (int i = 0; i < count; ++i) words.emplace_back(reinterpret_cast<const char16_t*>(args[i]));
  LocalFree(args);
  return words;
}

TEST(SplitWordsOnWindows, SplitsAsTheSystemDoes) {
  const char* const texts[] = {
      "",
      "HOL SLUS00747",
      "  FILE x",
      "\t\tFILE x",
      "   ",
      "a\tb  \t",
      "\"C:\\a b\\p.exe\" arg",
      "\"C:\\dir\\\" x",
      "\"ab\"cd e",
      "\"unclosed first",
      "a \"b c\" d",
      "a x\"y z\"w",
      "a \"b",
      "a \\\"b",
      "a b\\\\\"c d\"",
      "a b\\\\\\\"c",
      "a b\\\\\\\\\"c d\" e",
      "a b\\c\\\\",
      "a \"\\\\srv\\x y\\\\\" z",
      "a \"tab\tinside\" \"x\\\" y\"",
      "prog a\\\\ b\\\\\\ c",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SplitWords("%s", text), SystemSplit(text));
  }
}

} // namespace
} // namespace vellisk
