// UpdateEXE on arbitrary file-list bytes, in a folder of game files and executables made once per
// process. After every input: the table is released, every box is one of the program's own
// messages under the product caption, and the folder holds the same files with the same sizes,
// changed at most inside a profile's file table or one that the input's TABLE lines describe.
#include "discrules/list_lines.h"
#include "discrules/table_forms.h"
#include "discrules/table_lines.h"
#include "fuzz/common/check.h"
#include "fuzz/common/fixture_tree.h"
#include "fuzz/common/scratch.h"
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"

#include <cstdint>
#include <memory>
#include <regex>
#include <string>

namespace fs = std::filesystem;
using vellisk::testing::Recorded;

namespace {

std::unique_ptr<vellisk::fuzzing::FixtureTree> gTree;
fs::path gRoot;
fs::path gList;
vellisk::LineReader gReader{};

std::vector<unsigned char> Pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251 + seed);
  return bytes;
}

void Put(const fs::path& root, const std::string& relative,
         const std::vector<unsigned char>& bytes) {
  fs::create_directories((root / relative).parent_path());
  vellisk::fuzzing::WriteWholeFile(root / relative, bytes.data(), bytes.size());
}

// Every profile's file table: the only bytes an EXE line may change.
std::vector<vellisk::fuzzing::FixtureTree::Range> TableRanges() {
  std::vector<vellisk::fuzzing::FixtureTree::Range> ranges;
  for (const vellisk::ProfileRow& row : vellisk::ProfileTable)
    if (row.EntryCount > 0)
      ranges.push_back(
          {size_t(row.TableOffset), size_t(row.TableOffset) + size_t(row.EntryCount) * 8});
  return ranges;
}

// The tables that the input's TABLE lines describe. The program's words end at a zero byte, the
// whole list's cut does not: each line is read both ways, so every table the program may write is
// among them.
std::string CutAtZeroBytes(const std::string& text) {
  std::string cut;
  bool zero = false;
  for (const char c : text) {
    zero = c == '\0' || (zero && c != '\r');
    if (!zero) cut += c;
  }
  return cut;
}

std::vector<vellisk::fuzzing::FixtureTree::Range> ListedTables(const std::string& text) {
  const std::string cut = CutAtZeroBytes(text);
  std::vector<vellisk::fuzzing::FixtureTree::Range> ranges;
  for (const std::string* list : {&text, &cut})
    for (const vellisk::discrules::ListLine& line : vellisk::discrules::SplitListText(*list)) {
      if (line.keyword == vellisk::discrules::kTableAtKeyword) {
        // A described table may patch its entries in whichever file it names; one with an end
        // marker, everything from its offset on.
        const auto form = vellisk::discrules::ReadTableAtLine(line.arguments).form;
        if (form)
          ranges.push_back({size_t(form->offset),
                            form->endMarker.empty()
                                ? size_t(form->offset) + size_t(form->count) * form->stride
                                : SIZE_MAX});
        continue;
      }
      if (line.keyword != vellisk::discrules::kTableKeyword) continue;
      const auto place = vellisk::discrules::ReadTableLine(line.arguments).place;
      if (place)
        ranges.push_back(
            {size_t(place->offset), size_t(place->offset) + size_t(place->entries) * 8});
    }
  return ranges;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What the end of a list tells: FILE lines of length 0, and text that no line end completed.
// Known by how they begin, a count and their words: a line's own message may quote a list line
// that holds these words.
bool ListNote(const std::string& text) {
  const size_t digits = text.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos)
    return text == "The last line of .\\filelist.txt was not read: it has no line end";
  const std::string words = text.substr(digits);
  return words.rfind(" FILE lines name no file that can be read and got length 0; the first is "
                     "on line ",
                     0) == 0 ||
         words.rfind(" FILE lines name files of 2 GiB or more, which the table cannot describe, ",
                     0) == 0 ||
         words.rfind(" lines of .\\filelist.txt were not read: ", 0) == 0;
}

// The one message about FILE lines beyond the table. Matched whole: other notes quote a list
// line, and a line may hold these very words.
bool DropMessage(const std::string& text) {
  static const std::regex shape(
      "[0-9]+ (FILE|ENTRY) lines did not fit the table of [0-9]+ entries");
  return std::regex_match(text, shape);
}

// What a TABLE, ENTRY or EXE line says when it cannot do what it asks.
bool TableMessage(const std::string& text) {
  return (text.rfind("TABLE", 0) == 0 &&
          (EndsWith(text, "; the line is ignored") || EndsWith(text, ", and these stay") ||
           EndsWith(text, "; the line is ignored (it belongs right after the HOL line)"))) ||
         (text.rfind("ENTRY", 0) == 0 && EndsWith(text, "; its slot is left 0")) ||
         (text.rfind("EXE ", 0) == 0 && EndsWith(text, "; the executable is left as it was"));
}

