// The municipality lookup of the address checks: TABMUNI with 5,600 rows
// (and the 27 state rows), opened shared, a temporary order on capitals of
// NOMEMUNI + UNIFED built, the name and state sought, the table closed:
// what one check of a typed municipality costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "store/catalog_fields.h"
#include "store/reference_tables.h"
#include "store/tables.h"
#include "store/xbase/area.h"

namespace kx {
namespace {

constexpr int kMunicipalities = 5600;

struct Folder {
  std::string dir;
  Folder() {
    char tmpl[] = "/tmp/kx-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    std::string csv = "NOMEMUNI,UNIFED,NROMUNI\n";
    for (int i = 0; i < kMunicipalities; ++i)
      csv += "Município " + std::to_string(i) + "," + std::string(brazilian_states()[i % 27].code) + "," +
             std::to_string(1000 + i) + "\n";
    std::vector<std::string> report;
    Status st = import_reference(posix_os(), dir, table::Municipalities, csv, "municipios.csv", {},
                                 Date::from_ymd(2013, 3, 1).value(), report);
    if (!st.ok()) std::abort();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_MunicipalityLookup(benchmark::State& state) {
  static Folder folder;
  const KeyExpr key = KeyExpr::parse("UPPER(NOMEMUNI)+UNIFED").value();
  const std::string path = reference_base(folder.dir, table::Municipalities) + ".DBF";
  int i = 0;
  for (auto _ : state) {
    auto a = Area::open(posix_os(), path, Share::Shared, {});
    if (!a.ok() || !(*a)->add_temp_order(key).ok()) std::abort();
    const int n = (i++ * 37) % kMunicipalities;
    std::string name = cp850::upper(std::string("Município "_cp) + std::to_string(n));
    name.resize(30, ' ');
    if (!(*a)->seek(Value(name + std::string(brazilian_states()[n % 27].code))).ok() || !(*a)->found())
      std::abort();
    (void)(*a)->close();
  }
}
BENCHMARK(BM_MunicipalityLookup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
