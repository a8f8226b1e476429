// GString formatting, the scratch buffer, OLE strings and the environment.
#include <cstdarg>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>

#include "gstring.h"
#include "text_services.h"
#include "units.h"

using namespace textlib;

namespace {

// Room for values of up to 4,094 units without a heap block.
const int EnvironmentArray = 4096;
const int EnvironmentRoom = EnvironmentArray - 1;

} // namespace

void GString::Format(const GChar* format, ...) {
  va_list args;
  va_start(args, format);
  long long length = MeasureFormat(format, args);
  va_end(args);
  // A rejected format leaves the string as it was.
  if (length < 0) return;
  if (length > MaxLength) ThrowTooLong();
  std::unique_ptr<GChar[]> block(new GChar[static_cast<size_t>(length) + 1]);
  va_start(args, format);
  long long written = FormatInto(block.get(), static_cast<int>(length) + 1, format, args);
  va_end(args);
  if (written < 0) return;
  AssignUnits(block.get(), LengthWithin(block.get(), static_cast<int>(length)));
}

GChar* GString::GetBuffer(int n) {
  ReleaseScratch();
  // In 64 bits, so that the bound still says something where size_t has 64 bits itself.
  if (n < 0 || uint64_t(n) + 1 > uint64_t(SIZE_MAX) / sizeof(GChar)) return nullptr;
  m_scratch = new (std::nothrow) GChar[static_cast<size_t>(n) + 1];
  if (!m_scratch) return nullptr;
  m_scratchSize = n;
  m_scratch[n] = 0;
  int copied = n < m_length ? n : m_length;
  for (int i = 0; i < copied; ++i) m_scratch[i] = m_text[i];
  return m_scratch;
}

GChar* GString::GetBuffer() { return GetBuffer(m_length); }

void GString::ReleaseBuffer(int n) {
  if (!m_scratch) return;
  // A length past the size given to GetBuffer is cut to that size.
  int length = n < 0               ? LengthWithin(m_scratch, m_scratchSize)
               : n > m_scratchSize ? m_scratchSize
                                   : n;
  try {
    AssignUnits(m_scratch, length);
  } catch (const std::exception&) {
    return; // the caller keeps the buffer and may try again
  }
  ReleaseScratch();
}

void GString::ReleaseScratch() {
  delete[] m_scratch;
  m_scratch = nullptr;
  m_scratchSize = 0;
}

GSysString GString::AllocSysString(unsigned long) {
  return GSysAllocStringLen(m_text, static_cast<unsigned int>(m_length));
}

GSysString GString::SetSysString(GSysString* target, unsigned long) const {
  if (!target) return nullptr;
  GSysReAllocStringLen(target, m_text, static_cast<unsigned int>(m_length));
  return *target;
}

int GString::GetEnvironmentVariableW(const GChar* name) {
  if (!name) {
    Empty();
    return 0;
  }
  GChar local[EnvironmentArray];
  int reported = ReadEnvironment(name, local, EnvironmentRoom);
  if (reported < EnvironmentArray) {
    local[reported] = 0;
    AssignUnits(local, reported);
    return reported > 0 ? 1 : 0;
  }
  // The value may grow between the calls; ask again until it fits the block.
  std::unique_ptr<GChar[]> block;
  int size;
  do {
    if (reported > MaxLength / 2) ThrowTooLong();
    size = 2 * reported;
    block.reset(new GChar[size]);
    reported = ReadEnvironment(name, block.get(), size - 1);
  } while (reported >= size - 1);
  block[reported] = 0;
  AssignUnits(block.get(), reported);
  return reported > 0 ? 1 : 0;
}
