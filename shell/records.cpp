/*
 * Defines the window state and the device table, whose pointers stay null until InitializeGlobals
 * sets them from the accessors.
 */
#include "shell/records.h"

namespace vellisk {

namespace {
MainWindowState theMainWindowState{};
InputDeviceTable theInputDeviceTable{};
} // namespace

MainWindowState* gMainWindowState = nullptr;
InputDeviceTable* gInputDeviceTable = nullptr;

MainWindowState& MainWindowStateInstance() { return theMainWindowState; }
InputDeviceTable& InputDeviceTableInstance() { return theInputDeviceTable; }

} // namespace vellisk
