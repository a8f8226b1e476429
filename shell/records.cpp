#include "shell/records.h"

#include "layout/layout_session.h"
#include "support/line_reader.h"

namespace vellisk {

namespace {
LayoutSession theLayoutSession{};
LineReader theLineReader{};
MainWindowState theMainWindowState{};
SystemInfo theSystemInfo{};
InputDeviceTable theInputDeviceTable{};
} // namespace

LayoutSession* gLayoutSession = nullptr;
LineReader* gLineReader = nullptr;
MainWindowState* gMainWindowState = nullptr;
SystemInfo* gSystemInfo = nullptr;
InputDeviceTable* gInputDeviceTable = nullptr;

LayoutSession& LayoutSessionInstance() { return theLayoutSession; }
LineReader& LineReaderInstance() { return theLineReader; }
MainWindowState& MainWindowStateInstance() { return theMainWindowState; }
SystemInfo& SystemInfoInstance() { return theSystemInfo; }
InputDeviceTable& InputDeviceTableInstance() { return theInputDeviceTable; }

} // namespace vellisk
