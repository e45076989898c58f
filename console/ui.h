// Everything a screen draws with and waits on: the screen, the window
// stack, the keyboard and the status line, over one platform. The program
// makes one; a test makes a fresh one over a headless platform.
#pragma once

#include "console/heap.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/screen.h"
#include "console/windows.h"
#include "frontmatter/status_line.h"

namespace misadose {

struct Ui {
  explicit Ui(Platform& p) : platform(p), screen(p), windows(screen), keyboard(p), status(p, screen) {
    screen.InitScreen();
    windows.InitWindows();
    keyboard.InitKeyboard();
  }
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  Platform& platform;
  Screen screen;
  Windows windows;
  Keyboard keyboard;
  StatusLine status;
  BlockHeap heap;
};

}  // namespace misadose

