// The print batch on a demo office: the register over the selections (a
// group file, every listed folder), the "NAO DOS" finish, abandoning a run,
// a failed write, the month-range questions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/cp850.h"
#include "platform/os/fault_os.h"
#include "platform/printing/printouts.h"
#include "platform/term/keys.h"
#include "payments/install.h"
#include "print/batch.h"
#include "print/install.h"
#include "print/printer.h"
#include "print/selection.h"
#include "shell/declaration.h"
#include "shell/demo_folder.h"
#include "shell/identifiers.h"
#include "shell/program.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/opening.h"
#include "store/xbase/area.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

using namespace kx::literals;

struct Printing : ::testing::Test, test::ProgramRun {
  std::vector<std::string> cpfs;
  explicit Printing(int contributors = 4) {
    cpfs = test::write_demo_office(dir.path(), contributors);
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    print::install_printing(s());
    payments::install_payments(s());  // the DARFs among the printouts
    // No preview; the printer chosen at the end of a "NAO DOS" run.
    vars().set("MOSTEL", Value("N"));
    vars().set("MOSIMP", Value("S"));
    vars().set("MOSCPF", Value("N"));
  }
  // The end of a "NAO DOS" run: "Somente o PDF" (the last choice, after the
  // system's queues if any), and the box naming the PDF.
  void pdf_only() { keys().key(key::End).key(key::Enter).key(key::Enter); }
  void choose(int what, int paper, int whom) {
    vars().set("QUEIMP", Value(what));
    vars().set("QUEMOD", Value(paper));
    vars().set("QUEPAG", Value(1));
    vars().set("QUECON", Value(whom));
  }
  // The register's questions on several contributors: by CPF, every status,
  // any tax, the summary; a pause for each contributor printed.
  void register_answers(int printed) {
    keys().key('1').key(key::Enter).key(key::Enter).key('1');
    for (int i = 0; i < printed; ++i) keys().pause();
  }
  void run() {
    try {
      print_selection(s());
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
    }
  }
  std::string work(std::string_view name) const { return bytes(name); }
  static int count(const std::string& text, std::string_view what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // A print system of stubs first on PATH: "lpstat -e" lists two queues,
  // "lp" records its arguments (args) and the file it was handed (got).
  std::string old_path;
  void stub_print_system() {
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/lp") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << dir.file("args") << "\"\n"
                               << "for last; do :; done\ncp \"$last\" \"" << dir.file("got") << "\"\n";
    std::ofstream(bin + "/lpstat") << "#!/bin/sh\n[ \"$1\" = -e ] && printf 'Fila1\\nFila2\\n'\nexit 0\n";
    for (const char* f : {"/lp", "/lpstat"}) std::filesystem::permissions(bin + f, std::filesystem::perms::owner_all);
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    if (!old_path.empty()) ::setenv("PATH", old_path.c_str(), 1);
  }
  // Sends the output to a plain print file (no PDF question): RELATOR00.TXT.
  void print_to_file() {
    (void)cria_seq(s());
    vars().set("NOMEIMP", Value("MATRICIAL ESCP"));
    vars().set("NROLPT", Value(0));
    vars().set("NROCOM", Value(0));
    vars().set("SAIDAPR", Value(""));
  }
};

TEST_F(Printing, AGroupFileMarksOnlyTheContributorsStillThere) {
  const std::string group = "\"" + cpfs[0] + "\"\r\n" + "junk line\n\"" + cpfs[2] + "\"\n\"99999999999\"\r\n";
  std::ofstream(dir.file("CLIENTES.grp"), std::ios::binary) << group;
  print_to_file();
  choose(12, 2, 5);
  keys().key('N').text("CLIENTES").key(key::Enter);
  register_answers(2);
  run();
  const std::string out = work("RELATOR00.TXT");
  EXPECT_NE(out.find("RELACAO GRUPO CLIENTES/RESUMIDO"), std::string::npos) << out;
  EXPECT_EQ(count(out, "Nova") + count(out, "Transmitida"), 2) << out;
  EXPECT_NE(out.find(std::string(CONTAPONTO(cpfs[0]))), std::string::npos);
  EXPECT_NE(out.find(std::string(CONTAPONTO(cpfs[2]))), std::string::npos);
  EXPECT_EQ(out.find(std::string(CONTAPONTO(cpfs[1]))), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.file("RELATOR00.PDF")));
  // The marks are the group's.
  for (std::size_t i = 0; i < cpfs.size(); ++i)
    EXPECT_EQ(rtrim(test::row_field(dir.file("IMP0913.DBF"), cpfs[i], "IMPRE").text()), i == 0 || i == 2 ? "S" : "");
}

