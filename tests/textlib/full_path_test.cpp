// The root of a full path, which decides whose file-system rules apply, and the title taken
// from a path when the system gives none.
#include "full_path.h"

#include <gtest/gtest.h>

#include "gfile_testing.h"

namespace {

using namespace gfile_testing;

TEST(PathRoot, NetworkDriveAndPlainRoots) {
  struct Case {
    const char* path;
    const char* root;
  };
  const Case cases[] = {
      {"C:\\dir\\file.txt", "C:\\"},
      {"C:/dir/file.txt", "C:/"},
      {"/tmp/dir/file", "/"},
      {"\\\\server\\share\\dir\\file", "\\\\server\\share\\"},
      {"//server/share/file", "//server/share/"},
      {"\\\\server\\share", "\\\\server\\share"}, // ends before the separator after the share
      {"\\\\server", "\\\\server"},
      {"file.txt", "file.txt"}, // no separator: its own root
      {"", ""},
      // The first pair of separators starts a network root wherever it lies.
      {"C:\\a\\\\b\\c\\d", "C:\\a\\\\b\\c\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Units path = Name(c.path);
    EXPECT_EQ(textlib::PathRootLength(path.c_str()), static_cast<int>(Name(c.root).size()));
  }
}

TEST(PathRoot, FallbackTitleIsTheLastPartCutTo255Units) {
  struct Case {
    Units path;
    Units title;
  };
  const Case cases[] = {
      {Name("C:\\dir\\name.ext"), Name("name.ext")},
      {Name("/a/b/c"), Name("c")},
      {Name("C:name"), Name("name")},
      {Name("dir\\"), Units()},
      {Name("plain"), Name("plain")},
      {Name("x/") + Units(300, 'n'), Units(255, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    GChar title[textlib::TitleUnits];
    textlib::FallbackTitle(c.path.c_str(), title);
    EXPECT_EQ(Units(title), c.title);
  }
}

} // namespace
