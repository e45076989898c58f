// The program's presenter on the user's terminal.
#include "app/presenter.h"
#include "console/terminal_platform.h"

namespace misadose {

namespace {

// One TerminalPlatform serves as both display and input. The presenter owns it, so the references
// handed out last only as long as the presenter.
class TerminalPresenter final : public Presenter {
 public:
  explicit TerminalPresenter(std::unique_ptr<TerminalPlatform> terminal) : terminal_(std::move(terminal)) {}
  Display& display() override { return *terminal_; }
  InputSource& input() override { return *terminal_; }
  void Stop() override { terminal_->Stop(); }

 private:
  std::unique_ptr<TerminalPlatform> terminal_;
};

}  // namespace

std::unique_ptr<Presenter> MakePresenter(const PresenterOptions& options, std::string& error) {
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::Start(error, options.mouse);
  // Start was given `error` to fill, so null is passed on with nothing added.
  if (!terminal) return nullptr;
  return std::make_unique<TerminalPresenter>(std::move(terminal));
}

// Goes through a static function, so it needs no presenter at hand.
void RestorePresenterNow() noexcept { TerminalPlatform::EmergencyRestore(); }

}  // namespace misadose