TEST_F(Printing, AGroupThatIsNotThereIsAskedAgain) {
  print_to_file();
  choose(12, 2, 5);
  keys().key('N').text("SUMIDO").key(key::Enter).key(key::Enter).key(key::Esc);
  run();
  EXPECT_TRUE(told(S("Grupo não encontrado!"_cp)));
  EXPECT_FALSE(std::filesystem::exists(dir.file("RELATOR00.TXT")));
}

TEST_F(Printing, EveryListedFolderSkipsOneThatIsGoneAndComesBack) {
  // A second folder of other contributors, and a third listed, then removed.
  DemoOptions o;
  o.contributors = 2;
  o.seed = 7;
  const std::string other = dir.file("outra");
  ASSERT_TRUE(write_demo_folder(posix_os(), other, o).ok());
  const std::string gone = dir.file("gone");
  std::filesystem::create_directories(gone);
  ASSERT_TRUE(add_folder(s(), other).ok());
  ASSERT_TRUE(add_folder(s(), gone).ok());
  std::filesystem::remove_all(gone);
  const std::string here = vars().c("ROTADOANO");
  print_to_file();
  choose(12, 2, 4);
  register_answers(4);
  for (int i = 0; i < 2; ++i) keys().pause();  // the other folder's two
  run();
  const std::string out = work("RELATOR00.TXT");
  EXPECT_EQ(count(out, "RELACAO TODAS PASTAS/RESUMIDO"), 2) << out;
  EXPECT_NE(out.find("NA PASTA " + other), std::string::npos) << out;
  EXPECT_EQ(out.find("NA PASTA " + gone), std::string::npos) << out;
  for (const std::string& cpf : cpfs) EXPECT_NE(out.find(std::string(CONTAPONTO(cpf))), std::string::npos) << cpf;
  EXPECT_EQ(count(out, "Total de contribuintes...."), 2) << out;
  // Back in the working folder, its master in hand.
  EXPECT_EQ(vars().c("ROTADOANO"), here);
  Area* master = contributor_table(s());
  ASSERT_NE(master, nullptr);
  ASSERT_TRUE(master->set_order(1).ok());
  EXPECT_TRUE(master->seek(Value(cpfs[0])).ok() && master->found());
}

TEST_F(Printing, TheNaoDosFileOfOneContributorIsCopiedUnderItsCpf) {
  vars().set("MOSCPF", Value("S"));
  choose(12, 2, 1);
  vars().set("CPF", Value(cpfs[1]));
  keys().key('2').pause();  // the complete entry; printed
  pdf_only();
  run();
  EXPECT_TRUE(told("O arquivo PDF ficou em " + dir.file("NAO-DOS00.PDF"))) << log_text();
  EXPECT_NE(work("NAO-DOS00.TXT").find(std::string(CONTAPONTO(cpfs[1]))), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.file(cpfs[1] + ".TXT")));
  EXPECT_TRUE(std::filesystem::exists(dir.file(cpfs[1] + ".PDF")));
  // Several contributors: no copy.
  std::filesystem::remove(dir.file(cpfs[1] + ".TXT"));
  choose(12, 2, 3);
  register_answers(4);
  pdf_only();
  run();
  EXPECT_FALSE(std::filesystem::exists(dir.file(cpfs[1] + ".TXT")));
}

TEST_F(Printing, NothingToPrintAndTheFormFeedAtTheEnd) {
  std::ofstream(dir.file("NAO-DOS00.TXT"), std::ios::binary) << "";
  keys().key(key::Enter);
  EXPECT_EQ(print_nao_dos_again(s()), MenuOutcome::Done);
  EXPECT_TRUE(told("Nada para imprimir!!"));
  const struct {
    std::string in, out;
  } cases[] = {{"abc\f", "abc "}, {"abc\f\n", "abc \n"}, {"a\fb\f\f", "a\fb  "}, {"\f", " "}, {"abc\r\n", "abc\r\n"}};
  for (const auto& c : cases) {
    std::ofstream(dir.file("X.TXT"), std::ios::binary) << c.in;
    EXPECT_TRUE(read_stream(s(), dir.file("X.TXT")));
    EXPECT_EQ(bytes("X.TXT"), c.out);
  }
  EXPECT_FALSE(read_stream(s(), dir.file("MISSING.TXT")));
}

