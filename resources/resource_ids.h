// Resource and command ids, shared by vellisk.rc and the window code. Plain macros only: the
// resource compiler reads this file through the C preprocessor.
#pragma once

// String table.
#define IDS_APP_TITLE 103  // "Vellisk": window title and box caption
#define IDS_CLASS_NAME 109 // "vellisk": main window class

// Menus, accelerators.
#define IDR_CLASS_MENU 109 // the class menu, replaced at creation
#define IDR_MAIN_MENU 111
#define IDR_ACCELERATORS 109

// Dialogs.
#define IDD_COMMAND_PROMPT 1
#define IDD_WINDOW_SIZE 2
#define IDD_ABOUT 103

// Icons. 107, the class's large icon, is left out on purpose: the system's default icon shows.
#define IDI_LARGE 107
#define IDI_SMALL 108

// Menu commands.
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_RESIZE 116
#define IDM_CENTER 117
#define IDM_STATUS_BAR 138
#define IDM_BUILD 146
#define IDM_XA_EXTRACT 147
#define IDM_BUILD_CD 148

// Controls of the "Window Size" dialog.
#define IDC_SIZE_WIDTH 1
#define IDC_SIZE_HEIGHT 2
#define IDC_SIZE_SET 3

// Controls of the "Command Prompt" dialog.
#define IDC_PROMPT_TEXT 1
#define IDC_PROMPT_ENTER 2

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
