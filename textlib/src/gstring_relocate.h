// How GStringArray moves its elements into larger storage: the block is reallocated, so it may
// grow in place or (a large block) have its pages moved by the system instead of copied, and the
// strings, moved as bytes, are then mended. Internal to the library, and not exported.
#pragma once

#include <cstdint>

#include "gstring.h"
#include "gstring_array.h"

// Mends `count` strings at `moved` whose bytes were moved as they were from the block that began
// at `oldBlock` (the same place when it grew in place; the old block is not read): a small
// string's pointer to its own text is set to its new place, and each string holds its text up to
// its first zero unit, as a copy would. Heap blocks and GetBuffer's block simply changed hands.
void MendMovedTexts(std::uintptr_t oldBlock, GString* moved, int count) noexcept;

// The slots an array's storage has room for: growth shows in it, where an address need not
// change (a block grown in place).
int CapacityOf(const GStringArray& array) noexcept;
