/*
 * Turns version facts into a product name. OsNameFor first sorts the product type into workstation
 * or server, then walks kOsNames and returns the name of the first row whose version fields agree
 * and whose extra condition Passes accepts. Row order therefore decides the answer wherever two
 * rows could fit.
 */
#include "shell/os_name.h"

#include "platform/system_facts.h"

namespace vellisk {

namespace {

constexpr uint32_t kAny = 0xFFFFFFFF;

enum class Test { None, X64, NotR2, R2Home, R2NotHome };

struct OsRow {
  bool server; // product type 2 or 3; else 1
  uint32_t major;
  uint32_t minor; // kAny for any
  Test test;
  const char* name;
};

// Rows in table order; the first match wins. Rows with kAny minor stand after the exact ones.
constexpr OsRow kOsNames[] = {
    {false, 5, 0, Test::None, "Windows 2000"},
    {false, 5, 1, Test::None, "Windows XP"},
    {false, 5, kAny, Test::X64, "Windows XP Professional x64 Edition"},
    {false, 6, 0, Test::None, "Windows Vista"},
    {false, 6, 1, Test::None, "Windows 7"},
    {true, 5, kAny, Test::NotR2, "Windows Server 2003"},
    {true, 5, kAny, Test::R2Home, "Windows Home Server"},
    {true, 5, kAny, Test::R2NotHome, "Windows Server 2003 R2"},
    {true, 6, 0, Test::None, "Windows Server 2008"},
    {true, 6, 1, Test::None, "Windows Server 2008 R2"},
};

bool Passes(Test test, const OsFacts& facts) {
  const bool home = (facts.suiteMask & platform::kSuiteWhs) != 0;
  switch (test) {
  case Test::None: return true;
  case Test::X64: return facts.architecture == platform::kArchitectureX64;
  case Test::NotR2: return !facts.serverR2;
  case Test::R2Home: return facts.serverR2 && home;
  case Test::R2NotHome: return facts.serverR2 && !home;
  }
  // Not reached for the listed enumerators; any other value would match no row.
  return false;
}

} // namespace

std::optional<std::string> OsNameFor(const OsFacts& facts) {
  const bool workstation = facts.productType == 1;
  const bool server = facts.productType == 2 || facts.productType == 3;
  // Without this exit a product type of 0 would leave server false and match the workstation rows.
  if (!workstation && !server) return std::nullopt;
  for (const OsRow& row : kOsNames) {
    if (row.server != server || row.major != facts.major) continue;
    if (row.minor != kAny && row.minor != facts.minor) continue;
    // A failed test only moves on: server 5.2 with serverR2 set and no home bit passes over two
    // rows and gives "Windows Server 2003 R2".
    if (Passes(row.test, facts)) return std::string(row.name);
  }
  return std::nullopt;
}

} // namespace vellisk
