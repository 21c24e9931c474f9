// The contributor register against printouts derived by hand from its
// layout: the summary listing of a folder byte for byte (golden file), the
// label lines, the complete entry, the list headers, the filters and the
// page break with its count.
#include "print/register.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/printing/print_output.h"
#include "support/golden.h"

namespace kx {
namespace {

using namespace kx::literals;

// Pitch bytes handed to settings(). The expectations look for these same bytes in the output, so
// both must change together.
const std::string kNormal = "\x12", kCondensed = "\x0f";
// The register separator is 80 dashes when nao_dos is set, the default in settings(), and 79
// otherwise, as the complete-entry test shows.
const std::string kSep80(80, '-'), kSep79(79, '-');

// The parse result is dereferenced unchecked, so every literal passed here must be a valid
// decimal.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
// Arguments run day, month, year, while from_ymd takes year first: day(15, 4, 2013) is 15 April
// 2013. The result is dereferenced unchecked, so the date must exist.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }

// Golden files sit under print/golden/, and the summary test compares against one byte for byte.
std::string golden(const std::string& name) { return test::read_golden("print/golden/" + name); }

// Fields padded to their stored widths, as read from the contributor table.
RegisterEntry person(std::string_view cpf, std::string_view nome) {
  RegisterEntry e;
  e.cpf = cpf;
  // Padded to 53 like the stored field; the labels still print the name without the padding.
  e.nome = padr(nome, 53);
  e.tipoend = padr("RUA", 11);
  e.endereco = padr("DAS FLORES", 37);
  e.numero = padr("100", 6);
  e.complem = padr("AP 5", 21);
  e.bairro = padr("CENTRO", 20);
  // Eight digits, printed as 01001-000 on labels and in the complete entry.
  e.cep = "01001000";
  e.municipio = padr("SAO PAULO", 30);
  e.uf = "SP";
  // A leading blank before eight digits; the complete entry prints it as 3234-5678.
  e.telefo = " 32345678";
  // Born in July, so with today in April no birthday notice appears unless a test changes this
  // date.
  e.nascimento = day(10, 7, 1980);
  return e;
}

// today is 15 April 2013, which makes April the current month for the complete entry's birthday
// notice. folder supplies the PASTA text in the list header.
RegisterSettings settings(RegisterForm form, bool several) {
  RegisterSettings s;
  s.form = form;
  s.nao_dos = true;
  s.several = several;
  s.folder = "C:\\KX\\DADOS";
  s.normal = kNormal;
  s.condensed_pitch = kCondensed;
  s.today = day(15, 4, 2013);
  return s;
}

std::string print_all(const RegisterSettings& s, const std::vector<RegisterEntry>& entries, bool whole_listing) {
  auto sink = std::make_unique<MemoryPrintSink>();
  // The reference is taken before ownership moves into PrintOutput. It stays valid while out
  // lives, and data() is read before out is destroyed at return.
  const MemoryPrintSink& bytes = *sink;
  PrintOutput out(std::move(sink));
  RegisterPrinter printer(out, s);
  // Every print and the finish must succeed, and printed() must count each entry, whatever form is
  // under test.
  for (const RegisterEntry& e : entries) EXPECT_TRUE(printer.print(e).ok());
  // whole_listing decides the closing: when false the count is left out, as the page-break test
  // checks.
  EXPECT_TRUE(printer.finish(whole_listing).ok());
  EXPECT_EQ(printer.printed(), static_cast<int>(entries.size()));
  return bytes.data();
}

// Splits at CR LF and always adds the piece after the last one, so "a\r\nb" gives {"a", "b"} and
// "a\r\n" gives {"a", ""}. A form feed stays inside its line.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(bytes.substr(from, at - from));
  out.push_back(bytes.substr(from));
  return out;
}

std::size_t count(const std::string& bytes, std::string_view what) {
  std::size_t n = 0;
  // The search resumes at the end of each match, so only non-overlapping occurrences are counted.
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + what.size())) ++n;
  return n;
}

