// A program folder, a folder of declarations and a work folder in a fresh
// temporary folder, with a session whose variables point at them and whose
// notices are recorded.
#pragma once

#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/os/os.h"
#include "platform/core/session.h"
#include "support/fork.h"
#include "support/temp_dir.h"
#include "store/notices.h"
#include "store/xbase/work_areas.h"

namespace kx::testing {

struct StoreFixture {
  explicit StoreFixture(Os& os_in = posix_os(), std::string terminal = "03") : os(os_in) {
    dir.mkdir("prog");
    dir.mkdir("data");
    dir.mkdir("work");
    session = std::make_unique<Session>(os, clock);
    set_terminal(std::move(terminal));
    Vars& v = session->vars();
    v.declare("ARQDEF", dir.file("prog") + "/");
    v.declare("ROTADOANO", dir.file("data"));
    v.declare("LOCARQ", dir.file("data") + "/");
    v.declare("LOCTRAB", dir.file("work") + "/");
    v.declare("CPF", "");
    v.declare("NOMECONTR", "");
  }
  void set_terminal(std::string t) { session->vars().declare("NUSU", std::move(t)); }

  Session& s() { return *session; }
  WorkAreas& areas() { return session->part<WorkAreas>(); }
  RecordingNotices& notices() { return session->part<StoreNotices>().recording(); }
  std::string prog(std::string_view name) const { return dir.file("prog/" + std::string(name)); }
  std::string data(std::string_view name) const { return dir.file("data/" + std::string(name)); }

  TempDir dir;
  Os& os;
  FixedClock clock{Date::from_ymd(2013, 3, 15).value()};
  std::unique_ptr<Session> session;
};

}  // namespace kx::testing
