// A fresh temporary folder per test, made current for the test's duration and removed after.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vellisk::testing {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder in application form (backslashes, as the program builds its paths).
  std::string AppPath() const;

  // Writes a file below the folder, creating its folders; returns its full path.
  std::filesystem::path Write(const std::string& relative,
                              const std::vector<unsigned char>& bytes) const;
  std::filesystem::path Write(const std::string& relative, const std::string& text) const;
  std::vector<unsigned char> Read(const std::string& relative) const;
  // Writes a file that the system takes for a program (an executable script that does nothing, on
  // posix; Windows starts no file of that name); its full path.
  std::filesystem::path WriteProgram(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Bytes whose every position is visible: byte i is (i * 7 + i / 251 + seed) & 0xFF.
std::vector<unsigned char> Pattern(size_t size, unsigned seed = 0);

} // namespace vellisk::testing
