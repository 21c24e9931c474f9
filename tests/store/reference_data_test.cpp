#include "store/reference_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "store/catalog_fields.h"
#include "store/embedded_data.h"

namespace kx {
namespace {

std::string field_text(int table, const RefRow& row, std::string_view field) {
  const Value& v = row[static_cast<std::size_t>(table_decl(table)->find(field))];
  return v.is_text() ? trim(v.text()) : v.number().to_string();
}

// Every delivered source decodes with the strict rules (title line with its
// year, header, widths, code page 850, code forms, unique keys): a source
// that breaks one would stop the program at its first start.
TEST(ReferenceSources, EveryDeliveredSourceDecodes) {
  std::set<int> delivered;
  for (const ShippedSource& src : shipped_sources()) {
    SCOPED_TRACE(std::string(src.file));
    delivered.insert(src.table);
    if (src.table == 45) continue;
    for (const EmbeddedFile& f : embedded_files())
      if (f.name == src.file) {
        EXPECT_TRUE(f.bytes.starts_with("# ")) << "first line";
        auto rows = decode_reference_csv(src.table, f.bytes, TitleLine::Required);
        ASSERT_TRUE(rows.ok()) << rows.status().message();
        EXPECT_EQ(rows->year, 2013);
        EXPECT_FALSE(rows->title.empty());
      }
    ASSERT_NE(shipped_rows(src.table), nullptr);
  }
  // Every reference table the program creates has its source; the imported
  // ones (TABEMBA, TABMUNI, ECACIDAD) have none.
  EXPECT_EQ(delivered, (std::set<int>{41, 45, 46, 47, 48, 49, 51, 54, 55, 58, 59, 60, 62, 65, 66, 69}));
  EXPECT_TRUE(shipped_rows(51)->rows.empty());  // the SELIC history comes by import
}

TEST(ReferenceSources, RowsTheProgramReliesOn) {
  auto has = [](int table, std::string_view key) {
    for (const RefRow& r : shipped_rows(table)->rows)
      if (row_key(table, r) == key) return true;
    return false;
  };
  EXPECT_TRUE(has(46, "99"));   // default asset code
  EXPECT_TRUE(has(48, "16"));   // default debt code
  EXPECT_TRUE(has(60, "105"));  // Brasil
  for (const char* nature : {"61", "62", "81"}) EXPECT_TRUE(has(59, nature)) << nature;
  for (const char* code : {"21", "22", "24", "25", "41"}) EXPECT_TRUE(has(47, code)) << code;
  for (const RefRow& r : shipped_rows(47)->rows) EXPECT_LT(r[0].number(), Decimal(98));
  for (const char* code : {"1", "2", "30", "31", "33", "34", "36", "38", "39", "50", "98"})
    EXPECT_TRUE(has(49, code)) << code;
  // The statuses the defaults name (sent, sent automatically) exist.
  for (const char* code : {"1", "4", "7", "9"}) EXPECT_TRUE(has(66, code)) << code;
  // Only banks that accept automatic debit carry OK "S".
  for (const RefRow& r : shipped_rows(55)->rows) {
    const std::string ok = field_text(55, r, "OK");
    EXPECT_TRUE(ok.empty() || ok == "S") << field_text(55, r, "NUMBAN");
  }
}

// The check messages: exactly the codes the pre-submission check writes,
// each with a severity and a page, short enough that the note written (the
// text plus what the check appends) fits the note's 60 characters.
TEST(ReferenceSources, CheckMessagesCoverTheCheckAndFitTheNote) {
  std::set<int> expected;
  for (int c = 1; c <= 90; ++c) expected.insert(c);
  for (int c : {5, 7, 13, 29, 33, 36, 37, 38, 39, 42, 43, 44}) expected.erase(c);
  ASSERT_EQ(expected.size(), 78u);
  std::map<int, std::size_t> suffix;  // the longest text the check appends
  for (int c : {12, 14, 26, 81, 82, 83, 84, 85, 86, 87, 88}) suffix[c] = std::string(" Dependente").size();
  for (int c : {27, 61, 62}) suffix[c] = std::string(" cod. 99").size();
  suffix[90] = 40;
  std::set<int> codes;
  for (const RefRow& r : shipped_rows(54)->rows) {
    const int code = static_cast<int>(r[0].number().to_int64());
    SCOPED_TRACE("code " + std::to_string(code));
    codes.insert(code);
    const int grau = static_cast<int>(r[2].number().to_int64()), page = static_cast<int>(r[3].number().to_int64());
    EXPECT_GE(grau, 1);
    EXPECT_LE(grau, 3);
    EXPECT_GE(page, 1);
    EXPECT_LE(page, 17);
    EXPECT_LE(trim(r[1].text()).size() + suffix[code], 60u);
  }
  EXPECT_EQ(codes, expected);
  // Income findings are corrected on page 1, where the jump picks the list.
  for (const RefRow& r : shipped_rows(54)->rows) {
    const int code = static_cast<int>(r[0].number().to_int64());
    const bool income = code == 12 || code == 14 || code == 26 || code == 45 || code == 74 || code == 75 ||
                        (code >= 81 && code <= 88) || code == 90;
    if (income) {
      EXPECT_EQ(r[3].number(), Decimal(1)) << code;
    }
  }
  EXPECT_EQ(missing_check_text(91), "Código 91 sem descrição"_cp);
}

TEST(ReferenceSources, EveryHelpNameHasAText) {
  std::ifstream in(std::string(KX_TESTS_DIR) + "/store/reference/help_names.txt");
  ASSERT_TRUE(in.good());
  std::set<std::string> have;
  for (const RefRow& r : shipped_rows(45)->rows) {
    have.insert(trim(r[0].text()));
    EXPECT_FALSE(trim(r[1].text()).empty()) << r[0].text();
  }
  std::string line;
  int names = 0;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line.starts_with('#')) continue;
    ++names;
    EXPECT_TRUE(have.contains(line)) << line;
  }
  EXPECT_GT(names, 100);
  for (const char* name : {"GERAL", "FUNCOES", "MGETVAR", "TELA01", "TELA17", "TELA22", "TELA23"})
    EXPECT_TRUE(have.contains(name)) << name;
}

