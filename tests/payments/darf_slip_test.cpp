// The DARF slip in its three layouts against printouts derived by hand from
// the layouts and the print output's rules (tests/payments/golden, CR LF as
// printed, never saved from the printer), then where the next slip starts,
// the notes of each paper and the texts cut at 35.
#include "payments/darf_slip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/printing/print_output.h"
#include "support/golden.h"

namespace kx {
namespace {

const std::string kNormal = "\x12";

// Dereferences the parse result without checking it, so it suits only literals known to parse.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
// Takes day, month, year in the order the slips print dates, and passes them to `from_ymd` as
// year, month, day.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }

// Reads a hand-derived printout by name from `payments/golden`.
std::string golden(const std::string& name) { return test::read_golden("payments/golden/" + name); }

DarfSlip contributor() {
  DarfSlip s;
  s.cpf = "22550916905";
  s.name = "CARLA MODELO DA SILVA 3";
  s.phone = " 32345678";
  return s;
}

// Quota 3 of 3 paid late on 15/07/2013: 2.21 % fine, 5.61 % interest.
DarfSlip quota3() {
  // The total is principal plus fine plus interest: 1000.00 + 22.10 + 56.10 = 1078.20.
  DarfSlip s = contributor();
  s.period = day(31, 12, 2012);
  s.due = day(28, 6, 2013);
  s.valid_until = day(15, 7, 2013);
  s.code = "0211";
  s.principal = D("1000.00");
  s.fine = D("22.10");
  s.interest = D("56.10");
  s.total = D("1078.20");
  s.lines[2] = "Imposto devido..... R$     1.000,00";
  s.lines[4] = "Pagto. da quota 3 de 3 do IRPF/2013";
  return s;
}

// March's monthly self-assessment paid on its due date: 9.99, not payable.
DarfSlip small_total() {
  // The total stays below 10.00; `NotesByPaper` contrasts it with a slip of exactly 10.00.
  DarfSlip s = contributor();
  s.period = day(30, 3, 2012);
  s.due = day(30, 4, 2012);
  s.valid_until = day(30, 4, 2012);
  s.code = "0190";
  s.principal = D("9.99");
  s.total = D("9.99");
  s.lines = {"Rendimentos....... R$      1.770,28", "Livro Caixa....... R$              ",
             "Deducoes.......... R$              ", "Imposto........... R$          9,99",
             "Carne Leao do mes de Marco    /2012"};
  return s;
}

// Quota n of 4 printed on 30/04/2013 without the interest of future quotas.
DarfSlip future_quota(int n, Date due) {
  DarfSlip s = contributor();
  s.period = day(31, 12, 2012);
  s.due = due;
  s.valid_until = due;
  s.code = "0211";
  s.principal = D("1000.00");
  s.total = D("1000.00");
  // With unknown interest the slip is valid only to its due date, and interest and fine are left
  // at their defaults.
  s.interest_known = false;
  s.lines[2] = "Imposto devido..... R$     1.000,00";
  s.lines[4] = "Pagto. da quota " + std::to_string(n) + " de 4 do IRPF/2013";
  return s;
}

// Holds the bytes the sink received, the row the output stands on after the last slip (where the
// next one would start), and whether anything was written.
struct Printed {
  std::string bytes;
  int row = 0;
  bool written = false;
};

// The slips printed one after the other into a fresh output standing at
// `start_row`.
Printed print(const std::vector<DarfSlip>& slips, DarfPaper paper, DarfPrintState state, int start_row = 0) {
  auto sink = std::make_unique<MemoryPrintSink>();
  // The reference is taken before ownership moves into `PrintOutput`, so the bytes can be read
  // after printing while `out` is still alive.
  const MemoryPrintSink& bytes = *sink;
  PrintOutput out(std::move(sink));
  // A nonzero start row stands for an output that has already printed part of a page.
  out.set_position(start_row, 0);
  if (state.normal_pitch.empty()) state.normal_pitch = kNormal;
  for (const DarfSlip& s : slips) EXPECT_TRUE(print_darf(out, s, paper, state).ok());
  return {bytes.data(), out.row(), out.written()};
}

// Splits on CR LF. Text without CR LF gives one row, and a trailing CR LF gives an empty last row.
std::vector<std::string> rows_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(bytes.substr(from, at - from));
  out.push_back(bytes.substr(from));
  return out;
}

TEST(DarfSlip, LayoutsMatchHandDerivedPrintouts) {
  struct Case {
    const char* golden;
    DarfPaper paper;
    int offset;
    std::vector<DarfSlip> slips;
  };
  const std::vector<Case> cases = {
      // Two copies share a page; the second ends past row 50: a form feed.
      {"quota3_plain_two_copies.txt", DarfPaper::Plain, 0, {quota3(), quota3()}},
      {"quota3_continuous_two_copies.txt", DarfPaper::Continuous, 0, {quota3(), quota3()}},
      // The offset moves the page's first slip only (period on row 8).
      {"quota3_preprinted_offset3_two_copies.txt", DarfPaper::PrePrinted, 3, {quota3(), quota3()}},
      {"small_total_plain.txt", DarfPaper::Plain, 0, {small_total()}},
      {"small_total_continuous.txt", DarfPaper::Continuous, 0, {small_total()}},
      // Blank interest and total, the SELIC note; the third slip on a new page.
      {"future_quotas_plain.txt",
       DarfPaper::Plain,
       0,
       {future_quota(2, day(31, 5, 2013)), future_quota(3, day(28, 6, 2013)), future_quota(4, day(31, 7, 2013))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    DarfPrintState state;
    state.offset = c.offset;
    const std::string expected = golden(c.golden);
    const std::string actual = print(c.slips, c.paper, state).bytes;
    const auto want = rows_of(expected), got = rows_of(actual);
    // `i` ends at the first differing row, or at the shorter row count when one printout is a
    // prefix of the other.
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    EXPECT_EQ(actual, expected) << "first difference on row " << i;
  }
}

TEST(DarfSlip, WhereTheNextSlipStarts) {
  struct Case {
    const char* what;
    DarfPaper paper;
    bool laser;
    int offset, start_row;
    int next_row;
    bool ejected;
  };
  // Continuous paper advances 24 rows per slip even from row 48, reaching 72 with no form feed.
  // Plain paper ejects when a second slip starts at row 28.
  const Case cases[] = {
      {"plain: a blank line", DarfPaper::Plain, false, 0, 0, 28, false},
      {"plain, second on the page: ejected", DarfPaper::Plain, false, 0, 28, 0, true},
      {"pre-printed with the offset", DarfPaper::PrePrinted, false, 3, 0, 29, false},
      {"pre-printed, a large offset ends past 50", DarfPaper::PrePrinted, false, 30, 0, 0, true},
      {"pre-printed, second on the page: no offset", DarfPaper::PrePrinted, false, 30, 29, 0, true},
      {"continuous", DarfPaper::Continuous, false, 0, 0, 24, false},
      {"continuous on a laser", DarfPaper::Continuous, true, 0, 0, 26, false},
      {"continuous: never a page break", DarfPaper::Continuous, false, 0, 48, 72, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DarfPrintState state;
    state.laser = c.laser;
    state.offset = c.offset;
    const Printed p = print({quota3()}, c.paper, state, c.start_row);
    EXPECT_EQ(p.row, c.next_row);
    EXPECT_EQ(p.bytes.find('\f') != std::string::npos, c.ejected);
    if (c.ejected) {
      // When a slip ejects, the form feed is the last byte, so the next slip starts on a fresh
      // page at row 0.
      EXPECT_EQ(p.bytes.back(), '\f');
    }
  }
  // Second on the pre-printed page: the period on row 29 + 5, unshifted.
  DarfPrintState state;
  // The offset is 3, but starting at row 29 makes this the page's second slip. Row 5 of its output
  // is row 34, and the period sits at column 66 with no offset applied.
  state.offset = 3;
  const auto rows = rows_of(print({quota3()}, DarfPaper::PrePrinted, state, 29).bytes);
  ASSERT_GT(rows.size(), 5u);
  EXPECT_EQ(rows[5], kNormal + std::string(66, ' ') + "31/12/2012");
}

TEST(DarfSlip, ZeroPrincipalPrintsNothing) {
  DarfSlip s = quota3();
  s.principal = Decimal();
  for (DarfPaper paper : {DarfPaper::Plain, DarfPaper::Continuous, DarfPaper::PrePrinted}) {
    // Starting at row 7 shows that nothing is written and the row does not move, on every paper.
    const Printed p = print({s}, paper, DarfPrintState{}, 7);
    EXPECT_FALSE(p.written);
    EXPECT_EQ(p.row, 7);
  }
}

TEST(DarfSlip, NotesByPaper) {
  DarfSlip ten = small_total();
  ten.principal = ten.total = D("10.00");
  DarfSlip unknown_small = small_total();
  unknown_small.interest_known = false;  // a SELIC month lacking: the total is not known below 10
  struct Case {
    const char* what;
    DarfPaper paper;
    DarfSlip slip;
    bool not_payable, selic;
  };
  // Both not-payable texts are checked together. In this table the SELIC note is expected only for
  // unknown interest on plain paper.
  const Case cases[] = {
      {"9.99 on the pre-printed sheet: no note", DarfPaper::PrePrinted, small_total(), false, false},
      {"10.00 on plain paper", DarfPaper::Plain, ten, false, false},
      {"10.00 on the continuous form", DarfPaper::Continuous, ten, false, false},
      {"unknown interest on plain paper", DarfPaper::Plain, unknown_small, false, true},
      {"unknown interest on the continuous form", DarfPaper::Continuous, unknown_small, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = print({c.slip}, c.paper, DarfPrintState{}).bytes;
    EXPECT_EQ(bytes.find("NAO PAGAR") != std::string::npos, c.not_payable);
    EXPECT_EQ(bytes.find("DO MESMO CODIGO") != std::string::npos, c.not_payable);
    EXPECT_EQ(bytes.find("CORRECAO DA SELIC") != std::string::npos, c.selic);
  }
}

TEST(DarfSlip, NameAndLinesAreCutAt35) {
  DarfSlip s = quota3();
  // The name is longer than 35 characters. Its first 35, "MARIA APARECIDA DOS SANTOS FERREIRA",
  // must print, followed by '+' on plain paper and by nothing on the continuous form.
  s.name = "MARIA APARECIDA DOS SANTOS FERREIRA DE OLIVEIRA";
  s.lines[4] = "Pagto. da quota 3 de 3 do IRPF/2013 (segunda via)";
  const auto plain = rows_of(print({s}, DarfPaper::Plain, DarfPrintState{}).bytes);
  ASSERT_GT(plain.size(), 15u);
  EXPECT_EQ(plain[12].substr(0, 37), "|MARIA APARECIDA DOS SANTOS FERREIRA+");
  // The appended " (segunda via)" is dropped, leaving the 35-character line between the frame
  // bars.
  EXPECT_EQ(plain[15].substr(0, 37), "|Pagto. da quota 3 de 3 do IRPF/2013|");
  const auto form = rows_of(print({s}, DarfPaper::Continuous, DarfPrintState{}).bytes);
  ASSERT_GT(form.size(), 7u);
  EXPECT_EQ(form[7], " MARIA APARECIDA DOS SANTOS FERREIRA");
}

// Every write fails with NoSpace, while `finish` succeeds.
class FailingSink final : public PrintSink {
 public:
  Status write(std::string_view) override { return Status(StatusCode::NoSpace, "write", "RELATOR.TXT"); }
  Status finish() override { return {}; }
};

TEST(DarfSlip, FirstOutputFailureIsReturned) {
  PrintOutput out(std::make_unique<FailingSink>());
  EXPECT_EQ(print_darf(out, quota3(), DarfPaper::Plain, DarfPrintState{}).code(), StatusCode::NoSpace);
}

}  // namespace
}  // namespace kx
