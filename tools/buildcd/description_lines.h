// The text layer of a disc description: lines split into a keyword and its words, comments
// removed, and Include lines replaced by the lines of the file they name.
#pragma once
#include "discrules/path_form.h"
#include "tools/buildcd/description.h"

#include <string>
#include <vector>

namespace vellisk::buildcd {

using discrules::SystemPathOf;

struct DescriptionLine {
  Origin origin;
  std::string keyword;
  std::vector<std::string> words; // after the keyword; a word in double quotes loses its quotes
  std::string rest;        // the text after the keyword, trimmed: a path with blanks stays whole
  bool restQuoted = false; // the text after the keyword began with a double quote
};

// Reads the file and every file it includes, in order. Blank and comment-only lines are left out.
// A ";" outside double quotes begins a comment; lines end with LF or CR LF. `files` gets the path
// of each file read, as it was named, an empty one too.
std::vector<DescriptionLine> LoadDescriptionLines(const std::string& path,
                                                  std::vector<std::string>& files);

// The one path argument of a line (the whole rest, or the one quoted word); an error when missing.
std::string PathArgument(const DescriptionLine& line);

} // namespace vellisk::buildcd
