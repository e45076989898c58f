// What shows the program to its user and takes the user's input: a display
// and an input source over one device, with what it takes to start and to
// give the device back. The program is linked with one presenter, which
// defines MakePresenter and RestorePresenterNow (app/terminal_presenter.cpp:
// the user's terminal), so that app/main.cpp names no device.
#pragma once

#include <memory>
#include <string>

#include "console/display.h"
#include "console/input_source.h"

namespace misadose {

struct PresenterOptions {
  bool mouse = true;  // report the mouse, where the device can
  // A file whose line stands over the bottom row while it holds one
  // (app/status_row.h); empty for none.
  std::string statusFile;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual Display& display() = 0;
  virtual InputSource& input() = 0;
  // Gives the device back the way it was found; also done when the
  // presenter goes.
  virtual void Stop() = 0;
};

// Takes over the device; on failure null, with a one-line reason in `error`.
std::unique_ptr<Presenter> MakePresenter(const PresenterOptions& options, std::string& error);

// Async-signal-safe: puts the device back the way it was found, for an exit
// that cannot go through Stop (out of memory).
void RestorePresenterNow() noexcept;

}  // namespace misadose
