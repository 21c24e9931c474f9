// The table engine on the declaration workload: a table with the 68 fields
// of table 2 (813-byte rows), 100,000 rows over 5,000 CPFs, one index on
// CPF; in shared and in exclusive mode.  Each benchmark runs once over the
// whole workload (the phases build on one another, in this order).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/core/cp850.h"
#include "platform/os/counting_os.h"
#include "store/xbase/area.h"

namespace kx {
namespace {

// Rows are given CPFs by i % kCpfs, so each of the 5,000 CPFs has exactly 20 rows.
constexpr std::uint32_t kRows = 100000, kCpfs = 5000;

// 68 fields: 14 listed, I1_12..I1_20, I1_21, I1_22, I1_23..I1_28, NEW1 and 36 monthly ones; the
// widths add up to 812, and with the one-byte deletion flag of each DBF record a row is 813 bytes.
std::vector<dbf::FieldDef> table2_fields() {
  std::vector<dbf::FieldDef> f = {{"CPF", 'C', 11, 0},    {"I1_1", 'C', 1, 0},  {"I1_2", 'C', 60, 0},
                                  {"I1_3", 'C', 18, 0},   {"I1_4", 'N', 12, 2}, {"I1_5", 'N', 12, 2},
                                  {"I1_6", 'N', 12, 2},   {"I1_7", 'N', 12, 2}, {"I1_8", 'C', 11, 0},
                                  {"TIPOCR", 'C', 1, 0},  {"DT_LC", 'D', 8, 0}, {"I1_9", 'N', 12, 2},
                                  {"I1_10", 'N', 12, 2},  {"I1_11", 'C', 1, 0}};
  for (int i = 12; i <= 20; ++i) f.push_back({"I1_" + std::to_string(i), 'N', 12, 2});
  f.push_back({"I1_21", 'N', 5, 1});
  f.push_back({"I1_22", 'C', 11, 0});
  for (int i = 23; i <= 28; ++i) f.push_back({"I1_" + std::to_string(i), 'N', 12, 2});
  f.push_back({"NEW1", 'L', 1, 0});
  // Month outer, k inner, so the order is I1_401, I1_501, I1_601, I1_402 and so on.
  for (int m = 1; m <= 12; ++m)
    for (int k = 4; k <= 6; ++k) {
      char name[11];
      std::snprintf(name, sizeof name, "I1_%d%02d", k, m);
      f.push_back({name, 'N', 12, 2});
    }
  return f;
}

std::string cpf_of(std::uint32_t n) {
  char b[12];
  // The product is reduced before the addition: n = 1 gives 00010007919; n * 7919 stays below
  // 90,000,000 for every n under 5,000, so the 5,000 CPFs are distinct.
  std::snprintf(b, sizeof b, "%011u", 10000000u + n * 7919u % 90000000u);
  return b;
}

// Owns the temporary directory of one share mode's table; it is removed only if it was created.
struct Workload {
  std::string dir;
  ~Workload() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string path() const { return dir + "/IMP0213.DBF"; }
  std::vector<IndexSpec> keys() const { return {{KeyExpr::field("CPF"), ""}}; }
};

// One workload per mode, index 0 shared and 1 exclusive; the later benchmarks of a mode open the
// table BM_Append of that mode wrote, so they depend on running after it.
Workload& workload(Share share) {
  static Workload w[2];
  Workload& x = w[share == Share::Shared ? 0 : 1];
  if (x.dir.empty()) {
    std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kx-bench-XXXXXX";
    // mkdtemp writes the generated name into tmpl's buffer, which is why dir is copied from it
    // afterwards.
    if (!::mkdtemp(tmpl.data())) std::abort();
    x.dir = tmpl;
  }
  return x;
}

// Every benchmark goes through one counting Os, so each reports the system
// calls per operation beside its time (a count that does not move between
// machines, where the time does).
CountingOs& counting() {
  // Wraps the POSIX Os so every call made through it is tallied in total().
  static CountingOs os(posix_os());
  return os;
}

// Reports items per second and calls per item, then zeroes the counter so the next benchmark
// counts from nothing.
void finish(benchmark::State& state, double items) {
  state.counters["rate"] = benchmark::Counter(items, benchmark::Counter::kIsRate);
  state.counters["calls/op"] = static_cast<double>(counting().total()) / items;
  counting().reset();
}

void BM_Append(benchmark::State& state) {
  const Share share = state.range(0) ? Share::Shared : Share::Exclusive;
  Workload& w = workload(share);
  for (auto _ : state) {
    auto a = Area::create(counting(), w.path(), table2_fields(), share, w.keys());
    if (!a.ok()) state.SkipWithError(a.status().message().c_str());
    Table& t = (*a)->table();
    std::string rec = dbf::blank_record(t.header());
    // One blank record buffer is reused; only field 0 (CPF) and field 4 (I1_4) change per row,
    // I1_4 being i * 37 % 1,000,000 cents, e.g. i = 30,000 gives 1,100.00.
    for (std::uint32_t i = 0; i < kRows; ++i) {
      (void)t.put(rec, 0, Value(cpf_of(i % kCpfs)));
      (void)t.put(rec, 4, Value(Decimal::of(i * 37 % 1000000, 2)));
      if (!(*a)->append_record(rec).ok()) state.SkipWithError("append");
      if (share == Share::Shared) (void)(*a)->unlock();
    }
    (void)(*a)->close();
  }
  finish(state, kRows);
}

void BM_Seek(benchmark::State& state) {
  const Share share = state.range(0) ? Share::Shared : Share::Exclusive;
  Workload& w = workload(share);
  auto a = Area::open(counting(), w.path(), share, w.keys());
  if (!a.ok()) return state.SkipWithError(a.status().message().c_str());
  // Zeroed after the open so the count covers only the seeks.
  counting().reset();
  // A fixed seed gives both modes the same sequence of CPFs.
  std::mt19937 rng(7);
  std::uint32_t found = 0;
  for (auto _ : state)
    for (std::uint32_t i = 0; i < kRows; ++i) {
      (void)(*a)->seek(Value(cpf_of(rng() % kCpfs)));
      found += (*a)->found();
    }
  // Every CPF 0..4,999 was appended, so all kRows seeks must find.
  if (found != kRows) state.SkipWithError("a seek failed");
  finish(state, kRows);
}

void BM_SkipInIndexOrder(benchmark::State& state) {
  const Share share = state.range(0) ? Share::Shared : Share::Exclusive;
  Workload& w = workload(share);
  auto a = Area::open(counting(), w.path(), share, w.keys());
  if (!a.ok()) return state.SkipWithError(a.status().message().c_str());
  counting().reset();
  std::uint32_t n = 0;
  for (auto _ : state)
    for ((void)(*a)->go_top(); !(*a)->eof(); (void)(*a)->skip()) ++n;
  if (n != kRows) state.SkipWithError("skip count");
  finish(state, kRows);
}

void BM_LockReplaceUnlock(benchmark::State& state) {
  const Share share = state.range(0) ? Share::Shared : Share::Exclusive;
  Workload& w = workload(share);
  auto a = Area::open(counting(), w.path(), share, w.keys());
  if (!a.ok()) return state.SkipWithError(a.status().message().c_str());
  counting().reset();
  std::mt19937 rng(11);
  constexpr int kN = 10000;
  for (auto _ : state)
    for (int i = 0; i < kN; ++i) {
      (void)(*a)->go_to(1 + rng() % kRows);
      if (!(*a)->lock_record().ok() || !(*a)->replace("I1_5", Value(Decimal::of(i, 2))).ok())
        state.SkipWithError("replace");
      (void)(*a)->unlock();
    }
  finish(state, kN);
}

// Pack after deleting every tenth row, the new file synced before it
// replaces the old one (range 1 = 1) or, to show what that durability costs,
// with the syncs left out (range 1 = 0).  Each run deletes and packs anew.
void BM_DeleteTenthAndPack(benchmark::State& state) {
  const Share share = state.range(0) ? Share::Shared : Share::Exclusive;
  Workload& w = workload(share);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string copy = w.dir + "/PACK.DBF";
    std::filesystem::copy_file(w.path(), copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(w.dir + "/PACK.CDX");
    // The setup is untimed and goes through the plain POSIX Os, so neither its calls nor its time
    // count; it deletes rows 10, 20, ... 100,000, 10,000 in all, in a fresh copy, after removing
    // any PACK.CDX an earlier run left.
    auto a = Area::open(posix_os(), copy, share, w.keys());
    if (!a.ok()) return state.SkipWithError(a.status().message().c_str());
    (void)(*a)->set_order(0);
    for (std::uint32_t r = 10; r <= kRows; r += 10) {
      (void)(*a)->go_to(r);
      (void)(*a)->lock_record();
      (void)(*a)->delete_record();
    }
    (void)(*a)->unlock();
    (void)(*a)->close();
    auto b = Area::open(counting(), copy, share, w.keys());
    if (!b.ok()) return state.SkipWithError(b.status().message().c_str());
    counting().reset();
    // Syncs are left out only for sync = 0, and only around the pack.
    counting().skip_syncs(state.range(1) == 0);
    state.ResumeTiming();
    if (Status s = (*b)->pack(); !s.ok()) state.SkipWithError(s.message().c_str());
    state.PauseTiming();
    // Turned back on before anything else passes through the counter.
    counting().skip_syncs(false);
    // The pack must leave 90,000 rows.
    if ((*b)->reccount() != kRows - kRows / 10) state.SkipWithError("pack count");
    (void)(*b)->close();
    state.ResumeTiming();
  }
  // Unlike finish, this reports the run's total calls, not a rate.
  state.counters["calls"] = static_cast<double>(counting().total());
  counting().reset();
}

// Each registers shared = 0 then 1, one iteration each, on real time; registration order is the
// run order, which the shared workloads rely on.
#define KX_BENCH(fn) BENCHMARK(fn)->ArgName("shared")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond)
KX_BENCH(BM_Append);
KX_BENCH(BM_Seek);
KX_BENCH(BM_SkipInIndexOrder);
KX_BENCH(BM_LockReplaceUnlock);
BENCHMARK(BM_DeleteTenthAndPack)
    ->ArgNames({"shared", "sync"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
