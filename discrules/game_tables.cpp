/*
 * Scans the constant tables from disc identifier to profile number to row; an unknown identifier
 * lands on row 0, which GameTableOf turns into null.
 */
#include "discrules/game_tables.h"

namespace vellisk::discrules {

int32_t ProfileIndexOf(std::string_view discId) {
  for (const DiscIdentifier& known : kDiscIdentifiers) {
    if (discId != known.id) continue;
    // The number is not the index: "SLPS01513" gives 103, found at row 8.
    for (int32_t row = 0; row < kProfileCount; ++row)
      if (kProfileTable[row].Number == known.profileNumber) return row;
  }
  return 0;
}

const ProfileRow* GameTableOf(std::string_view discId) {
  const ProfileRow& row = kProfileTable[ProfileIndexOf(discId)];
  // Points into the constant table, so the caller frees nothing.
  return row.EntryCount > 0 ? &row : nullptr;
}

bool IsSupportedBootName(std::string_view name) {
  for (const char* supported : kSupportedBootNames)
    if (name == supported) return true;
  return false;
}

std::string IdentifierOfBootName(std::string_view name) {
  std::string identifier;
  for (const char c : name)
    if (c != '_' && c != '.') identifier += c;
  return identifier;
}

} // namespace vellisk::discrules
