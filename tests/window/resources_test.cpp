// The resources as the built program carries them, read back through the system's loaders.
#include "resources/resource_ids.h"
#include "tests/window/window_session.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vellisk::windowtest {
namespace {

constexpr WORD kEnglishUs = 1033;

// Maps the built program once for all tests of the suite and shares the handle through static
// members. It is loaded as a data file, so its resources can be read without running any of its
// code.
class Resources : public ::testing::Test {
protected:
  // Runs once, before the first test. A failed load is left in module as null, and SetUp then
  // reports it with the path for each test.
  static void SetUpTestSuite() {
    path = BesideTests(VELLISK_PROGRAM);
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  static void TearDownTestSuite() {
    if (module) FreeLibrary(module);
  }
  void SetUp() override { ASSERT_NE(module, nullptr) << path; }

  // Copies a resource out of the module, so the result stays valid without the mapping. The lookup
  // asks for US English, and a resource that is absent in that language gives an empty string. The
  // locked memory belongs to the module and needs no release.
  static std::string Bytes(LPCSTR type, LPCSTR name) {
    HRSRC found = FindResourceExA(module, type, name, kEnglishUs);
    if (!found) return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
  }

  // Kept beside the handle because the version functions take a file name and not a module.
  static std::string path;
  static HMODULE module;
};
std::string Resources::path;
HMODULE Resources::module = nullptr;

TEST_F(Resources, StringTable) {
  char text[64] = {};
  // LoadStringA returns the number of characters copied, 0 for a string that does not exist.
  ASSERT_GT(LoadStringA(module, IDS_APP_TITLE, text, sizeof text), 0);
  EXPECT_STREQ(text, "Vellisk");
  ASSERT_GT(LoadStringA(module, IDS_CLASS_NAME, text, sizeof text), 0);
  EXPECT_STREQ(text, "vellisk");
}

// A menu as one line: items by text and id, "-" for a separator, submenus in braces.
std::string Describe(HMENU menu) {
  std::string out;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Separators count as items too, so a comma stands on both sides of one, as in "Status
    // Bar=138,-,Resize=116".
    if (i) out += ",";
    if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
      out += "-";
      continue;
    }
    char text[64] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    out += text;
    // An item that opens a submenu has no command id, so the submenu is asked for first and
    // described by recursion.
    if (HMENU sub = GetSubMenu(menu, i))
      out += "{" + Describe(sub) + "}";
    else
      out += "=" + std::to_string(GetMenuItemID(menu, i));
  }
  return out;
}

TEST_F(Resources, Menus) {
  struct Case {
    int id;
    const char* layout;
  };
  const Case cases[] = {
      {IDR_MAIN_MENU, "Sys{View{Status Bar=138,-,Resize=116,Center=117},About=104,-,Exit=105},"
                      "Disc{Build CD=148,-,Build=146,Xa Extract=147}"},
      {IDR_CLASS_MENU, "&File{E&xit=105},&Help{&About ...=104}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(c.id));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(menu), c.layout);
    // A loaded menu that belongs to no window has to be destroyed by hand; its submenus go with
    // it.
    DestroyMenu(menu);
  }
}

TEST_F(Resources, AcceleratorsAreAltWithTwoCharacterCodes) {
  HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_ACCELERATORS));
  ASSERT_NE(table, nullptr);
  ACCEL entries[8] = {};
  // The buffer has room for more than the two expected entries, so an extra one shows up in the
  // count.
  const int count = CopyAcceleratorTableA(table, entries, 8);
  ASSERT_EQ(count, 2);
  const WORD keys[] = {'?', '/'};
  // The order of the entries is checked as well. The mask on fVirt drops bit 0x80, which marks the
  // last entry of a table in a resource.
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].key, keys[i]);
    EXPECT_EQ(entries[i].cmd, IDM_ABOUT);
    // FALT without FVIRTKEY: a character code, not a virtual key.
    EXPECT_EQ(entries[i].fVirt & ~0x80, FALT);
  }
  DestroyAcceleratorTable(table);
}

