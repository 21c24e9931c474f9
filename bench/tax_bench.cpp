// The computation: the pure core on a declaration of 20 income rows, 40
// payments and 4 dependents; and korvex calc over a folder of 5,000
// contributors, without writing and writing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/core/clock.h"
#include "platform/os/os.h"
#include "shell/demo_folder.h"
#include "tax/calc_command.h"
#include "domain/computation.h"

namespace kx::tax {
namespace {

// 20 incomes, every fourth (i % 4 == 3) of kind D, amounts rising per row; 4 dependents with code
// 21 numbered 1 to 4; 40 payments cycling ten codes.
Rows declaration() {
  Rows r;
  for (int i = 0; i < 20; ++i) {
    IncomeRow x;
    x.kind = i % 4 == 3 ? 'D' : 'J';
    x.v[4] = Decimal::of(250000 + 1731 * i, 2);
    x.v[5] = Decimal::of(12000 + 17 * i, 2);
    x.v[6] = Decimal::of(27500, 2);
    x.v[7] = Decimal::of(20833, 2);
    x.payer = "11.111.111/0001-" + std::to_string(10 + i);
    r.incomes.push_back(x);
  }
  for (int i = 0; i < 4; ++i) r.persons.push_back({21, i + 1, "", *Date::from_ymd(2000 + i, 3, 1)});
  const int codes[] = {1, 2, 10, 11, 26, 36, 40, 41, 39, 45};
  for (int i = 0; i < 40; ++i) r.payments.push_back({codes[i % 10], Decimal::of(10000 + 3333 * i, 2), {}, i % 5});
  return r;
}

void BM_Computation(benchmark::State& state) {
  const Rows rows = declaration();
  Figures f;
  f[Txt::USAPADRAO] = "N";
  f[Num::CAL_AUTO] = Decimal(1);
  const Date today = *Date::from_ymd(2013, 3, 10);
  for (auto _ : state) {
    // Fresh copies each iteration, since compute writes into both the figures and the rows (it can
    // number persons and it sets payment parts).
    Figures x = f;
    Rows r = rows;
    benchmark::DoNotOptimize(compute(x, r, today));
  }
  // Iterations per second, one declaration each.
  state.counters["declarations/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Computation);

// A generated folder of 5,000 contributors, kept in a function-local static so it is built once
// for both arguments.
struct Folder {
  std::string dir;
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  Folder() {
    char tmpl[] = "/tmp/kx-calc-XXXXXX";
    dir = ::mkdtemp(tmpl);
    DemoOptions o;
    o.contributors = 5000;
    if (!write_demo_folder(posix_os(), dir, o).ok()) std::abort();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_CalcCommand(benchmark::State& state) {
  static Folder folder;
  for (auto _ : state) {
    std::ostringstream out, err;
    CalcOptions o;
    o.program = o.folder = folder.dir;
    // Arg 0 is a dry run and 1 writes; they run in that order, so the dry run sees the folder as
    // generated.
    o.dry_run = state.range(0) == 0;
    auto r = recalculate(posix_os(), folder.clock, o, out, err);
    if (!r.ok()) state.SkipWithError("calc failed");
  }
}
BENCHMARK(BM_CalcCommand)->Arg(0)->Arg(1)->ArgNames({"write"})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kx::tax

BENCHMARK_MAIN();
