// Two whole declarations against documents and index entries derived by hand
// from the layouts (tests/interchange/golden/), never saved from the writer:
// an ordinary complete declaration with a dependent, a medical payment, an
// asset and a debt; the final estate declaration of a contributor abroad.
#include <gtest/gtest.h>

#include <fstream>

#include "interchange/declaration_index.h"
#include "interchange/records.h"
#include "interchange/xml.h"
#include "platform/core/cp850.h"

namespace kx {
namespace {

using namespace kx::literals;

// Parses a decimal literal and dereferences the result without a check, so every literal passed
// here must be one that parses.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
// Takes day, month, year in the order the dates are written in this file and hands them to
// from_ymd as year, month, day.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }
// A fixed instant keeps the saved-at stamp, and so every written byte, the same on each run. The
// time of day is seconds since midnight: 16*3600 + 30*60 + 5 = 59405, which is 16:30:05.
const Instant kAt{day(29, 4, 2013), TimeOfDay{16 * 3600 + 30 * 60 + 5}};

// Reads one expected document whole from the golden directory under the configured tests root.
// Binary mode keeps the stored CR LF bytes as they are. A file that fails to open marks the test
// failed but still returns an empty string, so the comparison that follows fails too.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(KX_TESTS_DIR) + "/interchange/golden/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// The two inputs prepare_export takes: the session's named values and the record rows.
struct Declaration {
  Fields session;
  ExportRows rows;
};

// An ordinary declaration in the complete model.
Declaration ordinary() {
  Declaration d;
  // The summary figures agree with each other and with the rows below: 1974.72 + 2000.00 =
  // 3974.72, 96000.00 − 3974.72 = 92025.28, 16771.62 − 15000.00 = 1771.62, and with QTD_QUOTA 2,
  // 1771.62 / 2 = 885.81.
  d.session = Fields{
      {"CPF", "52998224725"}, {"NOMECONTR", "MARIA DA SILVA"}, {"RETIFICA", "N"}, {"NOVOEND", "N"},
      {"NRORECIBO", ""}, {"RECIBOANT", "123456789012"}, {"RECIBOATU", ""}, {"USAPADRAO", "N"},
      {"DECFINAL", "N"}, {"DECSAIDA", "N"}, {"UF", "SP"}, {"TIPOEND", "RUA"}, {"ENDERECO", "DAS FLORES"},
      {"NUMERO", "100"}, {"COMPLEM", "APTO 5"}, {"BAIRRO", "CENTRO"}, {"CEP", "01001000"},
      {"MUNICIPIO", "SAO PAULO"}, {"CODMUNI", "7107"}, {"NASCIMENTO", day(10, 7, 1970)},
      {"TITULO", "123456789012"}, {"DDDTEL", "11"}, {"TELEFO", "30001000"}, {"E_INVALIDO", "N"},
      {"CODAT", "11"}, {"CDPRO", "212"}, {"CONJUNTA", "N"}, {"CPFCONJU", ""}, {"I9_4", "N"},
      {"DEBITAUT", "N"}, {"BANCO", ""}, {"AGENCIA", ""}, {"CONTACO", ""}, {"QTD_QUOTA", 2},
      // The summary lines, set directly.
      {"I13_01", D("96000.00")}, {"I13_08", D("96000.00")}, {"I13_09", D("0.00")},
      {"I13_12", D("1974.72")}, {"I13_14", D("2000.00")}, {"I13_19", D("3974.72")},
      {"I13_20", D("92025.28")}, {"I13_21", D("16771.62")}, {"I13_23", D("16771.62")},
      {"I13_26", D("16771.62")}, {"I13_27", D("15000.00")}, {"I13_35", D("15000.00")},
      {"I13_36", D("1771.62")}, {"I13_37", D("885.81")}, {"I13_38", D("0.00")}, {"DESPADRAO", D("14542.60")},
      {"SALDO", D("10000.00")}, {"IMPPGRE", D("1771.62")}};
  // The 96000.00 received and the 15000.00 withheld repeat I13_01 and I13_27 of the session.
  d.rows.incomes = {{{"CPF", "52998224725"}, {"I1_1", "J"}, {"I1_2", "ACME LTDA"}, {"I1_3", "11.222.333/0001-81"},
                     {"I1_4", D("96000.00")}, {"I1_5", D("15000.00")}, {"I1_6", D("0.00")}, {"I1_7", D("0.00")},
                     {"I1_11", "S"}}};
  d.rows.persons = {{{"CPF", "52998224725"}, {"NOMEDEPEN", "JOAO DA SILVA"}, {"CODIDEPEN", 21},
                     {"DATADEPEN", day(1, 2, 2005)}, {"CPFDEPEN", "11144477735"}, {"NRODEPEN", 1}}};
  // The 2000.00 paid is the I13_14 figure above. The payee identifier has the session CPF's
  // digits, punctuated.
  d.rows.payments = {{{"CPF", "52998224725"}, {"I6_1", "DR MEDICO"}, {"I6_2", "529.982.247-25"}, {"I6_3", 10},
                      {"I6_4", D("2000.00")}, {"I6_5", D("0.00")}, {"I6_6", 0}}};
  d.rows.assets = {{{"CPF", "52998224725"}, {"I7_0", 10}, {"I7_1", 1}, {"I7_2", "APARTAMENTO EM SAO PAULO"},
                    {"I7_3", D("100000.00")}, {"I7_4", D("100000.00")}, {"I7_5", 11}, {"I7_6", 0}, {"I7_7", ""},
                    {"I7_8", ""}}};
  d.rows.debts = {{{"CPF", "52998224725"}, {"I8_0", 10}, {"I8_1", 1}, {"I8_2", "EMPRESTIMO BANCARIO"},
                   {"I8_3", D("5000.00")}, {"I8_4", D("3000.00")}, {"I8_5", 11}}};
  return d;
}

// The final estate declaration of a contributor living abroad.
Declaration final_estate_abroad() {
  Declaration d;
  // DECFINAL is "S" and UF is "EX", with CODPAIS, CODEMB, ANOOBITO, the spouse and the inventory
  // fields filled in. With QTD_QUOTA 1, I13_37 equals the whole balance: 1210.98 − 1000.00 =
  // 210.98.
  d.session = Fields{
      {"CPF", "11144477735"}, {"NOMECONTR", "JOSE ESPOLIO"}, {"RETIFICA", "N"}, {"NOVOEND", "N"},
      {"NRORECIBO", ""}, {"RECIBOANT", ""}, {"RECIBOATU", ""}, {"USAPADRAO", "N"}, {"DECFINAL", "S"},
      {"DECSAIDA", "N"}, {"UF", "EX"}, {"TIPOEND", "RUA"}, {"ENDERECO", "MAIN STREET"}, {"NUMERO", "10"},
      {"COMPLEM", ""}, {"BAIRRO", "DOWNTOWN"}, {"CEP", "10001"}, {"MUNICIPIO", "Brasilia"}, {"CODMUNI", "9701"},
      {"CODPAIS", "249"}, {"CODEMB", "012"}, {"NASCIMENTO", day(5, 3, 1940)}, {"ANOOBITO", 2012},
      {"CPFCONJU", "52998224725"}, {"I13_1C", D("1000.00")}, {"DECJUDI", "S"}, {"CPFINVENT", "52998224725"},
      {"NOMINVENT", "MARIA INVENTARIANTE"}, {"ENDINVENT", "RUA A 1"}, {"NROPROCES", "0001234-56.2012"},
      {"VARACIVIL", "2"}, {"COMARCA", "SAO PAULO"}, {"UFPROCES", "SP"}, {"DATAPARTI", day(10, 12, 2012)},
      {"DATADECIS", day(20, 12, 2012)}, {"MORTE2", "N"}, {"QTD_QUOTA", 1},
      {"I13_01", D("30000.00")}, {"I13_08", D("30000.00")}, {"I13_20", D("30000.00")}, {"I13_21", D("1210.98")},
      {"I13_23", D("1210.98")}, {"I13_26", D("1210.98")}, {"I13_27", D("1000.00")}, {"I13_35", D("1000.00")},
      {"I13_36", D("210.98")}, {"I13_37", D("210.98")}, {"DESPADRAO", D("6000.00")}};
  // The payer's name holds an ampersand, so the comparison also covers how attribute text is
  // escaped.
  d.rows.incomes = {{{"CPF", "11144477735"}, {"I1_1", "J"}, {"I1_2", "EMPRESA & FILHOS"},
                     {"I1_3", "11.222.333/0001-81"}, {"I1_4", D("30000.00")}, {"I1_5", D("1000.00")},
                     {"I1_6", D("0.00")}, {"I1_7", D("0.00")}, {"I1_11", "S"}}};
  return d;
}

// Writes the whole declaration and its index entry for one case, then compares both with their
// golden files.
void check(const Declaration& d, const std::string& name) {
  const Export ex = prepare_export(d.session, d.rows, kAt);
  MemorySink sink;
  XmlWriter w(sink);
  write_declaration(w, ex);
  // ASSERT returns from check at once, so a failed write skips both comparisons.
  ASSERT_TRUE(w.status().ok());
  const std::string want = golden(name + ".xml");
  const std::string got = sink.bytes();
  // The first difference, for the reader of a failure.
  std::size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  // The message shows a 160-byte window of each side, starting up to 60 bytes before the first
  // differing byte, so the break can be seen without dumping both documents.
  EXPECT_EQ(got, want) << name << ": first difference at byte " << at << "\n  written: "
                       << got.substr(at > 60 ? at - 60 : 0, 160) << "\n  expected: " << want.substr(at > 60 ? at - 60 : 0, 160);
  // The index is built fresh, from nullopt, holding the one item made from the export's values and
  // stamp.
  EXPECT_EQ(update_index(std::nullopt, index_item(ex.values(), ex.stamp), ex.stamp), golden(name + ".index.xml"));
}

TEST(Golden, AnOrdinaryDeclaration) { check(ordinary(), "ordinary"); }
TEST(Golden, AFinalEstateAbroad) { check(final_estate_abroad(), "final_estate_abroad"); }

}  // namespace
}  // namespace kx
