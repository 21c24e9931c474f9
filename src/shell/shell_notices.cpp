/*
 * Sends the store layer's notices to the screen. ShellNotices implements Notices with mens,
 * avisosn and the session's console, and install_shell_notices hands a ShellNotices bound to the
 * session to StoreNotices. The session must outlive the installed object, because the object holds
 * only a reference to it.
 */
#include "shell/shell_notices.h"

#include <memory>

#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/core/session.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "store/notices.h"

namespace kx {
namespace {

class ShellNotices final : public Notices {
 public:
  explicit ShellNotices(Session& s) : s_(s) {}
  void bottom(std::string_view text) override {
    if (text.empty()) {
      // An empty text calls mens with default arguments instead of a notice style.
      mens(s_, MensArgs{});
      return;
    }
    MensArgs a;
    a.style = msg::kNotice;
    a.text = std::string(text);
    a.left = std::string("C");
    mens(s_, a);
  }
  void kept(std::string_view text) override {
    mens(s_, msg::kKept, text);
    // The console is refreshed right after the kept message is drawn.
    console_of(s_).refresh();
  }
  void close_kept() override { close_kept_window(s_); }
  void message(std::string_view text) override { mens(s_, msg::kFramedBox, text); }
  // True only when the answer's text is "S".
  bool ask(const std::vector<std::string>& lines) override { return avisosn(s_, lines, AskKind::YesNo).text() == "S"; }
  bool escape_within(std::chrono::milliseconds wait) override {
    const auto k = console_of(s_).wait_key(wait);
    // False on timeout or on any key other than Esc.
    return k && *k == key::Esc;
  }

 private:
  Session& s_;
};

}  // namespace

void install_shell_notices(Session& s) { s.part<StoreNotices>().install(std::make_unique<ShellNotices>(s)); }

}  // namespace kx