// Reading an extended dialog template.
struct Control {
  DWORD id;
  std::wstring kind; // the class: a name, or "#" and the system class number
  std::wstring text;
  DWORD style;
  short x, y, cx, cy;
};

// The zero defaults are also what ReadDialog returns for bytes that are not an extended template,
// so a missing dialog fails on its caption or control count.
struct DialogTemplate {
  DWORD style = 0;
  short cx = 0, cy = 0;
  std::wstring caption;
  WORD pointSize = 0;
  std::wstring font;
  std::vector<Control> controls;
};

// Reads a template front to back with one moving offset. Past the end of the data it yields zeros,
// so a truncated resource gives wrong values and not a bad read. It holds a reference, so the
// string must outlive the reader.
class TemplateReader {
public:
  explicit TemplateReader(const std::string& bytes) : bytes_(bytes) {}
  template <class T> T Get() {
    T value{};
    // Copied with memcpy because a field may stand at an offset that does not suit its type. The
    // offset moves on even when nothing was read, which keeps later reads past the end too.
    if (at_ + sizeof(T) <= bytes_.size()) std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::wstring Text() {
    std::wstring text;
    // Ends at the terminating zero or, in cut-off data, at the zero that Get returns past the end.
    for (wchar_t c; (c = Get<wchar_t>()) != 0 && at_ <= bytes_.size();) text += c;
    return text;
  }
  // A name or an ordinal (0xFFFF and a number) or nothing (0).
  std::wstring NameOrNumber() {
    const WORD first = Get<WORD>();
    if (first == 0) return {};
    if (first == 0xFFFF) return L"#" + std::to_wstring(Get<WORD>());
    // The word just read was the first character of a name, so step back and read it again as
    // text.
    at_ -= sizeof(WORD);
    return Text();
  }
  // Rounds up to a multiple of 4 counted from the start of the template: 5 becomes 8, and 8 stays
  // 8.
  void AlignTo4() { at_ = (at_ + 3) & ~size_t(3); }
  void Skip(size_t bytes) { at_ += bytes; }

private:
  const std::string& bytes_;
  size_t at_ = 0;
};

// The reads follow the field order of the extended format. Values the tests do not need are still
// read, since each read moves the offset to the next field.
DialogTemplate ReadDialog(const std::string& bytes) {
  DialogTemplate dialog;
  TemplateReader in(bytes);
  // An extended template starts with version 1 and the signature 0xFFFF. The left operand of || is
  // evaluated first, so the version is read before the signature.
  if (in.Get<WORD>() != 1 || in.Get<WORD>() != 0xFFFF) return dialog; // not extended
  in.Get<DWORD>();                                                    // help id
  in.Get<DWORD>();                                                    // extended style
  dialog.style = in.Get<DWORD>();
  const WORD count = in.Get<WORD>();
  in.Get<short>();
  in.Get<short>();
  dialog.cx = in.Get<short>();
  dialog.cy = in.Get<short>();
  // Menu and class vary in length, from a single zero word to a whole name, so they must be parsed
  // to find the caption.
  in.NameOrNumber(); // menu
  in.NameOrNumber(); // class
  dialog.caption = in.Text();
  // The font fields exist in the template just when this style bit is set; reading them without it
  // would swallow the start of the first control.
  if (dialog.style & DS_SETFONT) {
    dialog.pointSize = in.Get<WORD>();
    in.Get<WORD>(); // weight
    in.Get<BYTE>(); // italic
    in.Get<BYTE>(); // character set
    dialog.font = in.Text();
  }
  for (WORD i = 0; i < count; ++i) {
    // Each control starts on a 4-byte boundary, while the text or creation data before it can end
    // between two.
    in.AlignTo4();
    Control control{};
    in.Get<DWORD>(); // help id
    in.Get<DWORD>(); // extended style
    control.style = in.Get<DWORD>();
    control.x = in.Get<short>();
    control.y = in.Get<short>();
    control.cx = in.Get<short>();
    control.cy = in.Get<short>();
    control.id = in.Get<DWORD>();
    control.kind = in.NameOrNumber();
    control.text = in.NameOrNumber();
    // The word is the length in bytes of the creation data that follows it; skipping that leads to
    // the next control.
    in.Skip(in.Get<WORD>());
    dialog.controls.push_back(control);
  }
  return dialog;
}

// All bits set is the id of a control that needs none, such as a label; ids are 32 bits wide in
// this format.
constexpr DWORD kNoId = 0xFFFFFFFF;
// The system class numbers 0x80, 0x81 and 0x82 in decimal, written the way NameOrNumber returns
// them.
const wchar_t* const kButton = L"#128";
const wchar_t* const kEdit = L"#129";
const wchar_t* const kStatic = L"#130";

// Compares controls in template order. Styles are a minimum: the wanted bits must be set and
// others may be, so a wanted style of 0 accepts any. A wanted width of 0 means that position and
// size are not checked.
void ExpectControls(const DialogTemplate& dialog, const std::vector<Control>& expected) {
  ASSERT_EQ(dialog.controls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Control& got = dialog.controls[i];
    const Control& want = expected[i];
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.style & want.style, want.style);
    if (want.cx) {
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.cx, want.cx);
      EXPECT_EQ(got.cy, want.cy);
    }
  }
}

