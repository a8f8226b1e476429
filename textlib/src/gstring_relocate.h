// How GStringArray moves its elements into larger storage: the texts change hands instead of being
// copied, so growth neither allocates nor fails. Internal to the library, and not exported.
#pragma once

#include "gstring.h"

// Constructs `count` strings in the raw storage at `to` from those at `from`, each holding its
// text up to its first zero unit (what a copy would hold) and GetBuffer's block if it has one.
// The strings at `from` own nothing afterwards: their storage is released without destroying them.
void RelocateTexts(GString* from, GString* to, int count) noexcept;
