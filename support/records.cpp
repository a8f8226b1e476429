/*
 * Keeps one line reader in static storage; its global pointer starts out null.
 */
#include "support/records.h"

#include "support/line_reader.h"

namespace vellisk {

namespace {
LineReader theLineReader{};
} // namespace

LineReader* gLineReader = nullptr;

LineReader& LineReaderInstance() { return theLineReader; }

} // namespace vellisk