TEST(Register, SummaryListingOfAFolderMatchesGolden) {
  RegisterEntry ana = person("11144477735", "ANA MARIA SOUZA");
  ana.estatus = 1;
  ana.status_text = padr("EM ANDAMENTO", 13);
  // The _cp literal gives the accented name in CP850, the bytes the golden file holds.
  RegisterEntry joao = person("52998224725", "JOÃO DA SILVA"_cp);
  joao.telefo = "987654321";
  joao.estatus = 12;
  joao.status_text = padr("TRANSMITIDA", 13);
  RegisterEntry maria = person("71428793860", "MARIA APARECIDA DOS SANTOS FERREIRA LIMA");
  // Nine blanks: a phone with no digits at all.
  maria.telefo = std::string(9, ' ');

  const std::string bytes = print_all(settings(RegisterForm::Summary, true), {ana, joao, maria}, true);
  EXPECT_EQ(bytes, golden("register_summary.txt"));
}

TEST(Register, LabelComplementMovesWhenTheStreetLineWouldPassColumn53) {
  struct Case {
    const char* what;
    const char* complem;
    const char* bairro;
    std::vector<std::string> lines;  // after the name, from column margin + 1
  };
  // "RUA PROFESSOR DOUTOR ANTONIO CARLOS DE,1234 " is 44 characters.
  const std::string street = "RUA PROFESSOR DOUTOR ANTONIO CARLOS DE,1234";
  // The street line is 43 characters. " APTO 1201" adds 10 for 53, which fits; " SALA 12345" would
  // make 54 and "BLOCO B APTO 12" even more, so those complements start the district line instead.
  const Case cases[] = {
      {"complement too long", "BLOCO B APTO 12", "JARDIM PAULISTA",
       {street, "BLOCO B APTO 12 JARDIM PAULISTA", "SAO PAULO - SP", "01401-000"}},
      {"53 columns fit", "APTO 1201", "JARDIM PAULISTA",
       {street + " APTO 1201", "JARDIM PAULISTA", "SAO PAULO - SP", "01401-000"}},
      {"54 columns do not", "SALA 12345", "JARDIM PAULISTA",
       {street, "SALA 12345 JARDIM PAULISTA", "SAO PAULO - SP", "01401-000"}},
      {"no district", "APTO 1201", "", {street + " APTO 1201", "SAO PAULO - SP", "01401-000"}},
  };
  RegisterSettings s = settings(RegisterForm::Labels, false);
  // Margin 2 puts each line at column 3, three blanks, by the margin + 1 rule in the Case comment.
  s.margin = 2;
  // top 1 means one CR LF before the name row.
  s.top = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterEntry e = person("11144477735", "ANA MARIA SOUZA");
    e.endereco = padr("PROFESSOR DOUTOR ANTONIO CARLOS DE", 37);
    e.numero = padr("1234", 6);
    e.complem = padr(c.complem, 21);
    // An empty district drops its line entirely, as the last case expects, instead of leaving a
    // blank line.
    e.bairro = padr(c.bairro, 20);
    e.cep = "01401000";
    // Row 1 (the top line), condensed pitch, then every line at column 3;
    // normal pitch again at the end.
    std::string want = "\r\n" + kCondensed + "   ANA MARIA SOUZA";
    for (const std::string& line : c.lines) want += "\r\n   " + line;
    want += kNormal;
    // A single label with whole_listing false: no form feed, and the only byte after the lines is
    // the normal pitch.
    EXPECT_EQ(print_all(s, {e}, false), want);
  }
}

TEST(Register, LabelsStartANewSheetWhenTheNextWouldNotFit) {
  RegisterSettings s = settings(RegisterForm::Labels, true);
  s.margin = 2;
  s.top = 2;
  // Each label takes 25 rows, so the labels would start on rows 2, 27 and 52.
  s.label_lines = 25;
  // Not condensed, so the pitch byte sent before the first label is kNormal.
  s.condensed = false;
  const std::string bytes = print_all(
      s, {person("11144477735", "PRIMEIRO"), person("52998224725", "SEGUNDO"), person("71428793860", "TERCEIRO")},
      true);
  // Labels at rows 2 and 27; one at 52 would pass row 60, so the third goes
  // to row 2 of the next sheet.  Normal pitch at the start, nothing after.
  const std::string start = "\r\n\r\n" + kNormal + "   PRIMEIRO";
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  // Exactly one form feed: none is sent after the last sheet.
  ASSERT_EQ(count(bytes, "\f"), 1u);
  const std::size_t ff = bytes.find('\f');
  // The second label puts its name on 27, street with complement on 28, district on 29, city on 30
  // and postcode on 31, so 31 line ends come before the feed.
  EXPECT_EQ(count(bytes.substr(0, ff), "\r\n"), 31u);  // the second label's postcode on row 31
  const std::string third = "\f\r\n\r\n   TERCEIRO";
  EXPECT_EQ(bytes.substr(ff, third.size()), third);
  // The output ends with the margin blanks and the postcode; no pitch byte, line end or feed
  // follows the last label.
  EXPECT_EQ(bytes.substr(bytes.size() - 12), "   01001-000");
}

