/*
 * Owns a whole file's bytes in a new[] array that the free StoreFile allocates and this class
 * releases; assignment makes a separate copy.
 */
#include "buffer_file.h"

#include <cstring>

#include "text_files.h"

CBufferFile::CBufferFile() : m_buffer(nullptr), m_size(0) {}

CBufferFile::CBufferFile(const GChar* path) : CBufferFile() {
  m_size = ::StoreFile(path, m_buffer);
}

CBufferFile::~CBufferFile() { delete[] m_buffer; }

CBufferFile& CBufferFile::operator=(const CBufferFile& other) {
  if (&other == this) return *this;
  unsigned char* copy = nullptr;
  if (other.m_buffer && other.m_size > 0) {
    copy = new unsigned char[other.m_size];
    std::memcpy(copy, other.m_buffer, static_cast<size_t>(other.m_size));
  }
  // The copy is complete before the old array goes, so an allocation that throws leaves this
  // object as it was.
  delete[] m_buffer;
  m_buffer = copy;
  m_size = other.m_size;
  return *this;
}

void* CBufferFile::GetBuffer() { return m_buffer; }

int CBufferFile::GetSize() { return m_size; }

void CBufferFile::Reset() {
  delete[] m_buffer;
  m_buffer = nullptr;
}

int CBufferFile::StoreFile(const GChar* path) {
  Reset();
  m_size = ::StoreFile(path, m_buffer);
  return m_size;
}