TEST_F(Printing, EscAndSimAfterThePageStopTheBatchAndTheFileIsStillFinished) {
  // Stand-in pages of a declaration: each writes its number.
  Printouts& p = s().part<Printouts>();
  for (int page = 1; page <= 5; ++page)
    p.pages[page] = [page](Session& x) {
      PrintJob& job = print_job(x);
      Status st = job.out->at(job.out->row() + 1, 0, "PAGINA " + std::to_string(page) + " " + x.vars().c("CPF"));
      return st.ok() ? job.out->eject() : st;
    };
  p.declaration_tail = [](Session& x) { return print_job(x).out->at(0, 0, "CAUDA"); };
  choose(1, 1, 3);
  keys().pause().key(key::Esc).key('S');  // on through page 1, Esc after page 2, "Sim"
  pdf_only();
  run();
  const std::string out = work("NAO-DOS00.TXT");
  EXPECT_NE(out.find("PAGINA 1"), std::string::npos) << out;
  EXPECT_NE(out.find("PAGINA 2"), std::string::npos) << out;
  EXPECT_EQ(out.find("PAGINA 3"), std::string::npos) << out;
  EXPECT_EQ(out.find("CAUDA"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.file("NAO-DOS00.PDF")));
  EXPECT_TRUE(told(S("Abandona a impressão ???"_cp)));
}

// A whole declaration in two copies: pages 1-5 twice, then its closing part
// (gains, notes, rural pages) once; nothing is printed while that part is
// not in the version.
TEST_F(Printing, AWholeDeclarationEndsOnceWithItsClosingPart) {
  Printouts& p = s().part<Printouts>();
  for (int page = 1; page <= 5; ++page)
    p.pages[page] = [page](Session& x) {
      PrintJob& job = print_job(x);
      Status st = job.out->at(job.out->row() + 1, 0, "PAGINA " + std::to_string(page));
      return st.ok() ? job.out->eject() : st;
    };
  std::ofstream(dir.file("UM.grp"), std::ios::binary) << "\"" << cpfs[0] << "\"\r\n";
  choose(1, 1, 5);
  keys().key(key::Enter);  // the box, before any question
  run();
  EXPECT_TRUE(told(not_available_text())) << log_text();
  EXPECT_FALSE(std::filesystem::exists(dir.file("NAO-DOS00.TXT")));
  p.declaration_tail = [](Session& x) { return print_job(x).out->at(1, 0, "CAUDA"); };
  vars().set("NRO_VIAS", Value(2));
  keys().key('N').text("UM").key(key::Enter);
  for (int i = 0; i < 11; ++i) keys().pause();
  pdf_only();
  run();
  const std::string out = work("NAO-DOS00.TXT");
  EXPECT_EQ(count(out, "PAGINA 1"), 2) << out;
  EXPECT_EQ(count(out, "PAGINA 5"), 2) << out;
  EXPECT_EQ(count(out, "CAUDA"), 1) << out;
  EXPECT_GT(out.find("CAUDA"), out.rfind("PAGINA 5"));
}

TEST_F(Printing, AWriteThatFailsIsToldAndNoPdfIsMade) {
  print_to_file();
  choose(12, 2, 3);
  os.inject(FaultOs::Fault(FaultOs::Op::Write, 1, ENOSPC, false, false, "RELATOR00.TXT"));
  register_answers(4);
  keys().key(key::Enter);
  run();
  bool told_failure = false;
  for (const auto& e : con().log())
    for (const auto& l : e.lines)
      if (l.find(S("A impressão não foi completada"_cp)) != std::string::npos) told_failure = true;
  EXPECT_TRUE(told_failure) << log_text();
  EXPECT_FALSE(std::filesystem::exists(dir.file("RELATOR00.PDF")));
}

// A network printer: the batch's output spooled in the work folder and
// handed whole (its last form feed kept) to the queue, raw, by the print
// system's command (a stub first on PATH records what it was given).
TEST_F(Printing, ANetworkPrinterGetsTheSpoolRaw) {
  stub_print_system();
  (void)cria_seq(s());
  vars().set("NOMEIMP", Value("MATRICIAL ESCP"));
  vars().set("LOCIMPR", Value("R"));
  vars().set("NROLPT", Value(1));
  vars().set("NOMEREDE", Value("Escritorio"));
  // One contributor of status 5; the notes of the status 5 to 5 only.
  Area* m = contributor_table(s());
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->set_order(1).ok());
  ASSERT_TRUE(m->seek(Value(cpfs[2])).ok() && m->found());
  ASSERT_TRUE(rec_lock_in(s(), m, 5).ok());
  ASSERT_TRUE(m->replace({{"ESTATUS", Value(5)}}).ok());
  ASSERT_TRUE(m->unlock().ok());
  Printouts& p = s().part<Printouts>();
  p.pages[9] = [](Session& x) {
    PrintJob& job = print_job(x);
    Status st = job.out->at(1, 0, "NOTAS " + x.vars().c("CPF"));
    return st.ok() ? job.out->eject() : st;
  };
  choose(9, 1, 3);
  keys().key(key::Down).key(key::Enter).text("05").text("05");  // "do status 05 ao 05"
  keys().pause();                                               // the one contributor printed
  run();
  EXPECT_EQ(bytes("args"), "-d\nEscritorio\n-o\nraw\n" + dir.file("IMPRE00.PRN") + "\n") << log_text();
  const std::string got = bytes("got");
  EXPECT_EQ(got, "\r\nNOTAS " + cpfs[2] + "\f") << log_text();
  EXPECT_FALSE(std::filesystem::exists(dir.file("IMPRE00.PRN")));
}