// What a TABLEAT or NAMES line says, with its line number, and the refusal of tables that sum
// each other's files.
bool DescribedTableMessage(const std::string& text) {
  static const std::regex shape("line [0-9]+: (TABLEAT|NAMES)[ :][\\s\\S]*");
  return std::regex_match(text, shape) ||
         (text.rfind("The tables in ", 0) == 0 && EndsWith(text, "; none of them is written"));
}

bool KnownMessage(const std::string& text) {
  return text == "GetSize() Fail!" || text == "Extract() Fail!" || ListNote(text) ||
         (text.rfind("SADR ", 0) == 0 &&
          Has(text, " is no sector number of 32 bits: the start sector stays ")) ||
         (text.rfind("DIR ", 0) == 0 &&
          EndsWith(text, " is no count of 32 bits: nothing is reserved")) ||
         DropMessage(text) || TableMessage(text) || DescribedTableMessage(text) ||
         Has(text, ": the table's entry for this executable cannot carry its check byte, ") ||
         (text.find(" is too short for the file table: ") != std::string::npos &&
          text.find(" bytes, the table ends at ") != std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const fs::path root = vellisk::fuzzing::MakeScratchFolder("file_list");
  Put(root, "CD/DATA.BIN", Pattern(10000, 0x5A));
  Put(root, "CD/MOVIE.STR", Pattern(4096, 1));
  Put(root, "CD/EMPTY.DAT", {});
  Put(root, "CD/SLUS_007.47", Pattern(570000, 0x33));       // reaches past every profile's table
  Put(root, "CD/SLPS_015.13", Pattern(164396 + 49 * 8, 9)); // ends where its table ends
  Put(root, "CD/SHORT.EXE", Pattern(3000, 4));
  Put(root, "My CD/B C.BIN", Pattern(5, 2));
  Put(root, "CD.2/X", Pattern(700, 3));
  gList = root / "filelist.txt";
  Put(root, "filelist.txt", {});
  gTree = std::make_unique<vellisk::fuzzing::FixtureTree>(root, TableRanges(),
                                                          std::set<std::string>{"filelist.txt"});
  gRoot = root;
  vellisk::fuzzing::SilenceStandardOutput();
  vellisk::fuzzing::ConfineWrites({root}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellisk::fuzzing::WriteWholeFile(gList, data, size);
  Recorded().Clear();
  vellisk::LayoutSession session{};
  session.ReaderLink = &gReader;
  gReader = {};

  {
    const vellisk::fuzzing::CurrentFolder here(gRoot);
    vellisk::UpdateEXE(".\\filelist.txt", session);
  }

  FUZZ_CHECK(!session.Table && !session.ListedTable);
  FUZZ_CHECK(session.ProfileIndex >= 0 && session.ProfileIndex < vellisk::kProfileCount);
  FUZZ_CHECK(session.AreaMinute >= 0 && session.AreaMinute < 256);
  FUZZ_CHECK(session.AreaSecond >= 0 && session.AreaSecond < 60);
  FUZZ_CHECK(session.AreaFrame >= 0 && session.AreaFrame < 75);
  FUZZ_CHECK(gReader.SlashNoComment && gReader.SemicolonComment && gReader.TabAsSpace &&
             !gReader.ColonAsSpace && gReader.KeepSeparators);
  FUZZ_CHECK(Recorded().starts.empty());
  int dropMessages = 0;
  for (const auto& box : Recorded().boxes) {
    FUZZ_CHECK(box.caption == "Vellisk");
    FUZZ_CHECK(KnownMessage(box.text));
    if (DropMessage(box.text)) ++dropMessages;
  }
  // One message per file list about the FILE lines that did not fit and one about the ENTRY
  // lines, and they come last; the other notes of the list's end come once each, after every
  // message of a line.
  FUZZ_CHECK(dropMessages <= 2);
  const auto& boxes = Recorded().boxes;
  for (size_t i = boxes.size() - size_t(dropMessages); i < boxes.size(); ++i)
    FUZZ_CHECK(DropMessage(boxes[i].text));
  bool noted = false;
  for (const auto& box : Recorded().boxes) {
    FUZZ_CHECK(!noted || ListNote(box.text) || DropMessage(box.text));
    noted = noted || ListNote(box.text);
  }
  gTree->Check(ListedTables(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
