// CreateCtl on folder trees generated from the input: names of any bytes a file system takes
// (blanks, dots, backslashes, '*', bytes above 127), nested folders, long names, roots whose paths
// lie around the 257-character limit, and links to folders. disc.ctl is compared byte for byte
// with what a model of the walk, written from the control-file rules, expects of the same tree, and
// the message boxes with the model's.
//
// Input: byte 0 chooses the root (bits 0-6: its path length, 200 to 327 characters, or with bit 7
// a short root), byte 1 the region; then commands, each one byte and a name where it takes one:
//   0 folder (entered), 1 file, 2 back up one folder, 3 link to a folder, 4 file with a long name.
#include "builder/control_file.h"
#include "discrules/path_form.h"
#include "fuzz/common/check.h"
#include "fuzz/common/input_bytes.h"
#include "fuzz/common/scratch.h"
#include "layout/layout_session.h"
#include "tests/harness/recording_ui.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vellisk::testing::Recorded;

namespace {

fs::path gTrees;  // the generated tree lives below here
fs::path gOutput; // current folder of CreateCtl: disc.ctl goes here

constexpr size_t kMaxWalkPath = 257;
constexpr int kMaxCommands = 48;
constexpr size_t kMaxDepth = 12;

using Input = vellisk::fuzzing::InputBytes;

// A name the file system takes: no slash, no zero byte, not "." or "..".
std::string NameFrom(Input& in, size_t length) {
  std::string name;
  for (size_t i = 0; i < length && in.More(); ++i) {
    char c = char(in.Next());
    if (c == '/' || c == '\0') c = '_';
    name += c;
  }
  if (name.empty() || name == "." || name == "..") name += "_";
  return name;
}

// The generated tree, from the commands of the input.
void BuildTree(Input& in, const fs::path& root) {
  std::vector<fs::path> stack{root};
  for (int command = 0; command < kMaxCommands && in.More(); ++command) {
    const uint8_t op = in.Next() % 5;
    const fs::path here = stack.back();
    std::error_code ignored;
    if (op == 2) {
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    const size_t length = op == 4 ? 100 + in.Next() % 156 : 1 + in.Next() % 24;
    const std::string name = NameFrom(in, length);
    const fs::path path = here / name;
    if (op == 0) {
      if (fs::create_directory(path, ignored) && stack.size() < kMaxDepth) stack.push_back(path);
    } else if (op == 3) {
      // To a folder up the tree or beside it: a link to a folder up the tree makes a loop that only
      // the path limit ends.
      const uint8_t which = in.Next() % 3;
      const char* target = which == 0 ? ".." : which == 1 ? "." : "../..";
      fs::create_directory_symlink(target, path, ignored);
    } else {
      if (std::FILE* file = std::fopen(path.c_str(), "wb")) std::fclose(file);
    }
  }
}

struct Listed {
  std::string name;
  bool folder;
};

// A folder's entries in the order Windows gives them on NTFS: the names compared byte by byte
// (as unsigned characters) after upper-casing ASCII letters; false when it cannot be listed.
bool List(const std::string& appPath, std::vector<Listed>& entries) {
  entries.clear();
  std::error_code error;
  fs::directory_iterator it(vellisk::discrules::SystemPathOf(appPath), error);
  if (error) return false;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    entries.push_back({it->path().filename().string(), fs::is_directory(it->path(), ignored)});
  }
  auto key = [](std::string name) {
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const Listed& a, const Listed& b) { return key(a.name) < key(b.name); });
  return true;
}

// The walk as the control-file rules describe it.
struct Model {
  std::string text;
  std::vector<std::string> boxes;
  uint32_t depth = 0;
  std::vector<std::pair<dev_t, ino_t>> ancestors; // a folder on the way down is not entered again

