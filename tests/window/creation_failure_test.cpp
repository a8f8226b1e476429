// The real program with a resource that window creation needs made unusable: the failing step's
// box, no window, and exit code 0. (Wine keeps a resource that an update deletes, so the tests
// replace it instead.)
#include "resources/resource_ids.h"
#include "tests/window/window_session.h"

#include <gtest/gtest.h>

namespace vellisk::windowtest {
namespace {

struct Case {
  const char* what;
  LPCSTR type;
  int name; // a resource number
  std::string bytes;
  const char* box;
};

// Strings are stored sixteen to a block; block 7 holds 96 to 111, the title and the class name.
constexpr int kTitleAndClassBlock = IDS_CLASS_NAME / 16 + 1;
static_assert(IDS_APP_TITLE / 16 + 1 == kTitleAndClassBlock, "one block holds both strings");

// A menu template of a version that no loader knows.
const std::string kUnknownMenu("\x05\x00\x00\x00", 4);
// Sixteen strings of length 0.
const std::string kEmptyStrings(32, '\0');

const Case cases[] = {
    {"menu 111 unreadable", RT_MENU, IDR_MAIN_MENU, kUnknownMenu, "Vellisk\tLoadMenuA() Fail!"},
    // No class name: no class is registered under it and no window of it can be made.
    {"no title or class name", RT_STRING, kTitleAndClassBlock, kEmptyStrings,
     "Vellisk\tCreateWindow() Fail!"},
};

TEST(WindowCreation, AFailingStepShowsItsBoxAndTheProgramEndsWithZero) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool replaced = false;
    WindowSession session(
        [&](const std::string& program) {
          replaced = ReplaceResource(program, c.type, MAKEINTRESOURCEA(c.name), c.bytes);
        },
        false);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(session.WaitForExit(20000), 0u);
    EXPECT_EQ(session.boxes().WaitForLines(1), std::vector<std::string>{c.box});
  }
}

} // namespace
} // namespace vellisk::windowtest
