// Files opened to be deleted on close: the name goes when the last descriptor on the file that
// this layer opened or duplicated is closed, as with the handles of one Windows file object.
#pragma once

#include <string>

namespace textlib {

void DeleteOnCloseAdd(int descriptor, const std::string& path);
void DeleteOnCloseShare(int descriptor, int copy); // `copy` was duplicated from `descriptor`
void DeleteOnCloseRelease(int descriptor);         // call before closing `descriptor`

} // namespace textlib
