// The layout benchmark's data and the operations it times, shared by the Google Benchmark program
// (native) and the plain timing program (win32). Everything lives below the current folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::bench {

inline constexpr int kFileLines = 1351;
inline constexpr int64_t kMinListedBytes = int64_t(256) << 20;
inline constexpr int32_t kFetchListBytes = 4 << 20;

// Writes the game files, the file list that names them and the 4 MiB list for the line reader,
// unless an earlier run in this folder did; then reads every file once so that both sides of
// each comparison find them in the system's cache.
void PrepareData();

// The files that the FILE lines name, in list order, as relative paths, and their total size.
const std::vector<std::string>& ListedFiles();
int64_t ListedBytes();

// The file list interpreted from end to end; returns the final RunningSector. The list holds a
// HOL, AREA, SADR and DIR line and the FILE lines; with `withExe` an EXE line follows, which writes
// the executable back and flushes it to the disk.
int32_t RunUpdateEXE(bool withExe);
// Every listed file read whole into memory with plain stdio (opened through the same path form
// as UpdateEXE); returns a checksum of the bytes.
uint64_t PlainReadFiles();

// Every line of the 4 MiB list through FetchLine; returns the characters of all lines.
uint64_t FetchAllLines();
// The 4 MiB list read byte by byte through the stream's buffer; returns a checksum.
uint64_t PlainBufferedRead();
// The 4 MiB list read in 64 KiB blocks; returns a checksum.
uint64_t PlainBlockRead();

} // namespace vellisk::bench
