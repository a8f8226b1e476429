// A window program that calls nothing of the text library yet exports all of it, linked as the
// vellisk program is; it stands in for that program until the program itself is built.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return 0;
}
