/*
 * Finishes loading a mapped program image in place, so that code in another module can call into
 * it. A DLL, or an image whose imports look resolved, is left untouched. Otherwise the pages are
 * made writable, addresses are relocated, imports are resolved, and the old protections come back
 * before the instruction cache is flushed. The helpers share no state but the image itself, and
 * the two that write to it must run between the protection passes.
 */
#include "program_binding.h"

#include <cstdint>
#include <vector>

namespace {

IMAGE_NT_HEADERS* Headers(unsigned char* base) {
  return reinterpret_cast<IMAGE_NT_HEADERS*>(base +
                                             reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

template <typename T> T* At(unsigned char* base, DWORD rva) {
  return reinterpret_cast<T*>(base + rva);
}

const IMAGE_DATA_DIRECTORY& Directory(IMAGE_NT_HEADERS* nt, int which) {
  return nt->OptionalHeader.DataDirectory[which];
}

// An import slot still holds the address of its name when no loader has bound it.
bool ImportsUnbound(unsigned char* base, IMAGE_NT_HEADERS* nt) {
  const IMAGE_DATA_DIRECTORY& imports = Directory(nt, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports.Size == 0) return false;
  const auto* first = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress);
  if (first->Name == 0 || first->OriginalFirstThunk == 0) return false;
  // One slot, the first of the first module, stands for the whole image.
  return At<IMAGE_THUNK_DATA>(base, first->FirstThunk)->u1.Function ==
         At<IMAGE_THUNK_DATA>(base, first->OriginalFirstThunk)->u1.AddressOfData;
}

void Relocate(unsigned char* base, IMAGE_NT_HEADERS* nt) {
  // The difference wraps modulo 2^32, so a lower base works too: preferred 0x400000 and actual
  // 0x300000 give 0xFFF00000, which turns 0x401000 into 0x301000.
  const DWORD delta =
      static_cast<DWORD>(reinterpret_cast<uintptr_t>(base) - nt->OptionalHeader.ImageBase);
  if (delta == 0) return;
  const IMAGE_DATA_DIRECTORY& relocations = Directory(nt, IMAGE_DIRECTORY_ENTRY_BASERELOC);
  for (DWORD offset = 0; offset < relocations.Size;) {
    const auto* block = At<IMAGE_BASE_RELOCATION>(base, relocations.VirtualAddress + offset);
    // A size of zero would leave the offset where it is and repeat this block for ever.
    if (block->SizeOfBlock < sizeof *block) break;
    const WORD* entries = reinterpret_cast<const WORD*>(block + 1);
    const size_t count = (block->SizeOfBlock - sizeof *block) / sizeof(WORD);
    // In a block for 0x1000, entry 0x3008 has type 3 (HIGHLOW) and offset 8, so the DWORD at RVA
    // 0x1008 is adjusted. Padding entries have type 0 and are skipped.
    for (size_t i = 0; i < count; ++i)
      if ((entries[i] >> 12) == IMAGE_REL_BASED_HIGHLOW)
        *At<DWORD>(base, block->VirtualAddress + (entries[i] & 0xFFF)) += delta;
    offset += block->SizeOfBlock;
  }
  nt->OptionalHeader.ImageBase = reinterpret_cast<uintptr_t>(base);
}

bool BindImports(unsigned char* base, IMAGE_NT_HEADERS* nt) {
  const IMAGE_DATA_DIRECTORY& imports = Directory(nt, IMAGE_DIRECTORY_ENTRY_IMPORT);
  for (auto* module = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); module->Name;
       ++module) {
    // The library stays loaded, because the slots will hold addresses inside it.
    HMODULE library = LoadLibraryA(At<char>(base, module->Name));
    if (!library) return false;
    auto* name = At<IMAGE_THUNK_DATA>(base, module->OriginalFirstThunk);
    auto* slot = At<IMAGE_THUNK_DATA>(base, module->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      // GetProcAddress takes an ordinal as a pointer whose value is the ordinal itself.
      const char* which = IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)
                              ? reinterpret_cast<const char*>(IMAGE_ORDINAL(name->u1.Ordinal))
                              : At<IMAGE_IMPORT_BY_NAME>(base, name->u1.AddressOfData)->Name;
      FARPROC function = GetProcAddress(library, which);
      if (!function) return false;
      slot->u1.Function = reinterpret_cast<uintptr_t>(function);
    }
  }
  return true;
}

} // namespace

bool BindProgram(HMODULE program) {
  if (!program) return false;
  unsigned char* base = reinterpret_cast<unsigned char*>(program);
  IMAGE_NT_HEADERS* nt = Headers(base);
  if ((nt->FileHeader.Characteristics & IMAGE_FILE_DLL) || !ImportsUnbound(base, nt)) return true;

  // Every page of the image is written to: headers, code (relocations) and import slots.
  const DWORD size = nt->OptionalHeader.SizeOfImage;
  std::vector<DWORD> protections;
  for (DWORD page = 0; page < size; page += 4096) {
    DWORD old = 0;
    if (!VirtualProtect(base + page, 1, PAGE_EXECUTE_READWRITE, &old)) return false;
    protections.push_back(old);
  }
  Relocate(base, nt);
  // The result is held back so that a failed import still gets its protections restored.
  const bool bound = BindImports(base, nt);
  for (DWORD page = 0, i = 0; page < size; page += 4096, ++i) {
    DWORD ignored = 0;
    VirtualProtect(base + page, 1, protections[i], &ignored);
  }
  FlushInstructionCache(GetCurrentProcess(), base, size);
  return bound;
}
