// The kept parts gathered into blocks, each handed to the system in one write whose result is
// checked; a kept part may run on from one block into the next. The writes go out on a thread
// of their own, one block behind the filling of the next, so the system's copy of one block into
// the output file overlaps the reading and copying of the next: the output is the same bytes in
// the same order, and a failed write is reported at the next Room() or at Finish().
// A twin of the tools' writer thread (BlockWriter, tools/system/win32/file_copy_win32.cpp),
// kept because sectrim links nothing of the system's own.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace vellisk {

class OutputBlocks {
public:
  OutputBlocks(std::FILE* stream, std::size_t block_size);
  ~OutputBlocks(); // waits for the write in flight; what was not finished is not written
  OutputBlocks(const OutputBlocks&) = delete;
  OutputBlocks& operator=(const OutputBlocks&) = delete;

  // Free room at the end of the block being filled, at least one byte (a full block is handed
  // over first); null once a write has failed, with errno set to that write's error.
  unsigned char* Room(std::size_t& size);
  void Used(std::size_t size) { used_ += size; }
  // Writes what is left and waits for every write; false when one failed (errno says why).
  bool Finish();

private:
  bool HandOver(); // the filled block to the writer, once it is done with the one before
  bool WaitIdle();
  bool Write(const unsigned char* bytes, std::size_t size); // keeps the first error
  void WriteBlocks();

  std::FILE* stream_;
  std::vector<unsigned char> blocks_[2];
  int filling_ = 0;      // the block Room() fills; the writer owns the other while busy_
  std::size_t used_ = 0; // bytes of the filling block
  std::mutex mutex_;
  std::condition_variable changed_;
  const unsigned char* pending_ = nullptr; // the block the writer is to write next
  std::size_t pending_size_ = 0;
  bool busy_ = false; // a block is handed over and not yet written
  bool stopping_ = false;
  int error_ = 0;      // errno of the first failed write
  std::thread writer_; // none when no thread could be started: the blocks are written inline
};

} // namespace vellisk
