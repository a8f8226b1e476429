// Names of files and directories on the disc: what they may hold, their ISO9660 identifiers and
// the order of records in a directory.
#pragma once
#include <string>

namespace vellisk::cdxa {

constexpr size_t kMaxFileNameLength = 30; // name and extension, without ";1"
constexpr size_t kMaxDirectoryNameLength = 31;
constexpr int kMaxDirectoryLevels = 8; // the root is level 1
constexpr size_t kMaxPathLength = 255; // "A/B/NAME.EXT;1": identifiers and separators

// Empty when the name can stand on the disc, else what is wrong with it.
std::string FileNameProblem(const std::string& name);
std::string DirectoryNameProblem(const std::string& name);

// "NAME.EXT;1"; a name without a dot gets one, as ISO9660 file identifiers always carry it.
std::string FileIdentifier(const std::string& name);

// ISO9660 order: the part before the dot, then the part after it, each compared as if padded
// with blanks (so "A" comes before "A-B").
bool IdentifierLess(const std::string& a, const std::string& b);

} // namespace vellisk::cdxa
