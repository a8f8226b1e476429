/*
 * Checks names for the disc, turns file names into identifiers and orders those identifiers. The
 * checks return a message instead of throwing, with an empty string meaning the name is
 * acceptable. FileIdentifier does no checking itself, so a name should pass FileNameProblem first.
 */
#include "tools/cdxa/disc_names.h"

#include <algorithm>

namespace vellisk::cdxa {

namespace {

// The ISO9660 d-characters: capital letters, digits and "_". Other names are refused rather than
// changed behind the user's back; a game asks for its files by these names.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The character is shown as it stands; the error escapes control bytes.
std::string CharacterProblem(const std::string& name, bool dotAllowed) {
  for (char c : name) {
    if (c == '.' && dotAllowed) continue;
    if (!IsNameCharacter(c))
      return "the name \"" + name + "\" holds \"" + std::string(1, c) +
             "\"; disc names hold capital letters, digits and \"_\"" +
             (dotAllowed ? " and one dot" : "");
  }
  return {};
}

// The shorter text reads as blanks past its end, so "A" against "A1" compares 0x20 with 0x31 and
// comes first. Bytes are compared unsigned, which puts those above 0x7F after ASCII.
int ComparePadded(const std::string& a, const std::string& b) {
  const size_t size = std::max(a.size(), b.size());
  for (size_t i = 0; i < size; ++i) {
    const unsigned char x = i < a.size() ? (unsigned char)a[i] : ' ';
    const unsigned char y = i < b.size() ? (unsigned char)b[i] : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

} // namespace

std::string FileNameProblem(const std::string& name) {
  // A lone dot would pass every later check, so it is refused here.
  if (name.empty() || name == ".") return "a file needs a name";
  if (name.size() > kMaxFileNameLength)
    return "the name \"" + name + "\" is longer than " + std::to_string(kMaxFileNameLength) +
           " characters";
  // Counted here because CharacterProblem skips every dot when dots are allowed.
  if (std::count(name.begin(), name.end(), '.') > 1)
    return "the name \"" + name + "\" holds more than one dot";
  return CharacterProblem(name, true);
}

std::string DirectoryNameProblem(const std::string& name) {
  if (name.empty()) return "a directory needs a name";
  if (name.size() > kMaxDirectoryNameLength)
    return "the name \"" + name + "\" is longer than " + std::to_string(kMaxDirectoryNameLength) +
           " characters";
  return CharacterProblem(name, false);
}

std::string FileIdentifier(const std::string& name) {
  // "README" becomes "README.;1" and "A.B" becomes "A.B;1".
  return name + (name.find('.') == std::string::npos ? ".;1" : ";1");
}

bool IdentifierLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& id, std::string& stem, std::string& extension) {
    // Without a ";", as in a directory's identifier, find gives npos and the whole text is kept.
    std::string bare = id.substr(0, id.find(';'));
    const size_t dot = bare.find('.');
    stem = bare.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : bare.substr(dot + 1);
  };
  std::string stemA, extA, stemB, extB;
  split(a, stemA, extA);
  split(b, stemB, extB);
  const int byStem = ComparePadded(stemA, stemB);
  if (byStem != 0) return byStem < 0;
  // Equal identifiers give false both ways, as the strict ordering of a standard sort requires.
  return ComparePadded(extA, extB) < 0;
}

} // namespace vellisk::cdxa
