/*
 * Runs a screen program on a fresh session inside a curses terminal and turns its failures into a
 * command error. The console is detached before anything reaches the error stream, and notes kept
 * in StderrNotes are printed only after that. When an exception ends the run, any open work areas
 * are closed first.
 */
#include "shell/terminal_run.h"

#include <stdexcept>

#include "platform/core/cp850.h"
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
  // Closing is skipped when the session never got work areas; the status of close_all is ignored
  // because the run is already failing.
  if (s.has_part<WorkAreas>()) (void)s.part<WorkAreas>().close_all();
}

void write_notes(CommandIo& io, std::string_view name, Session& s) {
  if (!s.has_part<StderrNotes>()) return;
  // Each note is converted from CP850 to UTF-8 and prefixed with the command name, for example
  // "name: text".
  for (const std::string& l : s.part<StderrNotes>().lines) io.err << name << ": " << cp850::to_utf8(l) << '\n';
}

}  // namespace

void note_for_stderr(Session& s, std::string line) { s.part<StderrNotes>().lines.push_back(std::move(line)); }

int run_on_terminal(CommandIo& io, std::string_view name, const std::function<int(Session&)>& body) {
  Os& os = posix_os();
  SystemClock clock(os);
  Session session(os, clock);
  declare_program_variables(session);
  Console& con = console_of(session);
  int status = 0;
  try {
    TerminalOptions opts;
    // Colour is off whenever NO_COLOR is set at all, whatever its value.
    opts.colour = !os.env("NO_COLOR").has_value();
    CursesTerminal term(opts);
    con.attach(term, &term);
    try {
      status = body(session);
    } catch (...) {
      // Detaching here, before rethrowing, restores the terminal before any catch below writes to
      // io.err.
      con.detach();
      throw;
    }
    con.detach();
  } catch (const TerminalClosed& e) {
    close_tables(session);
    write_notes(io, name, session);
    return command_failed(io, name, e.what());
  } catch (const std::logic_error& e) {
    // A fault of the program itself: the terminal is already restored; the
    // tables are closed so nothing is left half written.
    close_tables(session);
    write_notes(io, name, session);
    return command_failed(io, name, std::string("internal error: ") + e.what());
  } catch (const std::exception& e) {
    close_tables(session);
    write_notes(io, name, session);
    return command_failed(io, name, e.what());
  }
  // On success the tables are left as the body left them; only the notes are written.
  write_notes(io, name, session);
  return status;
}

}  // namespace kx
