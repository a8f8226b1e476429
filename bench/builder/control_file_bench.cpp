// CreateCtl over a tree of F folders with N files each: the listing, the name splitting and the
// many small writes of the indentation tabs.
#include "builder/control_file.h"
#include "layout/layout_session.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Makes its root the current folder of the whole process, so only one Tree may live at a time.
struct Tree {
  fs::path root;
  Tree(int folders, int files) {
    root = fs::temp_directory_path() /
           ("vellisk-bench-tree-" + std::to_string(folders) + "x" + std::to_string(files));
    // Clears what an interrupted run left behind, or those files would be listed too.
    fs::remove_all(root);
    for (int f = 0; f < folders; ++f) {
      const fs::path folder = root / "disc" / ("F" + std::to_string(f)) / "SUB";
      fs::create_directories(folder);
      // File i holds its own number as text; 0, 10, 20 and so on get .STR, the rest .DAT.
      for (int i = 0; i < files; ++i)
        std::ofstream(folder / ("FILE" + std::to_string(i) + (i % 10 ? ".DAT" : ".STR"))) << i;
    }
    fs::current_path(root);
  }
  ~Tree() {
    // Leaves the folder before deleting it, since Windows refuses to remove a process's current
    // folder.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
  }
  std::string AppRoot() const {
    std::string text = (root / "disc").string();
    for (char& c : text)
      if (c == '/') c = '\\';
    return text;
  }
};

void BM_CreateCtl(benchmark::State& state) {
  const int folders = int(state.range(0));
  const int files = int(state.range(1));
  Tree tree(folders, files);
  const std::string root = tree.AppRoot();
  vellisk::LayoutSession session{};
  for (auto _ : state) vellisk::CreateCtl(root.c_str(), session);
  state.SetItemsProcessed(state.iterations() * int64_t(folders) * files);
  // Read while tree is still alive: its destructor deletes disc.ctl with everything else.
  state.counters["ctl_bytes"] = double(fs::file_size(tree.root / "disc.ctl"));
}
BENCHMARK(BM_CreateCtl)->Args({10, 100})->Args({100, 100})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
