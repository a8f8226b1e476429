/*
 * Formats a text, traces it, widens it to UTF-16 and applies the word rules. WordAt repeats the
 * whole split on each call and narrows just the word asked for.
 */
#include "support/word_splitter.h"

#include "discrules/word_rules.h"
#include "platform/codepage.h"
#include "platform/folders.h"

#include <cstdio>

namespace vellisk {

namespace {

std::vector<std::u16string> SplitFormatted(const std::string& text) {
  // Every split text is traced on standard output; nothing reads it back.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  // Returned without applying the word rules, so blanks in the program's path do not split it.
  if (text.empty()) return {platform::AnsiToWide(platform::ProgramFilePath())};
  const std::u16string wide = platform::AnsiToWide(text);
  return discrules::ApplyWordRules<char16_t>(wide);
}

} // namespace

std::vector<std::u16string> SplitWords(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  return SplitFormatted(text);
}

std::string WordAt(int32_t index, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  const std::vector<std::u16string> words = SplitFormatted(text);
  // With two words, index 2 gives an empty string; index 0 of an empty text gives the program
  // path.
  if (index < 0 || size_t(index) >= words.size()) return {};
  return platform::WideToAnsi(words[size_t(index)]);
}

} // namespace vellisk
