// Printing: a print batch of 1,000 demo contributors (each loaded into the
// work copies as the batch loads it, and a stand-in page of 60 lines into a
// print file), the complete register of 1,000 contributors, and the PDF of
// a print file of 1,000 pages.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/os.h"
#include "platform/printing/page_model.h"
#include "platform/printing/pdf_writer.h"
#include "platform/printing/print_output.h"
#include "print/register.h"
#include "shell/demo_folder.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

// Fixture: a temporary folder of 1,000 demo contributors, a session on a fixed clock pointed at
// it, and the CPFs of IMP0913.DBF in file order with trailing blanks trimmed, which the batch
// loads one by one.
struct Office {
  std::string dir;
  std::vector<std::string> cpfs;
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  std::unique_ptr<Session> s;
  Office() {
    char tmpl[] = "/tmp/kx-print-XXXXXX";
    dir = ::mkdtemp(tmpl);
    DemoOptions o;
    o.contributors = 1000;
    if (!write_demo_folder(posix_os(), dir + "/office", o).ok()) std::abort();
    s = std::make_unique<Session>(posix_os(), clock);
    declare_program_variables(*s);
    for (const char* v : {"ARQDEF", "LOCARQ", "LOCTRAB"}) s->vars().set(v, Value(dir + "/office/"));
    s->vars().set("NUSU", Value("00"));
    auto a = Area::open(posix_os(), dir + "/office/IMP0913.DBF", Share::Shared, {});
    if (!a.ok()) std::abort();
    // Walks from the top until the end of the file or the first failing move.
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
      cpfs.push_back(rtrim((*a)->get("CPF")->text()));
    (void)(*a)->close();
  }
  ~Office() {
    s.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_BatchOf1000(benchmark::State& state) {
  // Built inside the benchmark, before the timed loop, and removed when the function returns.
  Office o;
  for (auto _ : state) {
    auto sink = FilePrintSink::create(posix_os(), o.dir + "/office/RELATOR.TXT");
    if (!sink.ok()) state.SkipWithError("no print file");
    PrintOutput out(std::move(*sink));
    // Each contributor is loaded into the work copies, given one 60-line page ended by an eject,
    // and its work copies are closed before the next load.
    for (const std::string& cpf : o.cpfs) {
      if (!copy_out(*o.s, cpf, "S").ok()) state.SkipWithError("load failed");
      for (int row = 0; row < 60; ++row)
        (void)out.at(row, 0, "CPF " + cpf + " linha " + std::to_string(row) + std::string(50, '.'));
      (void)out.eject();
      close_work_copies(*o.s);
    }
    if (!out.finish().ok()) state.SkipWithError("print file failed");
  }
}

// Synthetic register entries: the CPF is 10000000000 + 7919 i cut to 11 digits (i = 2 gives
// 10000015838); birth months cycle 1..12 and days 1..28, so every date exists; imppgre cycles
// -150, 0 and 1234, so negative, zero and positive balances all occur.
std::vector<RegisterEntry> entries(int n) {
  std::vector<RegisterEntry> out;
  for (int i = 0; i < n; ++i) {
    RegisterEntry e;
    e.cpf = std::to_string(10000000000LL + i * 7919LL).substr(0, 11);
    e.nome = "CONTRIBUINTE DE EXEMPLO NUMERO " + std::to_string(i);
    e.tipoend = "RUA";
    e.endereco = "DAS FLORES";
    e.numero = "123";
    e.complem = "APTO 4";
    e.bairro = "CENTRO";
    e.municipio = "SAO PAULO";
    e.uf = "SP";
    e.cep = "01001000";
    e.telefo = "32145678";
    e.nascimento = *Date::from_ymd(1960, 1 + i % 12, 1 + i % 28);
    e.estatus = 1 + i % 9;
    e.status_text = "Nova";
    e.imppgre = Decimal(i % 3 == 0 ? -150 : i % 3 == 1 ? 0 : 1234);
    e.qtd_quota = 1 + i % 8;
    e.valorec = Decimal(300);
    out.push_back(std::move(e));
  }
  return out;
}

void BM_RegisterComplete1000(benchmark::State& state) {
  const std::vector<RegisterEntry> list = entries(1000);
  RegisterSettings r;
  r.form = RegisterForm::Complete;
  r.nao_dos = true;
  r.several = true;
  r.folder = "C:\\KORVEX";
  r.today = *Date::from_ymd(2013, 3, 10);
  for (auto _ : state) {
    PrintOutput out(std::make_unique<MemoryPrintSink>());
    RegisterPrinter p(out, r);
    // Every entry is printed into a memory sink and the register finished, so no file writing is
    // measured.
    for (const RegisterEntry& e : list) (void)p.print(e);
    (void)p.finish(true);
    benchmark::DoNotOptimize(p.printed());
  }
}

void BM_PdfOf1000Pages(benchmark::State& state) {
  std::string stream;
  // The input is built once: 1,000 pages of 60 CRLF-ended lines, each page closed by a form feed;
  // each iteration interprets it and renders the PDF.
  for (int page = 0; page < 1000; ++page) {
    for (int row = 0; row < 60; ++row)
      stream += "Pagina " + std::to_string(page + 1) + " linha " + std::to_string(row) + " " + std::string(60, 'x') + "\r\n";
    stream += '\f';
  }
  PrinterStrings strings;
  strings.normal = "\x12";
  strings.condensed = "\x0f";
  for (auto _ : state) {
    const std::string pdf = pdf_of(interpret(stream, strings));
    benchmark::DoNotOptimize(pdf.data());
  }
}

// The batch writes files, so it runs once and is timed by the wall clock.
BENCHMARK(BM_BatchOf1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RegisterComplete1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfOf1000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