// A bad line names its number and what is wrong; nothing is decoded.
TEST(ReferenceDecoding, ABadFileIsRefusedWithItsLineNumber) {
  struct Case {
    int table;
    std::string text;
    std::string expected;  // part of the message
  };
  const Case cases[] = {
      {64, "NOMEMUNI,UNIFED,NROMUNI\nSão Paulo,SP,7107\nRio,XX,6001\n", "line 3: UNIFED is not a state"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nSão Paulo,SP,710\n", "line 2: NROMUNI must have 4 digits"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nA,SP,7107\nB,RJ,7107\n", "line 3: repeated key (7107, already on line 2)"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nUm nome longo demais para os trinta,SP,7107\n", "line 2: NOMEMUNI is longer than 30"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\n\"Aspas,SP,7107\n", "line 2: unclosed quotes"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\n\"A\"B,SP,7107\n", "line 2: text after a closing quote"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nS\xe3o Paulo,SP,7107\n", "the file is not UTF-8 text"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nA,SP\n", "line 2: 2 fields where the header has 3"},
      {64, "NOMEMUNI,UF,NROMUNI\n", "line 1: unknown field in the header: \"UF\""},
      {64, "NOMEMUNI,UNIFED\n", "line 1: the header must name the field NROMUNI"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nA\xe2\x82\xac,SP,7107\n", "line 2: NOMEMUNI has a character outside code page 850"},
      {64, "NOMEMUNI,UNIFED,NROMUNI\nA,SP,7107\n\nB,SP,7108\n", "line 3: empty line"},
      {51, "# SELIC, 2013\nANOMES,TJM\n201213,0.55\n", "line 3: ANOMES has no valid month"},
      {51, "ANOMES,TJM\n201201,0.555\n", "line 2: TJM has more than 2 decimals"},
      {51, "ANOMES,TJM\n201201,abc\n", "line 2: TJM is not a number"},
      {47, "CODDEP,DESCRICAO\n98,Alimentando\n", "line 2: CODDEP 98 and above are the program's own"},
      {62, "CDCONTA,NMDESCRICA\n12A4,Conta\n", "line 2: CDCONTA must have 4 digits"},
  };
  for (const Case& c : cases) {
    auto r = decode_reference_csv(c.table, c.text, TitleLine::Optional);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.status().message().find(c.expected), std::string::npos)
        << c.text << " -> " << r.status().message();
  }
  // The delivered layout needs its title line with the year.
  EXPECT_FALSE(decode_reference_csv(66, "COD,DESCRICAO\n1,Nova\n", TitleLine::Required).ok());
}

