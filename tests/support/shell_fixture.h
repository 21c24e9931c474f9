// A session with the program's variables and a headless console.
#pragma once

#include <string>

#include "platform/core/clock.h"
#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/os/os.h"
#include "platform/core/session.h"
#include "shell/session_vars.h"

namespace kx::test {

struct ShellSession {
  // Declared before s because members are built in declaration order and s is handed this clock;
  // placed below s, the session would get a clock not yet built.
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  Session s{posix_os(), clock};
  // The program's variables are declared before any test body can touch s.
  ShellSession() { declare_program_variables(s); }
  Console& con() { return s.part<Console>(); }
  Screen& scr() { return con().screen(); }
  ScriptedKeys& keys() { return con().script(); }
  std::string row(int r) { return scr().row_text(r); }
};

}  // namespace kx::test
