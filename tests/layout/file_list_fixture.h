// A file list run through UpdateEXE in a folder of its own, with the boxes it shows recorded.
#pragma once
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace vellisk::testing {

class FileListFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Recorded().Clear();
    session.ReaderLink = &reader;
  }

  void Run(const std::string& list) {
    dir.Write("filelist.txt", list);
    UpdateEXE(".\\filelist.txt", session);
  }

  TempFolder dir;
  LineReader reader{};
  LayoutSession session{};
};

} // namespace vellisk::testing
