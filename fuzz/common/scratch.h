// What every fuzzer that touches files needs: a scratch folder of its own, writes confined to it,
// and standard output out of the way.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vellisk::fuzzing {

// A fresh folder for this process, on a memory-backed file system when the machine has one (the
// program under test flushes what it writes to the device). The next run of the same fuzzer
// removes it once this process is gone; until then a finding leaves it for a look.
std::filesystem::path MakeScratchFolder(const std::string& name);

// From here on the process may create, change or remove files only beneath `allowed` and the
// places libFuzzer writes to (the current folder, the corpus folders among the arguments and the
// artifact prefix). A generated path can then never reach a file of the machine, whatever the
// program under test does with it. On a kernel without Landlock a note is printed and nothing is
// confined.
void ConfineWrites(const std::vector<std::filesystem::path>& allowed, int argc, char** argv);

// The word splitter traces every text it splits on standard output; the fuzzers discard it.
void SilenceStandardOutput();

// Removes whatever `folder` holds, making it where it is missing: the fresh folder of one input.
void EmptyFolder(const std::filesystem::path& folder);

// Makes `folder` the current folder for one input and goes back when it ends, so that libFuzzer
// finds its own relative paths where they were.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::filesystem::path& folder);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
  int previous_;
};

// Writes `bytes` as the whole content of `path`.
void WriteWholeFile(const std::filesystem::path& path, const void* bytes, size_t size);
std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path);

// The path in application form: backslashes, as the program builds its own paths.
std::string AppPath(const std::filesystem::path& path);

} // namespace vellisk::fuzzing
