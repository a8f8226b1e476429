// Makes a program that this module imports from usable when the loader has only mapped it.
//
// Wine maps a program (an image without the DLL flag) that another module imports from, but
// neither binds its own imports nor applies its relocations; Windows does both. This does what
// the loader left undone and nothing where the loader did its work.
#pragma once

#include <windows.h>

// Binds the imports of `program` and, when it lies away from its preferred address, applies its
// relocations; true when the program is ready to be called.
bool BindProgram(HMODULE program);
