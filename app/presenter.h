// What shows the program to its user and takes the user's input: a display
// and an input source over one device, with what it takes to give the
// device back. Each presenter is one file that makes one, and app/main.cpp
// chooses among them at run time, so that nothing else names a device:
// app/terminal_presenter.cpp, the user's terminal, and
// app/record_presenter.cpp, which records what another one shows. The
// browser edition is a presenter with a main of its own
// (web/web_platform.cpp).
//
// A presenter's input keeps the contract of console/input_source.h: the
// program's waits idle in its KeyWaiting.
#pragma once

#include <functional>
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
  // After Stop: why what the presenter kept of the run (a recording) is
  // not whole; empty when it is, or when it keeps nothing.
  virtual std::string Failure() const { return {}; }
};

// The user's terminal (app/terminal_presenter.cpp): takes over the terminal on standard input and output; on failure
// null, with a one-line reason in `error`.
std::unique_ptr<Presenter> MakePresenter(const PresenterOptions& options, std::string& error);

// The presenter `shown` makes (given where to say why it cannot), with
// every picture it shows also written to `file` as an asciicast (version
// 2) of 80x25: a JSON header line, then [seconds, "o", text] a line. The
// file is opened (created, or emptied) first; on failure null, with a
// one-line reason in `error`, and `shown` is not called.
std::unique_ptr<Presenter> MakeRecordingPresenter(const std::string& file,
                                                  const std::function<std::unique_ptr<Presenter>(std::string&)>& shown,
                                                  std::string& error);

// Async-signal-safe: puts the terminal back the way it was found, for an
// exit that cannot go through Stop (out of memory).
void RestorePresenterNow() noexcept;

}  // namespace misadose