// "NAO DOS" with the queues offered: the one chosen gets the PDF.
TEST_F(Printing, TheQueueChosenGetsThePdf) {
  stub_print_system();
  choose(12, 2, 1);
  vars().set("CPF", Value(cpfs[0]));
  keys().key('1').pause();                 // the summary; printed
  keys().key(key::Down).key(key::Enter);   // Fila1, Fila2, "Somente o PDF": the second
  run();
  EXPECT_EQ(bytes("args"), "-d\nFila2\n" + dir.file("NAO-DOS00.PDF") + "\n") << log_text();
  EXPECT_EQ(bytes("got").substr(0, 8), "%PDF-1.4");
}

TEST_F(Printing, MonthRangeQuestions) {
  struct Case {
    const char* what;
    int kind;
    std::vector<int> keys;
    std::optional<MonthRange> want;
  };
  auto range = [](int first, int last, bool single, bool page, bool balance, bool rural) {
    MonthRange r;
    r.first = first;
    r.last = last;
    r.single = single;
    r.page_per_month = page;
    r.previous_balance = balance;
    r.rural_summary = rural;
    return std::optional<MonthRange>(r);
  };
  const Case cases[] = {
      {"every month, a page each", 1, {key::Enter, 'S'}, range(1, 12, false, true, false, false)},
      {"one month: always a page, the balance asked", 1, {key::Down, key::Enter, '0', '3', 'S'},
       range(3, 3, true, true, true, false)},
      {"a range of the rural book", 2,
       {key::Down, key::Down, key::Enter, '0', '4', '0', '6', 'N', 'N', 'S'},
       range(4, 6, false, false, false, true)},
      {"Esc", 1, {key::Esc}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k : c.keys) keys().key(k);
    std::optional<MonthRange> got;
    try {
      got = escolhe_como(s(), c.kind);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
    }
    ASSERT_EQ(got.has_value(), c.want.has_value()) << log_text();
    if (!got) continue;
    EXPECT_EQ(got->first, c.want->first);
    EXPECT_EQ(got->last, c.want->last) << log_text();
    EXPECT_EQ(got->single, c.want->single);
    EXPECT_EQ(got->page_per_month, c.want->page_per_month);
    EXPECT_EQ(got->previous_balance, c.want->previous_balance);
    EXPECT_EQ(got->rural_summary, c.want->rural_summary);
  }
}

// The DARFs, on the demo office with the SELIC of April to June 2013.
struct Darfs : Printing {
  Darfs() : Printing(10) {
    WorkAreas& wa = s().part<WorkAreas>();
    EXPECT_TRUE(abertura(s(), table::Selic).ok());
    Area* a = wa.area(table::Selic);
    for (auto [month, rate] : {std::pair{"201304", "0.61"}, {"201305", "0.60"}, {"201306", "0.61"}}) {
      EXPECT_TRUE(seek_or_append(s(), a, Value(month), "ANOMES", 5).ok());
      EXPECT_TRUE(a->replace({{"TJM", Value(*Decimal::parse(rate))}}).ok());
      EXPECT_TRUE(a->unlock().ok());
    }
    (void)wa.close(table::Selic);
    // The quota values a final save stores (the office is written uncomputed).
    auto summary = Area::open(posix_os(), dir.file("IMP0113.DBF"), Share::Shared, {});
    EXPECT_TRUE(summary.ok()) << summary.status();
    for (Status st = (*summary)->go_top(); st.ok() && !(*summary)->eof(); st = (*summary)->skip()) {
      const std::string cpf = rtrim((*summary)->get("CPF")->text());
      if (cpf != kCarla && cpf != kJonas && cpf != kIrene) continue;
      const char* value = cpf == kCarla ? "8347.98" : cpf == kJonas ? "481.13" : "100.00";
      EXPECT_TRUE((*summary)->lock_record().ok());
      EXPECT_TRUE((*summary)->replace({{"I13_37", Value(*Decimal::parse(value))}}).ok());
      EXPECT_TRUE((*summary)->unlock().ok());
    }
    EXPECT_TRUE((*summary)->close().ok());
    print_to_file();
    choose(5, 1, 3);
  }
  static constexpr const char* kCarla = "22550916905";  // three quotas of 8,347.98
  static constexpr const char* kJonas = "15715912814";  // one quota of 481.13
  static constexpr const char* kIrene = "52331971625";  // one quota of 100.00
  std::string log() const { return bytes("DARFEMIT.TXT"); }
};

