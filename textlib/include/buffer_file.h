// CBufferFile: the whole content of one file in memory, exported by vellisk for other modules.
#pragma once

#include "textlib_config.h"

class VELLISK_TEXTLIB_API CBufferFile {
public:
  CBufferFile();
  explicit CBufferFile(const GChar* path); // loads the file with StoreFile
  ~CBufferFile();
  // Copies the other's bytes into a buffer of this object's own (or none when the other holds
  // none) and takes its recorded size; the previous buffer is released. Each object releases
  // only its own buffer.
  CBufferFile& operator=(const CBufferFile& other);

  void* GetBuffer();                // the loaded bytes (not zero-terminated), or null
  int GetSize();                    // the size recorded by the last load
  void Reset();                     // releases the buffer; the recorded size stays
  int StoreFile(const GChar* path); // releases the buffer, then loads the file; its size

private:
  CBufferFile(const CBufferFile&) = delete;

  unsigned char* m_buffer;
  int m_size;
};
