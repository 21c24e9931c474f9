#include "shell/terminal_run.h"

#include <stdexcept>

#include "platform/os/system_clock.h"
#include "platform/term/console.h"
#include "platform/term/curses_terminal.h"
#include "platform/os/os.h"
#include "shell/session_vars.h"
#include "platform/ui/windows.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

void close_tables(Session& s) {
  if (s.has_part<WorkAreas>()) (void)s.part<WorkAreas>().close_all();
}

}  // namespace

int run_on_terminal(CommandIo& io, std::string_view name, const std::function<int(Session&)>& body) {
  Os& os = posix_os();
  SystemClock clock(os);
  Session session(os, clock);
  declare_program_variables(session);
  Console& con = console_of(session);
  int status = 0;
  try {
    TerminalOptions opts;
    opts.colour = !os.env("NO_COLOR").has_value();
    CursesTerminal term(opts);
    con.attach(term, &term);
    try {
      status = body(session);
    } catch (...) {
      con.detach();
      throw;
    }
    con.detach();
  } catch (const TerminalClosed& e) {
    close_tables(session);
    return command_failed(io, name, e.what());
  } catch (const std::logic_error& e) {
    // A fault of the program itself: the terminal is already restored; the
    // tables are closed so nothing is left half written.
    close_tables(session);
    return command_failed(io, name, std::string("internal error: ") + e.what());
  } catch (const std::exception& e) {
    close_tables(session);
    return command_failed(io, name, e.what());
  }
  return status;
}

}  // namespace kx
