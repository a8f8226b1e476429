// The parts of a path that ripcd names in its messages and derives other names from; a slash or a
// backslash stands between folders (the user's form or the system's).
#pragma once
#include <string>

namespace vellisk::ripcd {

// The last part: "disc.cue" of "games/Game/disc.cue".
std::string NameOf(const std::string& path);

// The path without its last part's extension: "games/Game" of "games/Game.chd"; the path as it is
// when its last part has none.
std::string StemOf(const std::string& path);

// Whether the last part ends in `extension` (".cue"), in any case.
bool HasExtension(const std::string& path, const std::string& extension);

} // namespace vellisk::ripcd