// One contributor: quota 3 paid on 15/07/2013, printed twice on plain paper
// and logged; another kind is offered, "Não" ends.
TEST_F(Darfs, OneContributorsQuotaPricedPrintedAndLogged) {
  choose(5, 1, 1);
  begin_declarations(s());
  ASSERT_TRUE(load_contributor(s(), kCarla));
  keys().key(key::Enter).key(key::Enter).key('3');  // 0211, "Só uma", quota 3
  keys().key(key::Enter).text("15072013");          // due date kept; the payment date
  keys().key(key::Enter);                           // late: the next business day, kept
  keys().key('S');                                  // "Confirma a alteração ?"
  keys().key('N');                                  // "Outro tipo de DARF? (S/N)"
  run();
  close_contributor(s());
  end_declarations(s());
  const std::string out = work("RELATOR00.TXT");
  EXPECT_EQ(count(out, "9.000,79"), 2) << log_text();
  EXPECT_EQ(count(out, "Pagto. da quota 3 de 3 do IRPF/2013"), 2);
  EXPECT_EQ(count(out, "Valido p/ pagamento ate 15/07/2013"), 2);
  EXPECT_NE(log().find(std::string("\t") + kCarla + "\t\t0211\t3\t28/06/2013\t15/07/2013\t8347.98\t468.32\t184.49\t9000.79\t2\t1"),
            std::string::npos)
      << log();
  EXPECT_TRUE(told("Outro tipo de DARF? (S/N)"));
}

// A batch: the first contributor's choices serve all, into one print file;
// a contributor without the quota is skipped without a word.
TEST_F(Darfs, ABatchKeepsEveryContributorInOneFile) {
  keys().key(key::Enter).key(key::Enter).key('1');  // 0211, "Só uma", quota 1
  keys().key(key::Enter).text("15072013").key(key::Enter).key('S');  // late: the next business day kept
  run();
  const std::string out = work("RELATOR00.TXT");
  EXPECT_EQ(count(out, "225.509.169-05"), 2) << log_text();
  EXPECT_EQ(count(out, "157.159.128-14"), 2) << out;
  EXPECT_EQ(count(out, "523.319.716-25"), 2) << out;
  EXPECT_EQ(count(log(), "\n"), 3) << log();
  EXPECT_FALSE(told("Outro tipo de DARF? (S/N)"));
}

// Esc at the kinds prints nothing; Ignore goes back to the kinds.
TEST_F(Darfs, EscAtTheKindsAndIgnore) {
  keys().key(key::Enter).key(key::Enter).key('1').key(key::Esc).key('I');  // Ignore: the kinds again
  keys().key(key::Esc);
  run();
  EXPECT_FALSE(std::filesystem::exists(dir.file("RELATOR00.TXT")));
  EXPECT_TRUE(log().empty());
}

// Kind 7: the dates changed for the run; the office settings held by
// another terminal keep theirs, and the user is told.
TEST_F(Darfs, NewDatesKeptForTheRunWhenTheSettingsAreHeld) {
  auto other = Area::open(posix_os(), dir.file("DEFINE.DBF"), Share::Shared, {});
  ASSERT_TRUE(other.ok()) << other.status();
  ASSERT_TRUE((*other)->go_top().ok());
  ASSERT_TRUE((*other)->lock_record().ok());
  keys().key(key::End).key(key::Enter);  // "Alterar datas"
  keys().text("31052013");               // quota 1 due on 31/05/2013
  for (int i = 0; i < 8; ++i) keys().key(key::Enter);
  for (int i = 0; i < 12; ++i) keys().pause();  // the wait for the record
  keys().key(key::Enter);                       // the notice
  run();
  EXPECT_EQ(vars().at("DAT_VENC", 1).date(), *Date::from_ymd(2013, 5, 31));
  EXPECT_TRUE(told(S("Datas não gravadas (DEFINE em uso): valem até sair do programa"_cp))) << log_text();
  EXPECT_FALSE(told("Outro tipo de DARF? (S/N)"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("RELATOR00.TXT")));
}

}  // namespace
}  // namespace kx
