// The command-line word rules of Windows (those of CommandLineToArgvW), written out so that both
// builds split alike: the program's command lines and the words of a file-list line, in the
// program and in buildcd. Works on any character type; the caller handles the empty text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::discrules {

template <class Ch>
std::vector<std::basic_string<Ch>> ApplyWordRules(std::basic_string_view<Ch> text) {
  using Str = std::basic_string<Ch>;
  const Ch space = Ch(' '), tab = Ch('\t'), quote = Ch('"'), backslash = Ch('\\');
  std::vector<Str> words;
  size_t i = 0;
  const size_t n = text.size();

  // The first word: up to the next quote when it begins with one (backslashes literal), else up
  // to the first blank. A text that begins with a blank has an empty first word.
  Str first;
  if (n > 0 && text[0] == quote) {
    i = 1;
    while (i < n && text[i] != quote) first += text[i++];
    if (i < n) ++i; // closing quote
  } else {
    while (i < n && text[i] != space && text[i] != tab) first += text[i++];
  }
  words.push_back(first);

  for (;;) {
    while (i < n && (text[i] == space || text[i] == tab)) ++i;
    if (i >= n) break;
    Str word;
    bool quoted = false;
    while (i < n) {
      const Ch c = text[i];
      if (!quoted && (c == space || c == tab)) break;
      if (c == backslash) {
        size_t count = 0;
        while (i < n && text[i] == backslash) {
          ++count;
          ++i;
        }
        if (i < n && text[i] == quote) {
          word.append(count / 2, backslash);
          if (count % 2 == 1) {
            word += quote;
            ++i;
          }
          // an even run leaves the quote to switch quoted mode below
        } else {
          word.append(count, backslash);
        }
        continue;
      }
      if (c == quote) {
        ++i;
        quoted = !quoted;
        continue;
      }
      word += c;
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

// The inverse of the rules for a word after the first: always quoted, backslashes before a quote
// and before the closing quote doubled, a quote escaped, so the word splits back exactly (an empty
// word included) instead of running into the next one.
inline std::string QuoteWord(std::string_view word) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// A later word as it may stand in a command line: bare when it splits back as it is, else quoted.
inline std::string CommandLineWord(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos)
    return std::string(word);
  return QuoteWord(word);
}

} // namespace vellisk::discrules
