// A game tree written by the test into its temporary folder, with the disc.ctl that Vellisk's
// directory walk would write for it and the shipped disc.cti, and the sectors that a file list
// for the tree gives each file (SADR, one DIR line per directory, FILE lines in hierarchy order).
#pragma once
#include "tests/harness/temp_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::testing {

// The disc.cti in tools/buildcd, byte for byte.
std::string DefaultDescriptionText();

struct FixtureFile {
  std::string path; // below the tree, with backslashes: "MOVIE\\INTRO.STR"
  std::vector<uint8_t> bytes;
};

struct ExpectedPlace {
  std::string discPath; // "/MOVIE/INTRO.STR"
  uint32_t start = 0;   // what the list's walk gives: 0 for a file of 0 bytes
  uint32_t size = 0;
};

class DiscFixture {
public:
  explicit DiscFixture(const TempFolder& folder) : folder_(folder) {}

  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::vector<uint8_t> bytes);
  void SetSystemArea(std::vector<uint8_t> bytes) { systemArea_ = std::move(bytes); }

  // Writes the tree under "disc", LICENSE\LICENSEJ.DAT, disc.ctl and disc.cti.
  void Write() const;
  std::string ControlText() const;

  // Files in hierarchy order with their places by the file-list arithmetic.
  std::vector<ExpectedPlace> ExpectedPlaces() const;
  const std::vector<FixtureFile>& files() const { return files_; }
  const std::vector<uint8_t>& systemArea() const { return systemArea_; }
  std::vector<std::string> HierarchyOrder() const; // file paths as the walk lists them

private:
  std::vector<std::string> FoldersIn(const std::string& folder) const;
  std::vector<const FixtureFile*> FilesIn(const std::string& folder) const;
  void WalkInto(const std::string& folder, int depth, std::string& text) const;
  void Order(const std::string& folder, std::vector<std::string>& out) const;

  const TempFolder& folder_;
  std::vector<std::string> folders_;
  std::vector<FixtureFile> files_;
  std::vector<uint8_t> systemArea_ = std::vector<uint8_t>(32768, 0);
};

// A ripped stream of raw 2352-byte sectors behind a 44-byte RIFF header: interleaved Form 1 video
// sectors with their codes and Form 2 audio sectors on two channels, every third of them without
// EDC, the last one marked end of file.
std::vector<uint8_t> MakeRawStream(uint32_t sectors, unsigned seed);

// The same stream as sectrim leaves it: 2336 bytes a sector, sub-header first.
std::vector<uint8_t> MakeStream(uint32_t sectors, unsigned seed);

// "DATA\\LEVEL1.DAT": "DATA" and "LEVEL1.DAT"; a path without a backslash has the parent "".
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);

std::string ReadText(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// In a raw image: the first byte of the record in the directory at `sector` whose name begins
// with `name` ("A1.BIN" finds "A1.BIN;1"); 0 when its first sector holds none.
size_t RecordOf(const std::vector<uint8_t>& image, uint32_t sector, const std::string& name);

} // namespace vellisk::testing