TEST_F(Resources, WindowSizeDialog) {
  const DialogTemplate dialog = ReadDialog(Bytes(RT_DIALOG, MAKEINTRESOURCEA(IDD_WINDOW_SIZE)));
  EXPECT_EQ(dialog.caption, L"Window Size");
  // Other style bits may be set as well; the mask below compares these four alone.
  const DWORD style = DS_MODALFRAME | DS_CENTER | WS_CAPTION | WS_SYSMENU;
  EXPECT_EQ(dialog.style & style, style);
  EXPECT_EQ(dialog.cx, 72);
  EXPECT_EQ(dialog.cy, 42);
  EXPECT_EQ(dialog.font, L"MS Shell Dlg");
  EXPECT_EQ(dialog.pointSize, 8);
  const DWORD box = WS_BORDER | WS_TABSTOP;
  ExpectControls(dialog, {
                             {IDC_SIZE_WIDTH, kEdit, L"", box, 4, 4, 27, 11},
                             {IDC_SIZE_HEIGHT, kEdit, L"", box, 38, 4, 27, 11},
                             {kNoId, kStatic, L"Width", 0, 8, 16, 20, 8},
                             {kNoId, kStatic, L"Height", 0, 42, 16, 22, 8},
                             {IDC_SIZE_SET, kButton, L"Set", BS_DEFPUSHBUTTON, 11, 26, 50, 14},
                         });
}

TEST_F(Resources, DialogsThatNoCodeOpens) {
  const DialogTemplate prompt = ReadDialog(Bytes(RT_DIALOG, MAKEINTRESOURCEA(IDD_COMMAND_PROMPT)));
  EXPECT_EQ(prompt.caption, L"Command Prompt");
  ExpectControls(prompt, {
                             {IDC_PROMPT_TEXT, kEdit, L"", 0, 0, 0, 0, 0},
                             {IDC_PROMPT_ENTER, kButton, L"Enter", BS_DEFPUSHBUTTON, 0, 0, 0, 0},
                         });
  const DialogTemplate about = ReadDialog(Bytes(RT_DIALOG, MAKEINTRESOURCEA(IDD_ABOUT)));
  EXPECT_EQ(about.caption, L"Vellisk");
  // The icon control's text is a number, so it reads as "#108", the icon resource it shows.
  ExpectControls(about, {
                            {kNoId, kStatic, L"#108", SS_ICON, 0, 0, 0, 0},
                            {kNoId, kStatic, L"0.0.0.2", 0, 0, 0, 0, 0},
                            {kNoId, kStatic, L"Hollimer", 0, 0, 0, 0, 0},
                            {IDOK, kButton, L"OK", BS_DEFPUSHBUTTON, 0, 0, 0, 0},
                        });
}