TEST(Register, CompleteEntryOfOneContributor) {
  RegisterEntry e = person("11144477735", "ANA MARIA SOUZA");
  e.estatus = 3;
  e.status_text = padr("CONFERIDA", 13);
  e.nascimento = day(10, 4, 1970);  // born in the current month
  e.imppgre = D("1771.62");
  e.qtd_quota = 2;
  e.valorec = D("350.00");
  e.senacesso = padr("ABC123", 15);
  // Built from an integer and printed whole as Codigo 123456789012.
  e.codacesso = Decimal(123456789012);
  RegisterSettings s = settings(RegisterForm::Complete, false);
  // nao_dos false gives the 79-dash separator at the end of the entry.
  s.nao_dos = false;
  // The CPF is printed as 111.444.777-35 with the status number and text. The notice line appears
  // because the birth month equals today's month, April.
  const std::vector<std::string> want = {
      " 111.444.777-35" + space(10) + " 3  CONFERIDA",
      " ANA MARIA SOUZA   3234-5678",
      " RUA DAS FLORES 100 AP 5",
      " CENTRO - 01001-000 SAO PAULO SP  10/04/1970",
      " Atencao! Aniversario nesse mes" + space(7) + "Imp. devido       1.771,62   2 Quotas",
      space(10) + "Valor Cobrado" + space(8) + "        350,00",
      space(10) + "Senha acesso ABC123" + space(11) + "Codigo 123456789012",
      kSep79,
  };
  EXPECT_EQ(lines_of(print_all(s, {e}, false)), want);
}

TEST(Register, CompleteEntryTaxLine) {
  struct Case {
    const char* what;
    const char* tax;
    int quotas;
    std::string line;
  };
  // Every tax line starts at column 38.
  const std::string at38 = space(38);
  const Case cases[] = {
      {"refund without sign", "-1234.56", 0, at38 + "Restituicao       1.234,56"},
      {"exempt", "0", 0, at38 + "Isento"},
      {"one quota", "500.00", 1, at38 + "Imp. devido         500,00   1 Quota"},
      {"two quotas", "3000.00", 2, at38 + "Imp. devido       3.000,00   2 Quotas"},
      // Every amount the field holds (N 12,2) shows whole, the quota count in its place.
      {"a real office's tax", "1400043.96", 8, at38 + "Imp. devido   1.400.043,96   8 Quotas"},
      {"largest tax", "999999999.99", 8, at38 + "Imp. devido 999.999.999,99   8 Quotas"},
      {"largest refund", "-99999999.99", 0, at38 + "Restituicao  99.999.999,99"},
  };
  RegisterSettings s = settings(RegisterForm::Complete, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterEntry e = person("11144477735", "ANA MARIA SOUZA");
    e.imppgre = D(c.tax);
    e.qtd_quota = c.quotas;
    const auto lines = lines_of(print_all(s, {e}, false));
    // Six lines: name and address take four, then the tax line and the separator.
    ASSERT_EQ(lines.size(), 6u);  // no fee, no access data
    EXPECT_EQ(lines[4], c.line);
    // settings() leaves nao_dos on, so the separator is 80 dashes here.
    EXPECT_EQ(lines[5], kSep80);
  }
}

