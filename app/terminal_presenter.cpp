// The program's presenter on the user's terminal.
#include "app/presenter.h"
#include "app/status_row.h"
#include "console/terminal_platform.h"

namespace misadose {

namespace {

// Serves display, input and stopping from one terminal platform, which the factory below starts
// and hands over, with a status row put in front of the display when a status file is named.
class TerminalPresenter final : public Presenter {
 public:
  TerminalPresenter(std::unique_ptr<TerminalPlatform> terminal, const std::string& statusFile)
      : terminal_(std::move(terminal)) {
    if (!statusFile.empty()) status_ = std::make_unique<StatusRowDisplay>(*terminal_, *terminal_, statusFile);
  }
  // The cast gives both branches one type, Display&, which the conditional needs.
  Display& display() override { return status_ ? static_cast<Display&>(*status_) : *terminal_; }
  InputSource& input() override { return *terminal_; }
  void Stop() override { terminal_->Stop(); }

 private:
  // Declared before status_ so that it is destroyed after it: the status row is built on this
  // terminal.
  std::unique_ptr<TerminalPlatform> terminal_;
  std::unique_ptr<StatusRowDisplay> status_;
};

}  // namespace

std::unique_ptr<Presenter> MakePresenter(const PresenterOptions& options, std::string& error) {
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::Start(error, options.mouse);
  if (!terminal) return nullptr;
  return std::make_unique<TerminalPresenter>(std::move(terminal), options.statusFile);
}

// Static call, so it needs no presenter at hand.
void RestorePresenterNow() noexcept { TerminalPlatform::EmergencyRestore(); }

}  // namespace misadose
