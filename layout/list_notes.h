// What one pass over a file list tells the user at its end: FILE lines the table had no room
// for, FILE lines that got length 0 because they named no readable file or one too large for the
// table, and lines that were never interpreted because no line end completed them.
#pragma once
#include "support/line_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace vellisk {

// FILE lines of one kind: how many, and the first of them.
struct NotedLines {
  int32_t count = 0;
  int32_t firstEnd = 0; // offset of the line end of the first
  std::string firstPath;
  void Note(int32_t lineEnd, const std::string& path);
};

struct ListNotes {
  int32_t dropped = 0;        // FILE lines the table had no room for
  int32_t droppedEntries = 0; // ENTRY lines the same
  int32_t droppedTable = 0;   // entries of the table they did not fit
  NotedLines unreadable;      // named a missing file, a folder, a device
  NotedLines tooLarge;        // named a file of 2 GiB or more
  int32_t tailStart = -1;     // where the data began that no line end completed
};

// One message per kind of note, under the product caption. `list` is the file list, open; `path`
// its name as the user gave it.
void ReportNotes(const ListNotes& notes, const LineReader& reader, std::FILE* list,
                 const char* path, int32_t size);

} // namespace vellisk