TEST(Register, ListHeader) {
  struct Case {
    const char* what;
    RegisterForm form;
    Coverage coverage;
    int order, month_from, month_to, status_from, status_to, tax;
    std::string title, filters, third;
  };
  const std::string folder = " DE PESSOAS NA PASTA C:\\KX\\DADOS";
  // Status numbers sit right-aligned in two columns (" 2 ATE  5"). Tax filters 1 to 4 give
  // independent, exempt, refund and to pay. Order 4 adds a month line, while order 2 puts the
  // separator third.
  const Case cases[] = {
      {"one birth month", RegisterForm::Summary, Coverage::Folder, 4, 3, 3, 0, 0, 1,
       "RELACAO TOTAL/RESUMIDO" + folder, "INDEPENDENTE DO ESTATUS E INDEPENDENTE DO IMPOSTO",
       "NASCIDAS NO MES DE MARCO"},
      {"month range", RegisterForm::Complete, Coverage::Group, 4, 1, 6, 2, 5, 3,
       "RELACAO GRUPO CLIENTES VIP/COMPLETO" + folder,
       std::string("COM OS ESTATUS  2 ATE  5 E COM DEVOLUÇAO DO IMPOSTO"_cp),
       "NASCIDAS ENTRE OS MESES DE JANEIRO E JUNHO"},
      {"all months", RegisterForm::Complete, Coverage::AllFolders, 4, 0, 0, 10, 12, 4,
       "RELACAO TODAS PASTAS/COMPLETO" + folder, "COM OS ESTATUS 10 ATE 12 E COM IMPOSTO A PAGAR",
       "ORGANIZADO PELO MES DE NASCIMENTO"},
      {"by name, no month line", RegisterForm::Summary, Coverage::Marked, 2, 0, 0, 0, 0, 2,
       "RELACAO PARCIAL/RESUMIDO" + folder, "INDEPENDENTE DO ESTATUS E OS ISENTOS DO IMPOSTO", kSep80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterSettings s = settings(c.form, true);
    s.coverage = c.coverage;
    s.group = padr("CLIENTES VIP", 20);
    s.order = c.order;
    s.month_from = c.month_from;
    s.month_to = c.month_to;
    s.status_from = c.status_from;
    s.status_to = c.status_to;
    s.tax_filter = c.tax;
    const auto lines = lines_of(print_all(s, {person("11144477735", "ANA MARIA SOUZA")}, false));
    ASSERT_GE(lines.size(), 4u);
    // The header opens with the normal pitch byte, then the separator, on its first line.
    EXPECT_EQ(lines[0], kNormal + kSep80);
    EXPECT_EQ(lines[1], c.title);
    EXPECT_EQ(lines[2], c.filters);
    EXPECT_EQ(lines[3], c.third);
  }
}

TEST(Register, SummaryPageBreakWithTheCount) {
  std::vector<RegisterEntry> entries;
  // padl makes zero-padded 11-digit CPFs, 00000000001 up to 00000000051.
  for (int i = 1; i <= 51; ++i) entries.push_back(person(padl(std::to_string(i), 11, '0'), "PESSOA " + std::to_string(i)));
  RegisterSettings s = settings(RegisterForm::Summary, true);
  // Marked coverage gives the PARCIAL title checked after the feed.
  s.coverage = Coverage::Marked;
  const std::string bytes = print_all(s, entries, false);
  // Header on rows 0-5, lines on rows 6-55; on rows 56-58 the block with the
  // running count; the 51st line under a new header after the form feed.
  ASSERT_EQ(count(bytes, "\f"), 1u);
  const std::size_t ff = bytes.find('\f');
  // The count is right-aligned in five columns after the dots: 50 lines fit on the first page.
  const std::string closing = "\r\n" + kSep80 + "\r\n" + space(10) + "Total de contribuintes....     50\r\n" + kSep80;
  const std::string opening = "\f" + kNormal + kSep80 + "\r\nRELACAO PARCIAL/RESUMIDO";
  ASSERT_GE(ff, closing.size());
  EXPECT_EQ(bytes.substr(ff - closing.size(), closing.size()), closing);
  EXPECT_EQ(bytes.substr(ff, opening.size()), opening);
  // Rows 0 to 58 before the feed mean 58 line ends.
  EXPECT_EQ(count(bytes.substr(0, ff), "\r\n"), 58u);
  EXPECT_EQ(count(bytes, "PESSOA 51"), 1u);
  EXPECT_GT(bytes.find("PESSOA 51"), ff);
  // Not a whole listing: the end is normal pitch and a separator, no count.
  EXPECT_EQ(bytes.find("Total", ff), std::string::npos);
  // 83 bytes: a CR LF (2), the pitch byte (1) and 80 dashes.
  EXPECT_EQ(bytes.substr(bytes.size() - 83), "\r\n" + kNormal + kSep80);
}

TEST(Register, StatusTaxAndBirthMonthFilters) {
  struct Case {
    const char* what;
    int order, month_from, month_to, status_from, status_to, tax_filter;
    int estatus;
    const char* tax;
    int birth_month;  // 0: no birth date
    bool included;
  };
  // tax_filter 1 takes any tax, 2 only zero, 3 only below zero and 4 only above zero. A status
  // range of 0 to 0 filters nothing. Months count only with order 4: a month range rejects a
  // missing birth date, while 0 to 0 keeps it.
  const Case cases[] = {
      {"no filter", 1, 0, 0, 0, 0, 1, 7, "-3.00", 0, true},
      {"status inside", 1, 0, 0, 2, 5, 1, 5, "0", 7, true},
      {"status below", 1, 0, 0, 2, 5, 1, 1, "0", 7, false},
      {"status above", 1, 0, 0, 2, 5, 1, 6, "0", 7, false},
      {"exempt: zero", 1, 0, 0, 0, 0, 2, 1, "0.00", 7, true},
      {"exempt: refund", 1, 0, 0, 0, 0, 2, 1, "-10.00", 7, false},
      {"refund: below zero", 1, 0, 0, 0, 0, 3, 1, "-0.01", 7, true},
      {"refund: tax to pay", 1, 0, 0, 0, 0, 3, 1, "10.00", 7, false},
      {"tax to pay: above zero", 1, 0, 0, 0, 0, 4, 1, "0.01", 7, true},
      {"tax to pay: zero", 1, 0, 0, 0, 0, 4, 1, "0", 7, false},
      {"one month: that month", 4, 3, 3, 0, 0, 1, 1, "0", 3, true},
      {"one month: another", 4, 3, 3, 0, 0, 1, 1, "0", 4, false},
      {"month range: inside", 4, 3, 6, 0, 0, 1, 1, "0", 6, true},
      {"month range: after", 4, 3, 6, 0, 0, 1, 1, "0", 7, false},
      {"month range: no birth date", 4, 3, 6, 0, 0, 1, 1, "0", 0, false},
      {"all months: no birth date", 4, 0, 0, 0, 0, 1, 1, "0", 0, true},
      {"months only with order 4", 1, 3, 3, 0, 0, 1, 1, "0", 7, true},
      {"status and tax both", 4, 0, 0, 2, 5, 4, 3, "0", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterSettings s = settings(RegisterForm::Summary, true);
    s.order = c.order;
    s.month_from = c.month_from;
    s.month_to = c.month_to;
    s.status_from = c.status_from;
    s.status_to = c.status_to;
    s.tax_filter = c.tax_filter;
    RegisterEntry e = person("11144477735", "ANA");
    e.estatus = c.estatus;
    e.imppgre = D(c.tax);
    // A default-constructed Date means no birth date.
    e.nascimento = c.birth_month == 0 ? Date() : day(1, c.birth_month, 1980);
    EXPECT_EQ(register_includes(e, s), c.included);
  }
}

TEST(Register, SortOrders) {
  auto names = [](const std::vector<RegisterEntry>& v) {
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back(rtrim(e.nome));
    return out;
  };
  std::vector<RegisterEntry> v = {person("4", "CARLOS"), person("3", "beatriz"), person("2", "ANA"), person("1", "DAVI")};
  v[0].nascimento = day(1, 5, 1980);
  v[1].nascimento = day(1, 3, 1990);
  v[2].nascimento = day(9, 5, 1970);
  v[3].nascimento = Date();
  v[0].imppgre = D("10");
  v[1].imppgre = D("-5");

  // Sorts a copy, so each order starts from the same input order, which the tie cases depend on.
  auto by = [&](int order) {
    auto copy = v;
    sort_register(copy, order);
    return names(copy);
  };
  // Order 1 follows the CPF: 1, 2, 3, 4.
  EXPECT_EQ(by(1), (std::vector<std::string>{"DAVI", "ANA", "beatriz", "CARLOS"}));
  // The lower-case beatriz sorts among the capitals as BEATRIZ.
  EXPECT_EQ(by(2), (std::vector<std::string>{"ANA", "beatriz", "CARLOS", "DAVI"}));    // in capitals
  // DAVI, with no birth date, comes first. CARLOS and ANA, both born in May, keep input order
  // although ANA's full date is earlier, so only the month counts.
  EXPECT_EQ(by(4), (std::vector<std::string>{"DAVI", "beatriz", "CARLOS", "ANA"}));    // ties keep their order
  // Order 5 sorts by tax ascending: -5, 0, 0, 10, with the two zeros keeping input order.
  EXPECT_EQ(by(5), (std::vector<std::string>{"beatriz", "ANA", "DAVI", "CARLOS"}));
}

}  // namespace
}  // namespace kx
