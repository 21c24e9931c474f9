#include "shell/batch_run.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/core/cp850.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/os/system_clock.h"
#include "platform/core/text.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/waits.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

// No keyboard: a timed wait passes without a key, a wait for a key gets
// Esc.  A screen that asks again and again (a loop that ignores Esc) ends
// the command after a while; the count starts again with each unit of work,
// so refusals spread over many contributors never add up to it.
class NoKeyboard final : public KeyInput {
 public:
  std::optional<InputEvent> next(std::optional<Millis> timeout) override {
    if (timeout) return std::nullopt;
    if (++escapes_ > kMaxEscapes)
      throw std::runtime_error("the command waited for keys with no keyboard" +
                               (unit_.empty() ? std::string() : " (" + unit_ + ")"));
    return InputEvent{key::Esc};
  }
  void flush() override {}
  void begin(std::string unit) {
    unit_ = std::move(unit);
    escapes_ = 0;
  }

 private:
  static constexpr int kMaxEscapes = 200;
  int escapes_ = 0;
  std::string unit_;
};

// The batch run a session belongs to: its keyboard, its streams and how much
// of the console's log is already written.
struct BatchRun {
  NoKeyboard* keyboard = nullptr;
  CommandIo* io = nullptr;
  std::string name;
  std::size_t logged = 0;
};

// The messages and questions of the window layer, as lines on `err`.  As
// with the store's notices: the kept window's progress only with --verbose,
// a wait ("Aguardando ...") once however often it was tried.
void write_console_log(CommandIo& io, std::string_view name, const Console& con, std::size_t from) {
  const auto& log = con.log();
  std::string waiting;
  for (std::size_t i = from; i < log.size(); ++i) {
    std::string text;
    for (const auto& l : log[i].lines)
      if (!l.empty()) text += (text.empty() ? "" : " ") + l;
    if (text.starts_with("Aguardando")) {
      if (text == waiting) continue;
      waiting = text;
    } else {
      if (log[i].kind == "MENS3" && !io.verbose) continue;
      waiting.clear();
    }
    const bool question = log[i].kind.starts_with("AVISOSN") || !log[i].answer.empty();
    if (question) text = std::string("question refused (answered Não): "_cp) + text;
    io.err << "korvex " << name << ": " << cp850::to_utf8(text) << '\n';
  }
}

}  // namespace

int run_batch(CommandIo& io, std::string_view name, const std::function<int(Session&)>& body, Os& os,
              Clock& clock, BatchOptions options) {
  Session session(os, clock);
  declare_program_variables(session);
  session.part<StoreNotices>().install(std::make_unique<StreamNotices>(
      os, io.err, "korvex " + std::string(name) + ": ", std::move(options.answers), io.verbose));
  // A wait for the user's Esc has no user here: it gives up after a minute.
  session.part<WaitPolicy>().longest = std::chrono::minutes(1);
  NoKeyboard keyboard;
  Console& con = session.part<Console>();
  con.attach(keyboard, nullptr);
  BatchRun& run = session.part<BatchRun>();
  run = BatchRun{&keyboard, &io, std::string(name), 0};
  int status = 1;
  std::string failure;
  try {
    status = body(session);
  } catch (const std::logic_error& e) {
    failure = std::string("internal error: ") + e.what();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  write_console_log(io, name, con, run.logged);
  run.keyboard = nullptr;
  con.detach();
  if (session.has_part<WorkAreas>()) (void)session.part<WorkAreas>().close_all();
  return failure.empty() ? status : command_failed(io, name, failure);
}

void batch_unit(Session& s, std::string_view name) {
  if (!s.has_part<BatchRun>()) return;
  BatchRun& run = s.part<BatchRun>();
  if (!run.keyboard) return;
  const Console& con = s.part<Console>();
  write_console_log(*run.io, run.name, con, run.logged);
  run.logged = con.log().size();
  run.keyboard->begin(std::string(name));
}

std::string batch_program_folder(Os& os) {
  if (auto home = os.env("KVHOME"); home && !trim(*home).empty()) return BAR_FORA(trim(*home));
  auto cwd = os.current_dir();
  return cwd.ok() ? BAR_FORA(*cwd) : std::string(".");
}

void use_program_folder(const std::string& dir) {
  if (!dir.empty()) ::setenv("KVHOME", cp850::to_utf8(dir).c_str(), 1);
}

std::optional<int> start_batch(Session& s, CommandIo& io, std::string_view name, const std::string& folder) {
  // Only the start of the program makes a new office: a batch command
  // started elsewhere would leave the program's tables in that folder.
  if (!is_program_folder(s.os(), batch_program_folder(s.os()))) {
    (void)command_failed(io, name, cp850::to_utf8(S("pasta do programa não encontrada: use --dir ou KVHOME"_cp)));
    return 2;
  }
  const auto env = s.os().env("TERMINAL");
  if (auto refused = start_up(s, env && !trim(*env).empty() ? trim(*env) : "00")) return *refused;
  if (folder.empty()) return std::nullopt;
  s.vars().set("ROTADOANO", Value(folder));
  s.vars().set("LOCARQ", Value(BAR_DIR(folder)));
  if (!mudadir(s, BAR_DIR(folder)).ok()) {
    io.err << "korvex " << name << ": folder " << cp850::to_utf8(folder) << " cannot be opened\n";
    return 1;
  }
  return std::nullopt;
}

int run_batch(CommandIo& io, std::string_view name, const std::function<int(Session&)>& body,
              BatchOptions options) {
  Os& os = posix_os();
  SystemClock clock(os);
  return run_batch(io, name, body, os, clock, std::move(options));
}

}  // namespace kx
