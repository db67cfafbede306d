// What the control library's demonstrations share: the arguments ("--once", "--look=0",
// "--look=1") and the start of the application with the look switch set, the "check" lines that
// the screenshot script compares, and the end: with --once at once, otherwise "ready" after 700 ms
// and the application's loop until the program is ended.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "xp/XPLookSwitch.h"
#include "xp/XPModule.h"

struct TDemoOptions {
  bool Once = false;
  int Look = 1;
};

inline TDemoOptions StartDemo(int argc, char** argv) {
  TDemoOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") == 0) options.Once = true;
    if (std::strcmp(argv[i], "--look=0") == 0) options.Look = 0;
    if (std::strcmp(argv[i], "--look=1") == 0) options.Look = 1;
  }
  SetXPLookSwitch(options.Look == 1);
  gui::Application->Initialize();
  StartControlLibrary();
  return options;
}

// "check <name> <x> <y> <RRGGBB>" for the screen point as the layer composed it.
inline void PrintCheck(gui::HDC screen, const std::string& name, TPoint at) {
  const gui::COLORREF c = gui::GetPixel(screen, at.X, at.Y);
  std::printf("check %s %d %d %02X%02X%02X\n", name.c_str(), at.X, at.Y, gui::GetRValue(c), gui::GetGValue(c),
              gui::GetBValue(c));
}

inline int FinishDemo(const TDemoOptions& options) {
  std::fflush(stdout);
  if (!options.Once) {
    gui::TTimer ready(nullptr);
    ready.SetInterval(700);
    ready.SetOnTimer([&ready](::TObject*) {
      ready.SetEnabled(false);
      std::printf("ready\n");
      std::fflush(stdout);
    });
    gui::Application->Run();
  }
  EndControlLibrary();
  return 0;
}
