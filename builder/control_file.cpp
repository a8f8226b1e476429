#include "builder/control_file.h"

#include "discrules/list_arithmetic.h"
#include "discrules/regions.h"
#include "builder/build_files.h"
#include "layout/layout_session.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/messages.h"
#include "support/paths.h"
#include "support/whole_files.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vellisk {

namespace {

constexpr const char* kControlFileName = "disc.ctl";
constexpr const char* kPublisher = "Vozara Interactive";

std::optional<std::vector<platform::FolderEntry>> ListDirectory(const char* path) {
  return platform::ListFolder(FormatString("%s\\*", path));
}

void Indent(std::FILE* control, uint32_t depth) {
  for (uint32_t i = 0; i < depth; ++i) WriteTextAt(control, -1, "\t");
}

void WriteHead(std::FILE* control, int32_t region) {
  std::fprintf(control, "Volume ISO9660\r\n\r\n\t");
  std::fprintf(control, "%s\t\t\t\t\t.\\%s\\%s\r\n\r\n\t", "SystemArea", "LICENSE",
               discrules::RegionOf(region).systemAreaFile);
  std::fprintf(control, "PrimaryVolume\r\n\r\n\t\t");
  std::fprintf(control, "SystemIdentifier\t\t%s\r\n\t\t", "PLAYSTATION");
  std::fprintf(control, "VolumeIdentifier\t\t%s\r\n\t\t", "DEDEZAVIVU");
  std::fprintf(control, "PublisherIdentifier\t\t\"%s\"\r\n\t\t", kPublisher);
  std::fprintf(control, "DataPreparerIdentifier\t\"%s\"\r\n\t\t", kPublisher);
  std::fprintf(control, "ApplicationIdentifier\t%s\r\n\r\n\t\t", "PLAYSTATION");
  std::fprintf(control, "%s\r\n\t\t%s\r\n\t\t%s\r\n\t\t%s\r\n\r\n\t\t", "Lpath", "OptionalLpath",
               "Mpath", "OptionalMpath");
  std::fprintf(control, "Hierarchy\r\n\r\n\t\t\t");
  std::fprintf(control, "; attributes\r\n\t\t\t;\r\n\t\t\t");
  std::fprintf(control, "Attributes NotHidden\r\n\t\t\t");
  std::fprintf(control, "XAFileAttributes Form1 Data\r\n\t\t\t");
  std::fprintf(control, "XAFilePermissions World_Read World_Execute Group_Read Group_Execute "
                        "Owner_Read Owner_Execute\r\n\t\t\t");
  std::fprintf(control, "XAVideoAttributes ApplicationSpecific\r\n\r\n\t\t\t");
  std::fprintf(control, "; data\r\n\t\t\t;\r\n");
}

void WriteTail(std::FILE* control) {
  std::fprintf(control, "\r\n\t\tEndHierarchy\r\n\t");
  std::fprintf(control, "EndPrimaryVolume\r\n");
  std::fprintf(control, "EndVolume\r\n");
}

// The folders that the walk is inside of, from the root down, by identity. A link or junction back
// to one of them would make the walk go round for ever (two such links make it double at every
// turn), so a folder already on the way down is written as an empty one, as a folder that cannot
// be listed is.
using Ancestors = std::vector<std::string>;

int WalkFolder(LayoutSession& session, std::FILE* control, const char* path, Ancestors& ancestors);

// Every subdirectory with its whole subtree, in listing order. Names beginning with a dot are
// skipped here only: that drops "." and ".." and also hidden folders such as ".svn".
void DirectoryPass(LayoutSession& session, std::FILE* control, const char* path,
                   const std::vector<platform::FolderEntry>& entries, Ancestors& ancestors) {
  for (const auto& entry : entries) {
    if (!entry.isDirectory || entry.name[0] == '.') continue;
    Indent(control, session.Depth);
    std::fprintf(control, "Directory %s\r\n", entry.name.c_str());
    ++session.Depth;
    const std::string child = FormatString("%s\\%s", path, entry.name.c_str());
    WalkFolder(session, control, child.c_str(), ancestors);
  }
}

// The lines of one file. A listed name holds no backslash, so its base name, a dot and its
// extension join to the name itself; a name without a dot is that name alone, with no extension
// (split at a dot it has not, it would become ".NAME").
void WriteFile(LayoutSession& session, std::FILE* control, const char* path,
               const std::string& name) {
  Indent(control, session.Depth);
  WriteTextAt(control, -1, "File %s\r\n", name.c_str());
  Indent(control, session.Depth);
  // disc.ctl's own stream rule (discrules): the table's mark of a stream is another, wider one.
  if (discrules::IsXaSourceName(name))
    WriteTextAt(control, -1, "\tXASource %s\\%s\r\n", path, name.c_str());
  else
    WriteTextAt(control, -1, "\tSource %s\\%s\r\n", path, name.c_str());
  Indent(control, session.Depth);
  WriteTextAt(control, -1, "EndFile\r\n");
}

// The plain files of the level, from a listing of its own.
void FilePass(LayoutSession& session, std::FILE* control, const char* path) {
  const auto entries = ListDirectory(path);
  if (!entries) return;
  for (const auto& entry : *entries)
    if (!entry.isDirectory) WriteFile(session, control, path, entry.name);
}

int WalkFolder(LayoutSession& session, std::FILE* control, const char* path, Ancestors& ancestors) {
  int result = 0;
  if (std::strlen(path) > size_t(kMaxWalkPath)) {
    result = ShowAppMessage(kFailFormat, "ParseDirctory()");
  } else {
    const std::optional<std::string> identity = platform::FolderIdentity(path);
    const bool onTheWay =
        identity && std::find(ancestors.begin(), ancestors.end(), *identity) != ancestors.end();
    const auto entries = onTheWay ? std::nullopt : ListDirectory(path);
    if (entries) {
      if (identity) ancestors.push_back(*identity);
      DirectoryPass(session, control, path, *entries, ancestors);
      FilePass(session, control, path);
      if (identity) ancestors.pop_back();
      result = int(platform::ListingEndCode());
    }
  }
  // The end line balances the start line that the parent wrote, whatever happened above.
  --session.Depth;
  Indent(control, session.Depth);
  std::fprintf(control, "EndDirectory\r\n\r\n");
  return result;
}

} // namespace

int CreateCtl(const char* root, LayoutSession& session) {
  return WriteControlFile(root, session).code;
}

ControlFileResult WriteControlFile(const char* root, LayoutSession& session) {
  if (std::strlen(root) > size_t(kMaxWalkPath))
    return {ShowAppMessage(kFailFormat, "ParseDirctory()")};
  const auto entries = ListDirectory(root);
  if (!entries) return {0};

  const std::string name = FormatString(".\\%s", kControlFileName);
  std::FILE* control = platform::OpenStream(name, "wb");
  if (!control) return {ShowAppMessage(kFailFormat, "CreateCtl()"), false};

  WriteHead(control, session.Region);
  session.Depth = 3;
  Ancestors ancestors;
  if (const auto identity = platform::FolderIdentity(root)) ancestors.push_back(*identity);
  DirectoryPass(session, control, root, *entries, ancestors);
  FilePass(session, control, root);
  WriteTail(control);
  // A description cut short by a full disk would build a disc of the lines it kept.
  if (!CloseBuildFile(control, name)) return {1, false};
  return {int(platform::ListingEndCode())};
}

int ParseDirctory(LayoutSession& session, std::FILE* control, const char* path) {
  Ancestors ancestors;
  return WalkFolder(session, control, path, ancestors);
}

} // namespace vellisk
