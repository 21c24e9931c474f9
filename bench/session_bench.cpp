// A declaration session's load (copy-out into the work copies) and save
// (write-back into the folder), both with their syncs, for a contributor of
// 100 rows in generated folders of 500 and 5,000 contributors (the latter
// about 200,000 rows over the twenty tables).  The two sizes should cost
// about the same: a save never rewrites a whole table.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "shell/demo_folder.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

struct Office {
  std::string dir;
  std::string cpf;  // the contributor of 100 rows
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  std::unique_ptr<Session> s;
  explicit Office(int contributors) {
    char tmpl[] = "/tmp/kx-session-XXXXXX";
    dir = ::mkdtemp(tmpl);
    DemoOptions o;
    o.contributors = contributors;
    o.extra_rows = 37;        // about 40 rows each
    o.first_extra_rows = 96;  // the first: 100 rows
    if (!write_demo_folder(posix_os(), dir + "/office", o).ok()) std::abort();
    s = std::make_unique<Session>(posix_os(), clock);
    declare_program_variables(*s);
    for (const char* v : {"ARQDEF", "LOCARQ", "LOCTRAB"}) s->vars().set(v, Value(dir + "/office/"));
    s->vars().set("NUSU", Value("00"));
    auto a = Area::open(posix_os(), dir + "/office/IMP0913.DBF", Share::Shared, {});
    if (!a.ok() || !(*a)->go_top().ok()) std::abort();
    cpf = rtrim((*a)->get("CPF")->text());
    (void)(*a)->close();
  }
  ~Office() {
    s.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Office& office(int contributors) {
  static std::map<int, std::unique_ptr<Office>> offices;
  auto& o = offices[contributors];
  if (!o) o = std::make_unique<Office>(contributors);
  return *o;
}

void BM_Load(benchmark::State& state) {
  Office& o = office(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!copy_out(*o.s, o.cpf, "S").ok()) state.SkipWithError("load failed");
  close_work_copies(*o.s);
}

void BM_Save(benchmark::State& state) {
  Office& o = office(static_cast<int>(state.range(0)));
  if (!copy_out(*o.s, o.cpf, "S").ok()) state.SkipWithError("load failed");
  for (auto _ : state)
    if (!write_back(*o.s, o.cpf, "S", WriteBack{.final = false}).ok()) state.SkipWithError("save failed");
  close_work_copies(*o.s);
}

BENCHMARK(BM_Load)->ArgName("contributors")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->ArgName("contributors")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
