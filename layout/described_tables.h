// The tables that TABLEAT lines describe (discrules/table_forms.h), written into the tree's files
// once the list has placed every file. A table's check bytes sum the files its entries name, so
// a table is written after every table that lies in one of those files; tables that cover each
// other's files that way are refused, naming the files, and none of them is written.
#pragma once
#include "discrules/table_forms.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vellisk {

struct DescribedTable {
  discrules::TableForm form;
  std::vector<std::string> names{}; // the files its entries name, in order (list paths)
  int32_t line = 0;                 // the line of its TABLEAT line
};

// One more table to order among the described ones, written by the caller: the boot
// executable's, whose check bytes sum the files `covers` names.
struct OtherTable {
  std::string file;
  std::set<std::string> covers{};
  // Given the files that tables written before it changed.
  std::function<void(const std::set<std::string>& written)> write{};
};

// Writes every table in an order where each follows the tables in the files it covers; `placed`
// gives each listed file's sector by its path as RebuildPath forms it. A table whose file cannot
// be read or is too short, or whose entries name a file the list does not place, is said with
// its line. Returns the files written into.
std::set<std::string> WriteDescribedTables(const std::vector<DescribedTable>& tables,
                                           const std::map<std::string, int32_t>& placed,
                                           const OtherTable* other);

} // namespace vellisk
