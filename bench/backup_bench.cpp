// Backups of a folder of 5,000 demo contributors (about 200,000 rows): the
// verified archive (with the time table 1 stays held), the archive checked
// without writing, and the restore with its checks and index rebuild.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/session.h"
#include "platform/os/os.h"
#include "shell/backup_engine.h"
#include "shell/demo_folder.h"
#include "shell/session_vars.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

// Shared fixture: a temporary directory holding a generated folder of 5,000 demo contributors with
// 35 extra rows each under "office", an empty "bak" directory where the archive is written, and a
// session on a fixed clock whose three folder variables all point at that folder, each with a
// trailing slash.
struct Office {
  std::string dir, data, archive;
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  std::unique_ptr<Session> s;
  std::uint64_t rows = 0;
  Office() {
    char tmpl[] = "/tmp/kx-backup-XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place and returns it, so dir holds the created
    // directory's path.
    dir = ::mkdtemp(tmpl);
    data = dir + "/office";
    DemoOptions o;
    o.contributors = 5000;
    o.extra_rows = 35;
    if (!write_demo_folder(posix_os(), data, o).ok()) std::abort();
    std::filesystem::create_directories(dir + "/bak");
    archive = dir + "/bak/IMPZIP13.zip";
    s = std::make_unique<Session>(posix_os(), clock);
    declare_program_variables(*s);
    for (const char* v : {"ARQDEF", "LOCARQ", "LOCTRAB"}) s->vars().set(v, Value(data + "/"));
    s->vars().set("NUSU", Value("00"));
  }
  ~Office() {
    // The session is released before the temporary tree is removed; a failed removal is ignored
    // through the error_code.
    s.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Built on first use and shared by all three benchmarks, so the archive written by
// BM_BackupVerified is the one the check and restore benchmarks read.
Office& office() {
  static Office o;
  return o;
}

const HeldFn kNoWait = [](const std::string&) { return false; };

void BM_BackupVerified(benchmark::State& state) {
  Office& o = office();
  double held = 0;
  std::uint64_t rows = 0;
  for (auto _ : state) {
    std::chrono::steady_clock::time_point first{}, last{};
    // The callback is handed names as the archive is made: the clock is read when IMP0113.DBF
    // comes and again when an empty name comes, and the gap, kept from the last iteration only, is
    // reported as table1_held_s.
    auto made = make_verified_archive(*o.s, o.data, o.archive, kNoWait, [&](const std::string& name) {
      if (name == "IMP0113.DBF") first = std::chrono::steady_clock::now();
      if (name.empty()) last = std::chrono::steady_clock::now();
    });
    if (!made.ok()) std::abort();
    held = std::chrono::duration<double>(last - first).count();
    rows = 0;
    for (const TableCopy& t : *made) rows += t.rows;
  }
  state.counters["table1_held_s"] = held;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["archive_MB"] = static_cast<double>(std::filesystem::file_size(o.archive)) / 1e6;
  // Sums the sizes of the folder's files named IMP*.DBF, to set beside archive_MB.
  state.counters["tables_MB"] = [&] {
    double sum = 0;
    for (const auto& e : std::filesystem::directory_iterator(o.data))
      if (e.path().filename().string().starts_with("IMP") && e.path().extension() == ".DBF")
        sum += static_cast<double>(e.file_size());
    return sum / 1e6;
  }();
}
BENCHMARK(BM_BackupVerified)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckArchive(benchmark::State& state) {
  Office& o = office();
  // The archive is made here only when no earlier benchmark has left one, as when this benchmark
  // is run alone.
  if (!std::filesystem::exists(o.archive) && !make_verified_archive(*o.s, o.data, o.archive, kNoWait).ok()) std::abort();
  for (auto _ : state)
    if (!check_archive(*o.s, o.archive).ok()) std::abort();
}
BENCHMARK(BM_CheckArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreWithIndexes(benchmark::State& state) {
  Office& o = office();
  if (!std::filesystem::exists(o.archive) && !make_verified_archive(*o.s, o.data, o.archive, kNoWait).ok()) std::abort();
  for (auto _ : state) {
    auto r = restore_archive(*o.s, o.archive, o.data, kNoWait);
    if (!r.ok()) std::abort();
    (void)o.s->part<WorkAreas>().close_all();
  }
}
BENCHMARK(BM_RestoreWithIndexes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
