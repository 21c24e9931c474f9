// A session with the window layer's variables and a headless console, for
// the widgets' tests.
#pragma once

#include <string>

#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/os/os.h"
#include "platform/term/console.h"
#include "platform/ui/window_vars.h"

namespace kx::test {

struct WindowSession {
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  Session s{posix_os(), clock};
  WindowSession() { declare_window_variables(s); }
  Console& con() { return s.part<Console>(); }
  Screen& scr() { return con().screen(); }
  ScriptedKeys& keys() { return con().script(); }
  std::string row(int r) { return scr().row_text(r); }
};

}  // namespace kx::test
