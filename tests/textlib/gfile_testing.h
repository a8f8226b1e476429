// Helpers for the GFile tests: file contents, paths as units, names as units.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gstring_testing.h"

namespace gfile_testing {

using gstring_testing::Units;
using Bytes = std::vector<unsigned char>;

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A path in the system's own form, as the library reports full paths.
inline Units UnitsOfPath(const std::filesystem::path& path) {
  const std::u16string text = path.u16string();
  return Units(text.begin(), text.end());
}

// ASCII names as the library takes them.
inline Units Name(const std::string& ascii) { return Units(ascii.begin(), ascii.end()); }

} // namespace gfile_testing