  bool Enter(const std::string& path) {
    struct stat facts;
    if (stat(vellisk::discrules::SystemPathOf(path).c_str(), &facts) != 0) return true;
    const std::pair<dev_t, ino_t> identity{facts.st_dev, facts.st_ino};
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) return false;
    ancestors.push_back(identity);
    return true;
  }

  void Tabs() { text.append(depth, '\t'); }

  void Folders(const std::string& path, const std::vector<Listed>& entries) {
    for (const Listed& entry : entries) {
      if (!entry.folder || entry.name[0] == '.') continue;
      Tabs();
      text += "Directory " + entry.name + "\r\n";
      ++depth;
      Folder(path + "\\" + entry.name);
    }
  }

  void Files(const std::string& path) {
    std::vector<Listed> entries;
    if (!List(path, entries)) return;
    for (const Listed& entry : entries) {
      if (entry.folder) continue;
      // A listed name holds no backslash: base name, dot and extension are the name itself, and
      // a name without a dot is that name alone, with no extension.
      const std::string& name = entry.name;
      const size_t dot = name.rfind('.');
      const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
      const bool stream = extension == "XA" || extension == "STR" || extension == "XAS";
      Tabs();
      text += "File " + name + "\r\n";
      Tabs();
      text += std::string(stream ? "\tXASource " : "\tSource ") + path + "\\" + name + "\r\n";
      Tabs();
      text += "EndFile\r\n";
    }
  }

  void Folder(const std::string& path) {
    std::vector<Listed> entries;
    if (path.size() > kMaxWalkPath) {
      boxes.push_back("ParseDirctory() Fail!");
    } else if (List(path, entries)) {
      const size_t way = ancestors.size();
      if (Enter(path)) {
        Folders(path, entries);
        Files(path);
      }
      ancestors.resize(way);
    }
    --depth;
    Tabs();
    text += "EndDirectory\r\n\r\n";
  }

  // False when no control file is to be written.
  bool Root(const std::string& root, int32_t region) {
    if (root.size() > kMaxWalkPath) {
      boxes.push_back("ParseDirctory() Fail!");
      return false;
    }
    std::vector<Listed> entries;
    if (!List(root, entries)) return false;
    const char* license[] = {"LICENSEJ.DAT", "LICENSEA.DAT", "LICENSEE.DAT"};
    text = "Volume ISO9660\r\n\r\n\t";
    text += std::string("SystemArea\t\t\t\t\t.\\LICENSE\\") + license[region] + "\r\n\r\n\t";
    text += "PrimaryVolume\r\n\r\n\t\t";
    text += "SystemIdentifier\t\tPLAYSTATION\r\n\t\t";
    text += "VolumeIdentifier\t\tDEDEZAVIVU\r\n\t\t";
    text += "PublisherIdentifier\t\t\"Vozara Interactive\"\r\n\t\t";
    text += "DataPreparerIdentifier\t\"Vozara Interactive\"\r\n\t\t";
    text += "ApplicationIdentifier\tPLAYSTATION\r\n\r\n\t\t";
    text += "Lpath\r\n\t\tOptionalLpath\r\n\t\tMpath\r\n\t\tOptionalMpath\r\n\r\n\t\t";
    text += "Hierarchy\r\n\r\n\t\t\t";
    text += "; attributes\r\n\t\t\t;\r\n\t\t\t";
    text += "Attributes NotHidden\r\n\t\t\t";
    text += "XAFileAttributes Form1 Data\r\n\t\t\t";
    text += "XAFilePermissions World_Read World_Execute Group_Read Group_Execute Owner_Read "
            "Owner_Execute\r\n\t\t\t";
    text += "XAVideoAttributes ApplicationSpecific\r\n\r\n\t\t\t";
    text += "; data\r\n\t\t\t;\r\n";
    depth = 3;
    Enter(root);
    Folders(root, entries);
    Files(root);
    text += "\r\n\t\tEndHierarchy\r\n\tEndPrimaryVolume\r\nEndVolume\r\n";
    return true;
  }
};

// The root: a folder whose application path has the length the input asks for, made of one
// padding folder below the tree folder, or the tree folder itself.
fs::path MakeRoot(uint8_t choice) {
  fs::create_directories(gTrees);
  if (choice & 128) return gTrees;
  const size_t wanted = 200 + (choice & 127);
  fs::path root = gTrees;
  // Each padding folder adds its name and a separator; none may be left with a length of 0.
  for (size_t remaining = wanted - gTrees.string().size(); remaining > 0;) {
    size_t name = std::min<size_t>(remaining - 1, 200);
    if (remaining - 1 - name == 1) --name;
    root /= std::string(name, 'p');
    remaining -= name + 1;
  }
  fs::create_directories(root);
  return root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const fs::path scratch = vellisk::fuzzing::MakeScratchFolder("control_file");
  // Two folders above the trees, so that no link (at most two levels up) reaches the output.
  gTrees = scratch / "a" / "b" / "t";
  gOutput = scratch / "out";
  fs::create_directories(gOutput);
  vellisk::fuzzing::ConfineWrites({scratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Input in{data, size, 2};
  fs::remove_all(gTrees.parent_path());
  const fs::path root = MakeRoot(data[0]);
  BuildTree(in, root);
  const int32_t region = data[1] % 3;
  const std::string rootPath = vellisk::fuzzing::AppPath(root);

  Model model;
  const bool written = model.Root(rootPath, region);

  const fs::path control = gOutput / "disc.ctl";
  fs::remove(control);
  Recorded().Clear();
  vellisk::LayoutSession session{};
  session.Region = region;
  {
    const vellisk::fuzzing::CurrentFolder here(gOutput);
    vellisk::CreateCtl(rootPath.c_str(), session);
  }

  FUZZ_CHECK(fs::exists(control) == written);
  if (written) {
    const std::vector<unsigned char> bytes = vellisk::fuzzing::ReadWholeFile(control);
    const std::string text(bytes.begin(), bytes.end());
    if (text != model.text) {
      size_t at = 0;
      while (at < text.size() && at < model.text.size() && text[at] == model.text[at]) ++at;
      const size_t from = at > 200 ? at - 200 : 0;
      std::fprintf(stderr, "disc.ctl differs at byte %zu\n--- written:\n%s\n--- expected:\n%s\n",
                   at, text.substr(from, 400).c_str(), model.text.substr(from, 400).c_str());
    }
    FUZZ_CHECK(text == model.text);
    FUZZ_CHECK(session.Depth == 3);
  }
  FUZZ_CHECK(Recorded().boxes.size() == model.boxes.size());
  for (size_t i = 0; i < model.boxes.size(); ++i) {
    FUZZ_CHECK(Recorded().boxes[i].caption == "Vellisk");
    FUZZ_CHECK(Recorded().boxes[i].text == model.boxes[i]);
  }
  return 0;
}
