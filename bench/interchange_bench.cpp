// The export: a large declaration's document built in memory (200 income
// records, 1,000 payments, 500 assets, 100 debts), and the index updated
// when it already lists 5,000 declarations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "interchange/declaration_index.h"
#include "interchange/records.h"
#include "interchange/xml.h"

namespace kx {
namespace {

// Whole cents at scale 2: money(9600000) is 96,000.00 and money(100000 + 3) is 1,000.03.
Decimal money(long cents) { return Decimal::of(cents, 2); }

// The fixed input of one large declaration: the session's fields plus 200 incomes (every fifth, i
// % 5 == 4, of kind D with a dependent's CPF in I1_8, the rest J with it empty), one dependent,
// 1,000 payments, 500 assets and 100 debts, amounts rising by one cent per row.
struct Large {
  Fields session;
  ExportRows rows;
  Large() {
    session = Fields{{"CPF", "52998224725"}, {"NOMECONTR", "MARIA DA SILVA"}, {"UF", "SP"}, {"USAPADRAO", "N"},
                     {"I13_01", money(9600000)}, {"I13_08", money(9600000)}, {"QTD_QUOTA", 1}};
    for (int i = 0; i < 200; ++i)
      rows.incomes.push_back({{"I1_1", i % 5 == 4 ? "D" : "J"}, {"I1_2", "FONTE " + std::to_string(i)},
                              {"I1_3", "11.222.333/0001-81"}, {"I1_4", money(100000 + i)}, {"I1_5", money(1000 + i)},
                              {"I1_8", i % 5 == 4 ? "11144477735" : ""}, {"I1_11", "S"}});
    rows.persons.push_back({{"NOMEDEPEN", "FILHO"}, {"CODIDEPEN", 21}, {"CPFDEPEN", "11144477735"}, {"NRODEPEN", 1}});
    // Payments cycle through these seven codes, so payment 7 again has code 1, and I6_6 alternates
    // 0 and 1.
    const int codes[] = {1, 10, 11, 26, 36, 40, 50};
    for (int i = 0; i < 1000; ++i)
      rows.payments.push_back({{"I6_1", "BENEFICIARIO " + std::to_string(i)}, {"I6_2", "529.982.247-25"},
                               {"I6_3", codes[i % 7]}, {"I6_4", money(10000 + i)}, {"I6_6", i % 2}});
    for (int i = 0; i < 500; ++i)
      rows.assets.push_back({{"I7_0", 10 * (i + 1)}, {"I7_1", i + 1}, {"I7_2", "BEM " + std::to_string(i)},
                             {"I7_3", money(500000 + i)}, {"I7_4", money(510000 + i)}, {"I7_5", 11}});
    for (int i = 0; i < 100; ++i)
      rows.debts.push_back({{"I8_0", 10 * (i + 1)}, {"I8_1", i + 1}, {"I8_2", "DIVIDA " + std::to_string(i)},
                            {"I8_3", money(50000 + i)}, {"I8_4", money(40000 + i)}, {"I8_5", 11}});
  }
};

const Instant kAt{*Date::from_ymd(2013, 4, 29), TimeOfDay{16 * 3600}};

void BM_LargeDocument(benchmark::State& state) {
  const Large d;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Preparation and XML writing are both timed; the byte count of the last document is reported.
    const Export ex = prepare_export(d.session, d.rows, kAt);
    MemorySink sink;
    XmlWriter w(sink);
    write_declaration(w, ex);
    bytes = sink.bytes().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LargeDocument)->Unit(benchmark::kMillisecond);

void BM_IndexOf5000(benchmark::State& state) {
  // The index of 5,000 entries is built untimed: one from nothing, then 4,999 more whose CPFs come
  // from i, e.g. i = 1234 gives 001.234.000-00.
  std::string index = update_index(std::nullopt, "<item cpf=\"000.000.000-00\" nome=\"X\"/>", "01/04/2013 00:00:00");
  char cpf[32];
  for (int i = 1; i < 5000; ++i) {
    std::snprintf(cpf, sizeof cpf, "%03d.%03d.000-00", i / 1000, i % 1000);
    index = update_index(index, std::string("<item cpf=\"") + cpf + "\" nome=\"X\"/>", "01/04/2013 00:00:00");
  }
  for (auto _ : state) {
    // Each timed update names the CPF added at i = 2500, with another name and time.
    std::string updated = update_index(index, "<item cpf=\"002.500.000-00\" nome=\"Y\"/>", "01/04/2013 00:00:01");
    benchmark::DoNotOptimize(updated);
  }
}
BENCHMARK(BM_IndexOf5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