TEST_F(Resources, TwoIconGroupsOf48By48AndNoIcon107) {
  // One group is found by number and the other by a string name, so both kinds of lookup are
  // covered.
  const LPCSTR groups[] = {MAKEINTRESOURCEA(IDI_SMALL), "IDI_APPICON"};
  for (LPCSTR name : groups) {
    const std::string group = Bytes(RT_GROUP_ICON, name);
    // A group is a 6-byte header, with the number of images at offset 4, and then 14 bytes per
    // image. The second entry, for example, starts at 6 + 14 = 20.
    ASSERT_GE(group.size(), 6u + 14u);
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_GE(count, 1);
    for (WORD i = 0; i < count; ++i) {
      const char* entry = group.data() + 6 + 14 * i;
      // The first two bytes of an entry are width and height. The cast keeps a plain char from
      // being taken as negative.
      EXPECT_EQ(static_cast<unsigned char>(entry[0]), 48u);
      EXPECT_EQ(static_cast<unsigned char>(entry[1]), 48u);
      WORD iconId = 0;
      std::memcpy(&iconId, entry + 12, 2);
      // The group holds just a description; the picture is a separate resource under the id at
      // offset 12 of the entry.
      EXPECT_FALSE(Bytes(RT_ICON, MAKEINTRESOURCEA(iconId)).empty());
    }
  }
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(IDI_LARGE), RT_GROUP_ICON), nullptr);
}

std::string VersionText(const std::vector<char>& block, const std::string& name) {
  char* value = nullptr;
  UINT length = 0;
  // 0409 is US English and 04B0 is 1200, the Unicode code page, both in hexadecimal. They match
  // the translation pair that VersionBlock checks.
  const std::string query = "\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
    return "<missing>";
  // The value points into the block, so it is copied before it is returned.
  return std::string(value);
}

TEST_F(Resources, VersionBlock) {
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, 2u);
  EXPECT_EQ(VersionText(block, "FileVersion"), "0.0.0.2");
  EXPECT_EQ(VersionText(block, "ProductName"), "Vellisk");
  EXPECT_EQ(VersionText(block, "ProductVersion"), "Powered by Hollimer Version 0.7.7.5");
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // One translation is two words, 4 bytes, which must be there before both are read.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200); // Unicode
}

// The text of the first element that starts with `open`, up to its closing "/>".
std::string Element(const std::string& xml, const std::string& open, size_t from = 0) {
  // Starting from npos, the result of an earlier search that failed, also finds nothing, so the
  // caller gets an empty string and its expectation fails.
  const size_t start = xml.find(open, from);
  if (start == std::string::npos) return {};
  return xml.substr(start, xml.find("/>", start) - start);
}

TEST_F(Resources, ManifestAsksForTheInvokersLevelAndCommonControls6) {
  const std::string manifest = Bytes(RT_MANIFEST, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(Element(manifest, "<requestedExecutionLevel").find("level=\"asInvoker\""),
            std::string::npos);
  // Starts at the dependent assembly so that an assemblyIdentity further up, which would name the
  // program itself, is not taken by mistake.
  const std::string dependency =
      Element(manifest, "<assemblyIdentity", manifest.find("<dependentAssembly>"));
  EXPECT_NE(dependency.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
  EXPECT_NE(dependency.find("version=\"6.0.0.0\""), std::string::npos);
}

// The innermost of three nested enumerations: NoteTypes lists the names of a type, NoteNames the
// languages of a name, and this one records each language. The last parameter carries the vector's
// address through all of them. Returning TRUE keeps an enumeration going; FALSE would end it early
// and leave resources unchecked.
BOOL CALLBACK NoteLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}
BOOL CALLBACK NoteNames(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
  EnumResourceLanguagesA(module, type, name, NoteLanguage, found);
  return TRUE;
}
BOOL CALLBACK NoteTypes(HMODULE module, LPSTR type, LONG_PTR found) {
  EnumResourceNamesA(module, type, NoteNames, found);
  return TRUE;
}

TEST_F(Resources, EveryResourceIsUsEnglish) {
  std::vector<WORD> languages;
  EnumResourceTypesA(module, NoteTypes, reinterpret_cast<LONG_PTR>(&languages));
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(languages.empty());
  for (WORD language : languages) EXPECT_EQ(language, kEnglishUs);
}

} // namespace
} // namespace vellisk::windowtest
