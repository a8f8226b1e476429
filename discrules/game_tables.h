// The games Vellisk knows: the 32 profiles (where the boot executable keeps its file table and how
// many entries it holds), the nine disc identifiers that select a profile, and the boot
// executables that name a known game when dropped on the window. The program's SetType and
// IdentifyExecutable and ripcd's table matching read these rows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vellisk::discrules {

struct ProfileRow {
  int32_t Number;
  int32_t TableOffset; // byte offset of the file table in the boot executable
  int32_t EntryCount;  // entries of 8 bytes
};

inline constexpr int kProfileCount = 32;

// Row 0 stands for no profile; rows without a table have offset and count 0.
inline constexpr ProfileRow kProfileTable[kProfileCount] = {
    // Number, TableOffset, EntryCount
    {0, 0, 0},            // 0: no profile
    {96, 0, 0},           // 1
    {97, 0, 0},           // 2
    {98, 0x84E08, 958},   // 3
    {99, 0, 0},           // 4
    {100, 0, 0},          // 5
    {101, 0, 0},          // 6
    {102, 0x87624, 942},  // 7
    {103, 0x2822C, 49},   // 8
    {124, 0, 0},          // 9
    {125, 0, 0},          // 10
    {126, 0, 0},          // 11
    {127, 0, 0},          // 12
    {128, 0, 0},          // 13
    {129, 0x87654, 983},  // 14
    {150, 0x5FC3C, 333},  // 15
    {198, 0x7DDE4, 555},  // 16
    {199, 0x658E4, 400},  // 17
    {200, 0, 0},          // 18
    {201, 0, 0},          // 19
    {202, 0x892D4, 859},  // 20
    {203, 0x89378, 858},  // 21
    {249, 0x653E8, 312},  // 22
    {250, 0x81FD0, 631},  // 23
    {251, 0x81EEC, 627},  // 24
    {252, 0x890A4, 859},  // 25
    {253, 0x8905C, 858},  // 26
    {299, 0x84464, 287},  // 27
    {300, 0x85664, 1319}, // 28
    {349, 0x84FA8, 356},  // 29
    {350, 0x84EA4, 1351}, // 30
    {1000, 0x5AB38, 89},  // 31
};

struct DiscIdentifier {
  const char* id;
  int32_t profileNumber;
};

inline constexpr DiscIdentifier kDiscIdentifiers[] = {
    {"SAMPLE013196", 98},  {"SLPS01513", 103},    {"SLUS00747", 129},
    {"SAMPLE110696", 150}, {"SAMPLE103097", 198}, {"SLPS00999", 199},
    {"SLPM80485", 299},    {"SLPS02300", 300},    {"SAMPLE_ROCKNEO", 1000},
};

// The row of ProfileTable that a disc identifier selects (exact, case-sensitive); 0 when the
// identifier is unknown. Every identifier's profile number has a row.
int32_t ProfileIndexOf(std::string_view discId);

// The profile of a disc identifier when its game keeps a file table; nothing otherwise.
const ProfileRow* GameTableOf(std::string_view discId);

// The boot executables whose games have a built-in profile, in the order they are compared.
inline constexpr const char* kSupportedBootNames[] = {
    "SLPM_800.27", "SLPS_002.22", "SLPS_009.98", "SLPS_015.12", "SLUS_001.70", "SLUS_005.51",
    "SLES_009.70", "SLES_009.71", "SLUS_007.47", "SLPS_009.99", "SLPS_012.22", "SLPS_012.23",
    "SLPS_015.10", "SLPS_015.11", "SLUS_900.09", "SLUS_004.21", "SLUS_005.92", "SLUS_007.48",
    "SLUS_007.56", "SLPM_804.85", "SLPS_023.00", "SLUS_900.64", "SLUS_009.23",
};
bool IsSupportedBootName(std::string_view name);

// What a game boots when its disc has no SYSTEM.CNF; every such game looks alike from outside.
inline constexpr const char* kGenericBootName = "PSX.EXE";

// The disc identifier of a boot executable's name: "SLUS_007.47" is "SLUS00747".
std::string IdentifierOfBootName(std::string_view name);

} // namespace vellisk::discrules
