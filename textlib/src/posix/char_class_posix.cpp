// Character classes and case mapping where the system offers no 16-bit queries: tables of ours
// with the results of GetStringTypeW (C1_SPACE) and CharUpperBuffW / CharLowerBuffW.
#include <iterator>

#include "../text_services.h"

namespace textlib {
namespace {

struct UnitRange {
  unsigned first, last;
};

const UnitRange SpaceRanges[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Pairs of cased letters: units first..last of `lower` map to the same offsets from `upper`.
// Alternating blocks hold upper/lower pairs side by side, the capital on an even or odd unit.
enum class Layout { Shifted, PairsEvenUpper, PairsOddUpper };

struct CaseBlock {
  Layout layout;
  unsigned first, last; // the lower-case units (Shifted) or the whole block (pairs)
  unsigned upper;       // first capital of a Shifted block
};

const CaseBlock CaseBlocks[] = {
    {Layout::Shifted, 0x0061, 0x007A, 0x0041},   // Basic Latin
    {Layout::Shifted, 0x00E0, 0x00F6, 0x00C0},   // Latin-1 letters before the division sign
    {Layout::Shifted, 0x00F8, 0x00FE, 0x00D8},   // and after it
    {Layout::PairsEvenUpper, 0x0100, 0x012F, 0}, // Latin Extended-A
    {Layout::PairsEvenUpper, 0x0132, 0x0137, 0},
    {Layout::PairsOddUpper, 0x0139, 0x0148, 0},
    {Layout::PairsEvenUpper, 0x014A, 0x0177, 0},
    {Layout::PairsOddUpper, 0x0179, 0x017E, 0},
    {Layout::Shifted, 0x03B1, 0x03C1, 0x0391}, // Greek
    {Layout::Shifted, 0x03C3, 0x03CB, 0x03A3},
    {Layout::Shifted, 0x0430, 0x044F, 0x0410}, // Cyrillic
    {Layout::Shifted, 0x0450, 0x045F, 0x0400},
    {Layout::PairsEvenUpper, 0x0460, 0x0481, 0},
    {Layout::PairsEvenUpper, 0x048A, 0x04BF, 0},
    {Layout::PairsEvenUpper, 0x04D0, 0x04FF, 0},
    {Layout::Shifted, 0x0561, 0x0586, 0x0531},   // Armenian
    {Layout::PairsEvenUpper, 0x1E00, 0x1E95, 0}, // Latin Extended Additional
    {Layout::PairsEvenUpper, 0x1EA0, 0x1EFF, 0},
    {Layout::Shifted, 0xFF41, 0xFF5A, 0xFF21}, // full-width Latin
};

// The one letter whose partner lies outside its block (final sigma stays as it is, as on Windows).
const unsigned SmallYDiaeresis = 0x00FF, CapitalYDiaeresis = 0x0178;

unsigned ToUpper(unsigned u) {
  for (const CaseBlock& b : CaseBlocks) {
    if (u < b.first || u > b.last) continue;
    if (b.layout == Layout::Shifted) return u - b.first + b.upper;
    bool isUpper = (u % 2 == 0) == (b.layout == Layout::PairsEvenUpper);
    return isUpper ? u : u - 1;
  }
  return u == SmallYDiaeresis ? CapitalYDiaeresis : u;
}

unsigned ToLower(unsigned u) {
  for (const CaseBlock& b : CaseBlocks) {
    if (b.layout == Layout::Shifted) {
      unsigned upperLast = b.upper + (b.last - b.first);
      if (u >= b.upper && u <= upperLast) return u - b.upper + b.first;
      continue;
    }
    if (u < b.first || u > b.last) continue;
    bool isUpper = (u % 2 == 0) == (b.layout == Layout::PairsEvenUpper);
    return isUpper ? u + 1 : u;
  }
  return u == CapitalYDiaeresis ? SmallYDiaeresis : u;
}

} // namespace

bool IsSystemSpace(GChar unit) {
  for (const UnitRange& r : SpaceRanges)
    if (unit >= r.first && unit <= r.last) return true;
  return false;
}

void UpperUnits(GChar* units, int count) {
  for (int i = 0; i < count; ++i) units[i] = static_cast<GChar>(ToUpper(units[i]));
}

void LowerUnits(GChar* units, int count) {
  for (int i = 0; i < count; ++i) units[i] = static_cast<GChar>(ToLower(units[i]));
}

} // namespace textlib