TEST(ReferenceDecoding, QuotesLineEndsAndDerivedFields) {
  // CR LF, a byte-order mark, quoted commas and quotes, a last empty line.
  auto r = decode_reference_csv(
      75, "\xEF\xBB\xBFUF,CIDADE,CNPJ\r\nsp,\"Santo André, \"\"ABC\"\"\",01.234.567/0001-89\r\nRJ,,11.111.111/0001-11\r\n",
      TitleLine::Optional);
  ASSERT_FALSE(r.ok());  // "sp" is not a state as written
  r = decode_reference_csv(
      75, "\xEF\xBB\xBFUF,CIDADE,CNPJ\r\nSP,\"Santo André, \"\"ABC\"\"\",01.234.567/0001-89\r\nRJ,,11.111.111/0001-11\r\n",
      TitleLine::Optional);
  ASSERT_TRUE(r.ok()) << r.status().message();
  ASSERT_EQ(r->rows.size(), 2u);
  // NOME = UF + CIDADE in capitals: the key funds are sorted by.
  EXPECT_EQ(field_text(75, r->rows[0], "NOME"), "SPSANTO ANDRÉ, \"ABC\""_cp);
  EXPECT_EQ(field_text(75, r->rows[0], "CIDADE"), "Santo André, \"ABC\""_cp);
  EXPECT_EQ(field_text(75, r->rows[1], "NOME"), "RJ");  // the state's fund
  // What is encoded decodes to the same rows (the export is the import layout).
  const std::string csv = encode_reference_csv(75, *r);
  auto again = decode_reference_csv(75, csv, TitleLine::Optional);
  ASSERT_TRUE(again.ok()) << again.status().message() << "\n" << csv;
  EXPECT_EQ(again->rows, r->rows);
  // A SELIC month without a currency symbol gets the one typed by hand.
  auto selic = decode_reference_csv(51, "ANOMES,TJM\n201201,0.89\n", TitleLine::Optional);
  ASSERT_TRUE(selic.ok()) << selic.status().message();
  EXPECT_EQ(field_text(51, selic->rows[0], "SIMB_MOED"), "R$");
  EXPECT_EQ(field_text(51, selic->rows[0], "TJM"), "0.89");
}

TEST(ReferenceDecoding, HelpSourcesSplitIntoNamedTexts) {
  auto h = decode_help_source("[GERAL]\n\nLinha um\n\nLinha três  \n\n[TELA01]\nTexto\n");
  ASSERT_TRUE(h.ok());
  ASSERT_EQ(h->size(), 2u);
  EXPECT_EQ((*h)[0].name, "GERAL");
  EXPECT_EQ((*h)[0].text, "Linha um\r\n\r\nLinha três"_cp);
  EXPECT_EQ((*h)[1].text, "Texto");
  EXPECT_FALSE(decode_help_source("texto\n[A]\n").ok());
  EXPECT_FALSE(decode_help_source("[minusculo]\n").ok());
  EXPECT_FALSE(decode_help_source("[NOMELONGODEMAIS]\n").ok());
  EXPECT_FALSE(decode_help_source("[A]\nx\n[A]\ny\n").ok());
}

}  // namespace
}  // namespace kx
