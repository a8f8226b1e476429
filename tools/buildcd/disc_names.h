// The disc's name rules stand in the sector library, where ripcd reads them too; buildcd's code
// names them as its own.
#pragma once
#include "tools/cdxa/disc_names.h"

namespace vellisk::buildcd {

using cdxa::DirectoryNameProblem;
using cdxa::FileIdentifier;
using cdxa::FileNameProblem;
using cdxa::IdentifierLess;
using cdxa::kMaxDirectoryLevels;
using cdxa::kMaxDirectoryNameLength;
using cdxa::kMaxFileNameLength;
using cdxa::kMaxPathLength;

} // namespace vellisk::buildcd
