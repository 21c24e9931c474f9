// The elements of the declaration document, byte for byte, from named values
// and rows built by hand.
#include "interchange/records.h"

#include <gtest/gtest.h>

#include <vector>

#include "interchange/declaration_index.h"
#include "platform/core/cp850.h"

namespace kx {
namespace {

using namespace kx::literals;

// As in the golden test, the literal must parse because the result is dereferenced without a
// check.
Decimal D(std::string_view s) { return *Decimal::parse(s); }
// Day, month, year order, reordered for from_ymd.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }
// 14*3600 + 5*60 + 9 = 50709 seconds, that is 14:05:09. The stamp strings expected in the index
// item, the resumo and the document header are all formatted from this instant.
const Instant kAt{day(28, 4, 2013), TimeOfDay{14 * 3600 + 5 * 60 + 9}};

// A resident contributor used by most tests. The expectations show how several values come out:
// the accented name becomes "Conceicao e Filhos" in the index item, MUNICIPIO becomes "Sao Paulo",
// the 23-character BAIRRO is cut to 19 characters ("Jardim Paulistano N"), and TIPOEND "rua" is
// written as "RUA". CODPAIS, CODEMB and ANOOBITO are set here but only appear once UF is "EX" or
// DECFINAL is "S".
Fields contributor() {
  return Fields{
      {"CPF", "11144477735"},  {"NOMECONTR", "Conceição & Filhos"_cp},
      {"RETIFICA", "N"},       {"NOVOEND", "S"},
      {"NRORECIBO", ""},       {"RECIBOANT", "1234567890"},
      {"USAPADRAO", "S"},      {"DECFINAL", "N"},
      {"DECSAIDA", "N"},       {"UF", "SP"},
      {"BAIRRO", "Jardim Paulistano Norte"}, {"CEP", "01452000"},
      {"MUNICIPIO", "São Paulo"_cp},          {"COMPLEM", "apto 5"},
      {"NASCIMENTO", day(5, 3, 1970)},        {"DDDTEL", "11"},
      {"E_INVALIDO", "N"},     {"ENDERECO", "Rua Tal"},
      {"CODMUNI", "7107"},     {"CODAT", "11"},
      {"NUMERO", "100"},       {"CDPRO", "212"},
      {"TELEFO", "30001000"},  {"TIPOEND", "rua"},
      {"TITULO", "123456789012"}, {"CODPAIS", "249"},
      {"CODEMB", "012"},       {"ANOOBITO", 2012},
      {"CPFCONJU", ""},
  };
}

// Four people, in NRODEPEN order 1, 2, 4, 3, with codes 3, 98, 97 and 100. The expectations below
// put codes 3 and 97 in the dependents list, 98 in the alimony recipients and 100 in the heirs,
// and count only code 3 as a dependent. Payments refer to people by NRODEPEN, so 1 is Filho and 2
// is Ex.
std::vector<Fields> persons() {
  return {
      {{"NOMEDEPEN", "Filho"}, {"CODIDEPEN", 3}, {"CPFDEPEN", "12345678909"}, {"NRODEPEN", 1},
       {"DATADEPEN", day(1, 2, 2005)}, {"SAIUJUNT", "S"}},
      {{"NOMEDEPEN", "Ex"}, {"CODIDEPEN", 98}, {"CPFDEPEN", "98765432100"}, {"NRODEPEN", 2}},
      {{"NOMEDEPEN", "Pai"}, {"CODIDEPEN", 97}, {"NRODEPEN", 4}},
      {{"NOMEDEPEN", "Herdeiro"}, {"CODIDEPEN", 100}, {"CPFHERDE", "55566677788"}, {"NRODEPEN", 3}},
  };
}

// Writes a single section of a prepared export to memory. EXPECT, not ASSERT, lets the bytes be
// returned even when the writer reports a failure, so a mismatch still shows what was produced.
std::string written(const Export& ex, Section s) {
  MemorySink sink;
  XmlWriter w(sink);
  write_section(w, ex, s);
  EXPECT_TRUE(w.ok());
  return sink.take();
}

// Each part found after the one before it.
void expect_in_order(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t from = 0;
  for (const std::string& part : parts) {
    const auto at = text.find(part, from);
    EXPECT_NE(at, std::string::npos) << "missing or out of order: " << part;
    // Stopping at the first missing part keeps one absence from being reported again for every
    // later part.
    if (at == std::string::npos) return;
    // The next search starts past the whole match, so two parts never match the same bytes.
    from = at + part.size();
  }
}

// Builds the all-zero month elements from month `from` (1-based) through December. The mes
// attribute is zero-based, so from = 4 yields abril with mes="3" through dezembro with mes="11".
// Attributes in the expected output are in alphabetical order, which puts mes between the two
// given attribute strings.
std::string zero_months(int from, std::string_view attrs_before_mes, std::string_view attrs_after_mes) {
  static const char* const kNames[] = {"janeiro", "fevereiro", "marco",    "abril",   "maio",     "junho",
                                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
  std::string out;
  for (int m = from; m <= 12; ++m)
    out += std::string("<") + kNames[m - 1] + " " + std::string(attrs_before_mes) + " mes=\"" + std::to_string(m - 1) +
           "\" " + std::string(attrs_after_mes) + "/>";
  return out;
}
// The zero attributes that sort before mes in a month of rendPFTitular or of a dependent's
// rendimentos.
const char* const kZeroBeforeMes =
    R"(carneLeao="0,00" darfPago="0,00" dependentes="0,00" exterior="0,00" livroCaixa="0,00")";
const char* const kZeroAfterMes = R"(pensao="0,00" pessoaFisica="0,00" previdencia="0,00")";

// ---- Identification -------------------------------------------------------------------------

TEST(Identification, IndexItem) {
  const Fields s = contributor();
  EXPECT_EQ(index_item(s, "28/04/2013 14:05:09"),
            R"(<item cpf="111.444.777-35" dataUltimoAcesso="28/04/2013 14:05:09" declaracaoRetificadora="0" )"
            R"(enderecoDiferente="1" exercicio="2013" nome="Conceicao e Filhos" numReciboDecRetif="" )"
            R"(numeroReciboDecAnterior="1234567890" resultadoDeclaracao="SSI" tipoDeclaracao="1" )"
            R"(tipoDeclaracaoAES="A" transmitida="0" versaoBeta="N"/>)");
}

TEST(Identification, ResultAndKind) {
  // Each case sets the balance to pay (I13_36), the refund (I13_38), DECFINAL and DECSAIDA, then
  // names the expected result and kind. The table shows that a refund wins over a balance to pay
  // (100 and 50 give "IAR"), and that a final estate wins over a departure (both "S" give "E").
  const struct {
    const char *to_pay, *refund, *final_estate, *departure, *result, *kind;
  } cases[] = {
      {"0", "0", "N", "N", "SSI", "A"},   {"100", "0", "N", "N", "IAP", "A"}, {"0", "50", "N", "N", "IAR", "A"},
      {"100", "50", "N", "N", "IAR", "A"}, {"0", "0", "S", "N", "SSI", "E"},  {"0", "0", "N", "S", "SSI", "S"},
      {"0", "0", "S", "S", "SSI", "E"},
  };
  for (const auto& c : cases) {
    Fields s = contributor();
    // set returns the Fields, so the four assignments chain. Each iteration starts from a fresh
    // contributor, so no case leaks into the next.
    s.set("I13_36", D(c.to_pay)).set("I13_38", D(c.refund)).set("DECFINAL", c.final_estate).set("DECSAIDA", c.departure);
    // The stamp text plays no part in the two attributes checked.
    const std::string item = index_item(s, "x");
    // Searching for the whole attribute, quotes included, keeps a one-letter kind such as "A" from
    // matching inside another value.
    EXPECT_NE(item.find(std::string("resultadoDeclaracao=\"") + c.result + "\""), std::string::npos) << item;
    EXPECT_NE(item.find(std::string("tipoDeclaracaoAES=\"") + c.kind + "\""), std::string::npos) << item;
  }
}

// ---- contribuinte, conjuge ------------------------------------------------------------------

TEST(Contribuinte, ResidentAndAbroad) {
  // No rows at all: contribuinte is built from the session alone.
  const ExportRows rows;
  const Fields resident = contributor();
  // For a resident, pais is "105" although CODPAIS is "249". codigoExterior, anoObito, cpfMeeiro
  // and every *Ext attribute stay empty, and exterior is "0".
  EXPECT_EQ(written(prepare_export(resident, rows, kAt), Section::Contribuinte),
            R"(<contribuinte anoObito="" bairro="Jardim Paulistano N" bairroExt="" cep="01452000" cepExt="" )"
            R"(cidade="Sao Paulo" codigoExterior="" complemento="apto 5" complementoExt="" cpfMeeiro="" )"
            R"(dataNascimento="05/03/1970" ddd="11" ddi="" deficiente="N" exterior="0" logradouro="Rua Tal" )"
            R"(logradouroExt="" municipio="7107" naturezaOcupacao="11" numero="100" numeroExt="" )"
            R"(ocupacaoPrincipal="212" pais="105" telefone="30001000" tipoLogradouro="RUA" )"
            R"(tituloEleitor="123456789012" uf="SP"/>)");

  Fields abroad = contributor();
  // UF "EX" makes exterior "1" and is itself written as uf "DF". pais takes CODPAIS,
  // codigoExterior takes CODEMB, and each address field is repeated in its *Ext twin. DDDTEL "1 "
  // leaves ddd empty and gives ddi "1". DECFINAL "S" adds anoObito and a punctuated cpfMeeiro from
  // CPFCONJU.
  abroad.set("UF", "EX").set("DDDTEL", "1 ").set("DECFINAL", "S").set("CPFCONJU", "22233344405");
  EXPECT_EQ(written(prepare_export(abroad, rows, kAt), Section::Contribuinte),
            R"(<contribuinte anoObito="2012" bairro="Jardim Paulistano N" bairroExt="Jardim Paulistano N" )"
            R"(cep="01452000" cepExt="01452000" cidade="Sao Paulo" codigoExterior="012" complemento="apto 5" )"
            R"(complementoExt="apto 5" cpfMeeiro="222.333.444-05" dataNascimento="05/03/1970" ddd="" ddi="1" )"
            R"(deficiente="N" exterior="1" logradouro="Rua Tal" logradouroExt="Rua Tal" municipio="7107" )"
            R"(naturezaOcupacao="11" numero="100" numeroExt="100" ocupacaoPrincipal="212" pais="249" )"
            R"(telefone="30001000" tipoLogradouro="RUA" tituloEleitor="123456789012" uf="DF"/>)");
}

TEST(Conjuge, SpouseNoSpouseFinalEstate) {
  const ExportRows rows;
  Fields s = contributor();
  // I9_4 "S" is written as decEntregou, and the five I13_nC values fill the spouse's figures. An
  // integer such as 1000 is written in money form as "1.000,00".
  s.set("I9_4", "S").set("I13_1C", 1000).set("I13_2C", 200).set("I13_3C", 30).set("I13_4C", 50).set("I13_5C", 4);
  const std::string figures =
      R"(impRetidoFonte="50,00" rendIsentoNaoTributaveis="200,00" rendPJExigibilidadeSuspensa="4,00" rendSujeitosTribExcl="30,00")";
  s.set("CPFCONJU", "22233344405");
  // With a spouse CPF, resultado is 1.184,00, which equals 1000 + 200 + 30 + 4 − 50 from the
  // values set above. cpfConjuge is written unpunctuated.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Conjuge),
            R"(<conjuge baseCalculoImposto="1.000,00" carneComImpComplementar="0,00" cpfConjuge="22233344405" )"
            R"(decEntregou="S" )" + figures + R"( resultado="1.184,00"/>)");
  // Without a spouse CPF the figures are still written, but resultado is 0,00.
  s.set("CPFCONJU", "");
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Conjuge),
            R"(<conjuge baseCalculoImposto="1.000,00" carneComImpComplementar="0,00" cpfConjuge="" )"
            R"(decEntregou="S" )" + figures + R"( resultado="0,00"/>)");
  // With DECFINAL "S" the whole spouse element is blanked even though the CPF is set again. Every
  // figure is zero, and cpfConjuge and decEntregou are empty.
  s.set("CPFCONJU", "22233344405").set("DECFINAL", "S");
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Conjuge),
            R"(<conjuge baseCalculoImposto="0,00" carneComImpComplementar="0,00" cpfConjuge="" decEntregou="" )"
            R"(impRetidoFonte="0,00" rendIsentoNaoTributaveis="0,00" rendPJExigibilidadeSuspensa="0,00" )"
            R"(rendSujeitosTribExcl="0,00" resultado="0,00"/>)");
}

// ---- Income from companies --------------------------------------------------------------------

ExportRows company_incomes() {
  // Six rows: two holder payers with equal income, one row with no payer, one with no figure, one
  // with only I1_19, and a dependent's "D" row carrying the dependent's CPF in I1_8 and I1_20.
  ExportRows rows;
  rows.incomes = {
      {{"I1_1", "J"}, {"I1_2", "Empresa A"}, {"I1_3", "11.111.111/0001-11"}, {"I1_4", 5000}, {"I1_5", 100},
       {"I1_6", 500}, {"I1_7", 400}},
      // As large as A, but later: A stays the largest source.
      {{"I1_1", "J"}, {"I1_2", "Empresa B"}, {"I1_3", "22.222.222/0001-22"}, {"I1_4", 5000}, {"I1_5", 50}},
      {{"I1_1", "J"}, {"I1_2", ""}, {"I1_3", ""}, {"I1_4", 10}},                // no payer: counted, not listed
      {{"I1_1", "J"}, {"I1_2", "Zero"}, {"I1_3", "3"}},                       // no figure: not listed
      {{"I1_1", "J"}, {"I1_2", "Empresa D"}, {"I1_3", "44.444.444/0001-44"}, {"I1_19", 300}},
      {{"I1_1", "D"}, {"I1_2", "Empresa C"}, {"I1_3", "33.333.333/0001-33"}, {"I1_4", 1000},
       {"I1_8", "99988877766"}, {"I1_20", 70}},
  };
  return rows;
}

TEST(RendPJ, ListsAndLargestSource) {
  const Fields s = contributor();
  const ExportRows rows = company_incomes();
  // One export feeds both sections and the value checks, so all of them see the same derived
  // values.
  const Export ex = prepare_export(s, rows, kAt);
  // totalRendRecebPessoaJuridica 11.010,00 is the holder's 5.000 + 5.000 + 10 (the payerless row)
  // plus the dependent's 1.000. The largest source is A, not B, because a tie keeps the earlier
  // row. Empresa D, which has no I1_4, appears only in the section below. The dependent's CPF is
  // punctuated.
  EXPECT_EQ(written(ex, Section::RendPJ),
            R"(<rendPJ totalRendRecebPessoaJuridica="11.010,00">)"
            R"(<colecaoRendPJTitular niMaiorFontePagadora="11.111.111/0001-11" tipoItens="serpro.ppgd.irpf.rendpj.RendPJTitular" )"
            R"(totaisContribuicaoPrevOficial="500,00" totaisDecimoTerceiro="400,00" totaisImpostoRetidoFonte="150,00" )"
            R"(totaisRendRecebidoPJ="10.010,00">)"
            R"(<item NIFontePagadora="11.111.111/0001-11" contribuicaoPrevOficial="500,00" decimoTerceiro="400,00" )"
            R"(impostoRetidoFonte="100,00" nomeFontePagadora="Empresa A" rendRecebidoPJ="5.000,00"/>)"
            R"(<item NIFontePagadora="22.222.222/0001-22" contribuicaoPrevOficial="0,00" decimoTerceiro="0,00" )"
            R"(impostoRetidoFonte="50,00" nomeFontePagadora="Empresa B" rendRecebidoPJ="5.000,00"/>)"
            R"(</colecaoRendPJTitular>)"
            R"(<colecaoRendPJDependente niMaiorFontePagadora="33.333.333/0001-33" tipoItens="serpro.ppgd.irpf.rendpj.RendPJDependente" )"
            R"(totaisContribuicaoPrevOficial="0,00" totaisDecimoTerceiro="0,00" totaisImpostoRetidoFonte="0,00" )"
            R"(totaisRendRecebidoPJ="1.000,00">)"
            R"(<item NIFontePagadora="33.333.333/0001-33" contribuicaoPrevOficial="0,00" cpfDependente="999.888.777-66" )"
            R"(decimoTerceiro="0,00" impostoRetidoFonte="0,00" nomeFontePagadora="Empresa C" rendRecebidoPJ="1.000,00"/>)"
            R"(</colecaoRendPJDependente></rendPJ>)");

  // The holder list holds D's I1_19 of 300 as rendExigSuspensa. The dependent list holds C's I1_20
  // of 70 as depositoJudicial, so the deposit totals are 0,00 for the holder and 70,00 for
  // dependents.
  EXPECT_EQ(written(ex, Section::RendPJComExigibilidade),
            R"(<rendPJComExigibilidade><colecaoRendPJComExigibilidadeTitular )"
            R"(tipoItens="serpro.ppgd.irpf.rendpjexigibilidade.RendPJComExigibilidadeTitular" )"
            R"(totaisDepositoJudicial="0,00" totaisRendPJExigSuspensa="300,00">)"
            R"(<item NIFontePagadora="44.444.444/0001-44" depositoJudicial="0,00" nomeFontePagadora="Empresa D" )"
            R"(rendExigSuspensa="300,00"/></colecaoRendPJComExigibilidadeTitular>)"
            R"(<colecaoRendPJComExigibilidadeDependente )"
            R"(tipoItens="serpro.ppgd.irpf.rendpjexigibilidade.RendPJComExigibilidadeDependente" )"
            R"(totaisDepositoJudicial="70,00" totaisRendPJExigSuspensa="0,00">)"
            R"(<item NIFontePagadora="33.333.333/0001-33" cpfDependente="999.888.777-66" depositoJudicial="70,00" )"
            R"(nomeFontePagadora="Empresa C" rendExigSuspensa="0,00"/></colecaoRendPJComExigibilidadeDependente>)"
            R"(</rendPJComExigibilidade>)");
  // The judicial deposits left for the summary are the dependents'; the session is not written.
  EXPECT_EQ(ex.values().number("I1_20"), Decimal(70));
  // 400 equals totaisDecimoTerceiro above, which is the I1_7 of Empresa A.
  EXPECT_EQ(ex.values().number("I4_01"), Decimal(400));
  EXPECT_FALSE(s.has("I1_20"));
}

TEST(RendPJ, WithoutIncome) {
  const Fields s = contributor();
  const ExportRows rows;
  // With no rows, both collections are still written with open and close tags and zero totals, and
  // niMaiorFontePagadora is empty.
  const std::string totals =
      R"(totaisContribuicaoPrevOficial="0,00" totaisDecimoTerceiro="0,00" totaisImpostoRetidoFonte="0,00" totaisRendRecebidoPJ="0,00">)";
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::RendPJ),
            R"(<rendPJ totalRendRecebPessoaJuridica="0,00">)"
            R"(<colecaoRendPJTitular niMaiorFontePagadora="" tipoItens="serpro.ppgd.irpf.rendpj.RendPJTitular" )" +
                totals + R"(</colecaoRendPJTitular>)"
                R"(<colecaoRendPJDependente niMaiorFontePagadora="" tipoItens="serpro.ppgd.irpf.rendpj.RendPJDependente" )" +
                totals + R"(</colecaoRendPJDependente></rendPJ>)");
}

// ---- Income from individuals, month by month --------------------------------------------------

ExportRows monthly_incomes() {
  // One dependent, a "P" income with I1_401, a code-30 payment with I6_401, and two monthly rows.
  // The expected months read the I2_ names as column then month: I2_101 lands in January and
  // I2_203 in March.
  ExportRows rows;
  rows.persons = {persons()[0]};  // one dependent
  rows.incomes = {{{"I1_1", "P"}, {"I1_11", "S"}, {"I1_401", 50}}};
  rows.payments = {{{"I6_1", "Pensao"}, {"I6_3", 30}, {"I6_4", 200}, {"I6_401", 200}}};
  rows.monthly = {
      {{"CPFDEPEN", ""}, {"I2_101", 1000}, {"I2_501", 100}, {"I2_601", 150}, {"I2_203", 500}},
      {{"CPFDEPEN", "12345678909"}, {"I2_101", 300}, {"I2_401", 30}, {"I2_501", 20}, {"I2_601", 25}},
  };
  return rows;
}

TEST(RendPF, Holder) {
  Fields s = contributor();
  // January's previdencia 50 and pensao 200 come from I1_401 and I6_401. pessoaFisica, exterior
  // and carneLeao come from columns 1, 2 and 6 of the monthly row, and darfPago follows carneLeao.
  // Two months at 164,56 give totalDependentes 329,12, and zero months resume from April.
  const ExportRows rows = monthly_incomes();
  // A month without income from individuals or abroad (February) has no dependent deduction.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::RendPFTitular),
            R"(<rendPFTitular totalDarfPago="150,00" totalDependentes="329,12" totalExterior="500,00" )"
            R"(totalLivroCaixa="0,00" totalPensao="200,00" totalPessoaFisica="1.000,00" totalPrevidencia="50,00">)"
            R"(<janeiro carneLeao="150,00" darfPago="150,00" dependentes="164,56" exterior="0,00" livroCaixa="0,00" )"
            R"(mes="0" pensao="200,00" pessoaFisica="1.000,00" previdencia="50,00"/>)"
                R"(<fevereiro carneLeao="0,00" darfPago="0,00" dependentes="0,00" exterior="0,00" livroCaixa="0,00" )"
                R"(mes="1" pensao="0,00" pessoaFisica="0,00" previdencia="0,00"/>)"
                R"(<marco carneLeao="0,00" darfPago="0,00" dependentes="164,56" exterior="500,00" livroCaixa="0,00" )"
                R"(mes="2" pensao="0,00" pessoaFisica="0,00" previdencia="0,00"/>)" +
                zero_months(4, kZeroBeforeMes, kZeroAfterMes) + "</rendPFTitular>");

  s.set("SO_REC", true);  // only what was received: the DARF paid is I2_5
  // Only darfPago changes, to the 100 of I2_501. carneLeao stays at 150.
  expect_in_order(written(prepare_export(s, rows, kAt), Section::RendPFTitular),
                  {R"(<rendPFTitular totalDarfPago="100,00")", R"(<janeiro carneLeao="150,00" darfPago="100,00")"});
}

TEST(RendPF, Dependents) {
  const Fields s = contributor();
  const std::string seven_zeros =
      R"(totalDarfPago="0,00" totalDependentes="0,00" totalExterior="0,00" totalLivroCaixa="0,00" totalPensao="0,00" totalPessoaFisica="0,00" totalPrevidencia="0,00")";
  const std::string start = R"(<rendPFDependente tipoItens="serpro.ppgd.irpf.rendpf.ItemRendPFDependente" )";

  const ExportRows nobody;
  // With nobody at all the element is self-closing and carries seven zero totals.
  EXPECT_EQ(written(prepare_export(s, nobody, kAt), Section::RendPFDependente), start + seven_zeros + "/>");

  ExportRows without_income;
  without_income.persons = persons();
  // People but no monthly income: the same zero totals, now with an open and a close tag and no
  // item.
  EXPECT_EQ(written(prepare_export(s, without_income, kAt), Section::RendPFDependente),
            start + seven_zeros + "></rendPFDependente>");

  const ExportRows rows = monthly_incomes();
  // darfPago 25 follows the dependent's I2_601, not I2_501's 20, because SO_REC is unset here.
  // dependentes is 0,00 inside the dependent's own months.
  const std::string totals =
      R"(totalDarfPago="25,00" totalDependentes="0,00" totalExterior="0,00" totalLivroCaixa="0,00" totalPensao="0,00" )"
      R"(totalPessoaFisica="300,00" totalPrevidencia="30,00">)";
  // The item is keyed by the punctuated CPF and repeats the totals on its rendimentos element.
  // Months from February on are zero.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::RendPFDependente),
            start + totals + R"(<item cpf="123.456.789-09" fooValoresPreenchidos="0,00"><rendimentos )" + totals +
                R"(<janeiro carneLeao="25,00" darfPago="25,00" dependentes="0,00" exterior="0,00" livroCaixa="0,00" )"
                R"(mes="0" pensao="0,00" pessoaFisica="300,00" previdencia="30,00"/>)" +
                zero_months(2, kZeroBeforeMes, kZeroAfterMes) + "</rendimentos></item></rendPFDependente>");
}

// ---- Accumulated income ---------------------------------------------------------------------

TEST(RendAcm, TaxationOptionsAndAlimony) {
  const Fields s = contributor();
  ExportRows rows;
  rows.persons = persons();
  // Both rows are "A". TIPOCR "N" is written as opcaoTributacao "E" and goes to the *Exclusiva
  // totals, while the other row is written "A" and goes to *Ajuste. I1_22 holds Ex's CPF, so the
  // first row's alimony sub-list names Ex with the I1_12 amount.
  rows.incomes = {
      {{"I1_1", "A"}, {"I1_11", "S"}, {"TIPOCR", "N"}, {"I1_2", "Fonte"}, {"I1_3", "11.111.111/0001-11"},
       {"I1_4", 1000}, {"I1_5", 100}, {"I1_6", 50}, {"I1_12", 200}, {"I1_20", 80}, {"I1_21", D("12.5")},
       {"DT_LC", day(15, 6, 2012)}, {"I1_22", "98765432100"}},
      {{"I1_1", "A"}, {"I1_11", "S"}, {"TIPOCR", ""}, {"I1_4", 500}},  // not "N": annual adjustment
  };
  const std::string zeros =
      R"(totaisContribuicaoPrevOficial="0,00" totaisContribuicaoPrevOficialAjuste="0,00" )"
      R"(totaisContribuicaoPrevOficialExclusiva="0,00" totaisImpostoDevidoRRA="0,00" totaisImpostoRetidoFonte="0,00" )"
      R"(totaisImpostoRetidoFonteAjuste="0,00" totaisImpostoRetidoFonteExclusiva="0,00" totaisPensaoAlimenticia="0,00" )"
      R"(totaisPensaoAlimenticiaAjuste="0,00" totaisPensaoAlimenticiaExclusiva="0,00" totaisRendRecebidos="0,00" )"
      R"(totaisRendRecebidosAjuste="0,00" totaisRendRecebidosExclusiva="0,00")";
  // rendRecebidos 1.500 = 1.000 + 500, and I1_20 becomes impostoDevidoRRA. I1_21 of 12.5 is
  // written as numMeses "12,5", not in two fixed decimals, and as "0" when unset. An unset DT_LC
  // gives "/  /". No row is a dependent's, so the dependent collection holds only zero totals.
  EXPECT_EQ(
      written(prepare_export(s, rows, kAt), Section::RendAcm),
      R"(<rendAcm totalRendRecebAcumuladamente="0,00">)"
      R"(<colecaoRendAcmTitular tipoItens="serpro.ppgd.irpf.rendacm.RendAcmTitular" )"
      R"(totaisContribuicaoPrevOficial="50,00" totaisContribuicaoPrevOficialAjuste="0,00" )"
      R"(totaisContribuicaoPrevOficialExclusiva="50,00" totaisImpostoDevidoRRA="80,00" totaisImpostoRetidoFonte="100,00" )"
      R"(totaisImpostoRetidoFonteAjuste="0,00" totaisImpostoRetidoFonteExclusiva="100,00" )"
      R"(totaisPensaoAlimenticia="200,00" totaisPensaoAlimenticiaAjuste="0,00" totaisPensaoAlimenticiaExclusiva="200,00" )"
      R"(totaisRendRecebidos="1.500,00" totaisRendRecebidosAjuste="500,00" totaisRendRecebidosExclusiva="1.000,00">)"
      R"(<item contribuicaoPrevOficial="50,00" dataRecebimento="15/06/2012" impostoDevidoRRA="80,00" )"
      R"(impostoRetidoFonte="100,00" niFontePagadora="11.111.111/0001-11" nomeFontePagadora="Fonte" numMeses="12,5" )"
      R"(opcaoTributacao="E" pensaoAlimenticia="200,00" rendRecebidos="1.000,00">)"
      R"(<pensaoAlimenticiaQuadroAuxiliar tipoItens="serpro.ppgd.irpf.rendpf.ItemQuadroPensaoAlimenticia" totais="200,00">)"
      R"(<item alimentando="Ex" valor="200,00"/></pensaoAlimenticiaQuadroAuxiliar></item>)"
      R"(<item contribuicaoPrevOficial="0,00" dataRecebimento="/  /" impostoDevidoRRA="0,00" impostoRetidoFonte="0,00" )"
      R"(niFontePagadora="" nomeFontePagadora="" numMeses="0" opcaoTributacao="A" pensaoAlimenticia="0,00" )"
      R"(rendRecebidos="500,00">)"
      R"(<pensaoAlimenticiaQuadroAuxiliar tipoItens="serpro.ppgd.irpf.rendpf.ItemQuadroPensaoAlimenticia" totais="0,00">)"
      R"(</pensaoAlimenticiaQuadroAuxiliar></item></colecaoRendAcmTitular>)"
      R"(<colecaoRendAcmDependente tipoItens="serpro.ppgd.irpf.rendacm.RendAcmDependente" )" +
          zeros + R"(></colecaoRendAcmDependente></rendAcm>)");
}

// ---- Exempt income and its detail lists -------------------------------------------------------

TEST(RendIsentos, DetailLists) {
  Fields s = contributor();
  // The expected totais equal these session values: 1.000 for the retirement list, 20 for pension
  // and 40 for dependents. totalInformado 10,00 equals 1 + 2 + 3 + 4, the four I3_04 values set on
  // the next line.
  s.set("I3_05", 0).set("I3_06", 1000).set("I3_07", 20).set("I3_25", 40);
  s.set("I3_04GCPV", 1).set("I3_04UNIC", 2).set("I3_04REDU", 3).set("I3_04EXTR", 4);
  ExportRows rows;
  // I1_17 and I1_18 give the retirement and pension items. The "J" row is typed Titular with the
  // contributor's CPF, and the "D" row is typed Dependente with I1_8. The dependent row's I1_9
  // becomes the dependents' item, named after its payer. Empresa A's I1_15 shows in none of the
  // lists checked.
  rows.incomes = {
      {{"I1_1", "J"}, {"I1_2", "Empresa A"}, {"I1_3", "11.111.111/0001-11"}, {"I1_17", 1000}, {"I1_15", 50}},
      {{"I1_1", "D"}, {"I1_2", "Empresa C"}, {"I1_3", "33.333.333/0001-33"}, {"I1_8", "99988877766"},
       {"I1_18", 20}, {"I1_9", 40}},
  };
  // POUPANCA feeds the savings list and OUTNT the other list, each item named by DESCRICAO.
  rows.savings = {{{"DESCRICAO", "Conta A"}, {"OUTNT", 10}}, {{"DESCRICAO", "Conta B"}, {"POUPANCA", 5}}};
  const std::string detailed = R"(tipoItens="serpro.ppgd.irpf.ItemQuadroTransporteDetalhado")";
  const std::string auxiliary = R"(tipoItens="serpro.ppgd.irpf.ItemQuadroAuxiliar")";
  // Only the listed fragments are checked, in order, so attributes between them may vary.
  const std::string out = written(prepare_export(s, rows, kAt), Section::RendIsentos);
  expect_in_order(
      out, {
               R"(<rendIsentos bensPequenoValorInformado="1,00" )",
               R"( descOutros="" )",
               R"( outrosBensImoveisMETransportado="0,00" )",
               R"( total="0,00" totalInformado="10,00" totalTransportado="0,00" )",
               R"( voluntariosCopa="0,00">)",
               // A list whose total is zero has no items, whatever its records hold.
               "<lucroRecebidoQuadroAuxiliar " + detailed + R"( totais="0,00"></lucroRecebidoQuadroAuxiliar>)",
               "<parcIsentaAposentadoriaQuadroAuxiliar " + detailed +
                   R"( totais="1.000,00"><item cnpjEmpresa="11.111.111/0001-11" cpfBeneficiario="111.444.777-35" )"
                   R"(nomeFonte="Empresa A" tipo="Titular" valor="1.000,00"/> </parcIsentaAposentadoriaQuadroAuxiliar>)",
               "<pensaoQuadroAuxiliar " + detailed +
                   R"( totais="20,00"><item cpfBeneficiario="999.888.777-66" niEmpresa="33.333.333/0001-33" )"
                   R"(nomeFonte="Empresa C" tipo="Dependente" valor="20,00"/></pensaoQuadroAuxiliar>)",
               "<poupancaQuadroAuxiliar " + auxiliary +
                   R"( totais="5,00"><item especificacao="Conta B" valor="5,00"/></poupancaQuadroAuxiliar>)",
               "<outrosQuadroAuxiliar " + auxiliary +
                   R"( totais="10,00"><item especificacao="Conta A" valor="10,00"/></outrosQuadroAuxiliar>)",
               "<rendDependentesQuadroAuxiliar " + auxiliary +
                   R"( totais="40,00"><item especificacao="Empresa C" valor="40,00"/></rendDependentesQuadroAuxiliar>)"
                   R"(</rendIsentos>)",
           });
}

// ---- Dependents, alimony recipients, heirs ----------------------------------------------------

TEST(Persons, ThreeLists) {
  const Fields s = contributor();
  ExportRows rows;
  rows.persons = persons();
  const Export ex = prepare_export(s, rows, kAt);
  // Pai, with code 97, is not counted here but still appears in the Dependentes list below.
  EXPECT_EQ(ex.dependents, 1);      // codes below 97
  EXPECT_EQ(ex.persons.size(), 3u);  // all but the heir
  // Filho's SAIUJUNT "S" gives indSaidaPaisMesmaData "1". Pai, with no date or CPF, gets "/  /"
  // and empty attributes. Items follow code order, not NRODEPEN order.
  EXPECT_EQ(written(ex, Section::Dependentes),
            R"(<dependentes tipoItens="serpro.ppgd.irpf.dependentes.Dependente">)"
            R"(<item codigo="3" cpfDependente="123.456.789-09" dataNascimento="01/02/2005" indSaidaPaisMesmaData="1" nome="Filho"/>)"
            R"(<item codigo="97" cpfDependente="" dataNascimento="/  /" indSaidaPaisMesmaData="" nome="Pai"/>)"
            R"(</dependentes>)");
  // Alimony recipients get a punctuated CPF and residente "1".
  EXPECT_EQ(written(ex, Section::Alimentandos),
            R"(<alimentandos tipoItens="serpro.ppgd.irpf.alimentandos.Alimentando">)"
            R"(<item cpf="987.654.321-00" dtNascimento="/  /" nome="Ex" residente="1"/></alimentandos>)");
  // The heir's identifier, taken from CPFHERDE, is written unpunctuated.
  EXPECT_EQ(written(ex, Section::Herdeiros),
            R"(<herdeiros tipoItens="serpro.ppgd.irpf.herdeiros.Herdeiro">)"
            R"(<item niHerdeiro="55566677788" nome="Herdeiro"/> </herdeiros>)");
}

// ---- Payments and donations ---------------------------------------------------------------------

TEST(Payments, CodesKindsAndIndexes) {
  const Fields s = contributor();
  ExportRows rows;
  rows.persons = persons();
  rows.payments = {
      {{"I6_1", "Clinica S.A."}, {"I6_2", "11.111.111/0001-11"}, {"I6_3", 9}, {"I6_4", 1000}, {"I6_5", 100}, {"I6_6", 1}},
      {{"I6_1", ""}, {"I6_3", 10}, {"I6_4", 999}},  // no payee: neither counted nor written
      {{"I6_1", "Fundo"}, {"I6_3", 0}, {"I6_4", 1}},  // reported, counted, not written
      {{"I6_1", "Pensao"}, {"I6_3", 30}, {"I6_4", 500}, {"I6_6", 2}},
      {{"I6_1", "Escola"}, {"I6_3", 91}, {"I6_4", 250}},
      {{"I6_1", "Domestica"}, {"I6_2", "123.45678.90-1"}, {"I6_3", 50}, {"I6_4", 1200}, {"I6_5", 200},
       {"I6_7", "111.444.777-35"}},
      {{"I6_1", "Partido"}, {"I6_3", 98}, {"I6_4", 300}},
      {{"I6_1", "Doacao"}, {"I6_3", 45}, {"I6_4", 80}},
      {{"I6_1", "Medico"}, {"I6_3", 97}, {"I6_4", 70}, {"I6_6", 7}},  // a person nobody has: "D", no name
      {{"I6_1", "X"}, {"I6_3", 90}, {"I6_4", 1}},
      {{"I6_1", "Hospital"}, {"I6_3", 10}, {"I6_4", 60}, {"I6_6", 2}},
      {{"I6_1", ""}, {"I6_2", "12.345/0001"}, {"I6_3", 49}, {"I6_4", 10}},
      {{"I6_1", "Fundo X"}, {"I6_3", 80}, {"I6_4", 5}},
  };
  // In the expected pagamentos, totalDespesasMedicas 960,00 matches Clinica's 1.000 less its 100
  // non-deductible part plus Hospital's 60. totalPensao 500 is the code-30 row alone.
  const Export ex = prepare_export(s, rows, kAt);
  // Of all the rows, only the code-0 one raises a notice.
  ASSERT_EQ(ex.notices.size(), 1u);
  EXPECT_EQ(ex.notices[0], "ATENÇÃO! Código em branco (0) nos Pagamentos Efetuados!"_cp);
  // Builds one pagamentos item with its attributes in the order the writer emits them.
  auto item = [](const char* code, const char* alimony_cpf, const char* dependent_cpf, const char* person, int index,
                 const char* ni, const char* nit, const char* name, const char* part, const char* kind,
                 const char* paid) {
    return std::string(R"(<item codigo=")") + code + R"(" cpfAlimentando=")" + alimony_cpf + R"(" cpfDependente=")" +
           dependent_cpf + R"(" dependenteOuAlimentando=")" + person + R"(" indice=")" + std::to_string(index) +
           R"(" niBeneficiario=")" + ni + R"(" nitEmpregadoDomestico=")" + nit + R"(" nomeBeneficiario=")" + name +
           R"(" parcelaNaoDedutivel=")" + part + R"(" tipo=")" + kind + R"(" valorPago=")" + paid + R"("/>)";
  };
  // Six rows become items, indexed 1 to 6 in row order. Codes 9, 91 and 97 are written as "09",
  // "60" and "99". I6_6 picks a person by NRODEPEN: 1 is Filho (type "D", punctuated
  // cpfDependente) and 2 is Ex (type "A"). For code 10 only, cpfAlimentando is filled. NIs lose
  // their punctuation and periods in names become spaces. For code 50, the NI comes from I6_7 and
  // the NIT from I6_2.
  EXPECT_EQ(written(ex, Section::Pagamentos),
            R"(<pagamentos tipoItens="serpro.ppgd.irpf.pagamentos.Pagamento" totalContribEmpregadoDomestico="1.200,00" )"
            R"(totalContribuicaoFAPI="0,00" totalDeducoesInstrucao="0,00" totalDespesasMedicas="960,00" )"
            R"(totalPensao="500,00" totalPensaoCartoral="0,00" ultimoIndiceGerado="8">)" +
                item("09", "", "123.456.789-09", "Filho", 1, "11111111000111", "", "Clinica S A", "100,00", "D", "1.000,00") +
                item("30", "", "", "Ex", 2, "", "", "Pensao", "0,00", "A", "500,00") +
                item("60", "", "", "", 3, "", "", "Escola", "0,00", "T", "250,00") +
                item("50", "", "", "", 4, "11144477735", "12345678901", "Domestica", "200,00", "T", "1.200,00") +
                item("99", "", "", "", 5, "", "", "Medico", "0,00", "D", "70,00") +
                item("10", "987.654.321-00", "", "Ex", 6, "", "", "Hospital", "0,00", "A", "60,00") + "</pagamentos>");
  // Codes 45, 49 and 80 go to donations with an empty indice, code 49 written as "99". Only code
  // 45's 80,00 reaches totalDeducaoIncentivo. A row with no name but an I6_2 is listed, its NI
  // kept as typed.
  EXPECT_EQ(written(ex, Section::Doacoes),
            R"(<doacoes tipoItens="serpro.ppgd.irpf.doacoes.Doacao" totalDeducaoIncentivo="80,00" ultimoIndiceGerado="1">)"
            R"(<item codigo="45" indice="" niBeneficiario="" nomeBeneficiario="Doacao" parcelaNaoDedutivel="0,00" valorPago="80,00"/>)"
            R"(<item codigo="99" indice="" niBeneficiario="12.345/0001" nomeBeneficiario="" parcelaNaoDedutivel="0,00" valorPago="10,00"/>)"
            R"(<item codigo="80" indice="" niBeneficiario="" nomeBeneficiario="Fundo X" parcelaNaoDedutivel="0,00" valorPago="5,00"/>)"
            R"(</doacoes>)");
  // Code 98 becomes the electoral donation, and its total reaches resumo as well.
  EXPECT_EQ(written(ex, Section::DoacoesEleitorais),
            R"(<doacoesEleitorais tipoItens="serpro.ppgd.irpf.eleicoes.DoacaoEleitoral" totalDoacoes="300,00">)"
            R"(<item cnpj="" nome="Partido" valor="300,00"/></doacoesEleitorais>)");
  expect_in_order(written(ex, Section::Resumo), {R"( totalDoacoesCampanhasEleitorais="300,00" )"});
}

TEST(Payments, ChildAndAdolescentFunds) {
  const Fields s = contributor();
  ExportRows rows;
  // Every row uses code 39, and the name decides the fund. "Nacional" gives "N"; both "Estadual"
  // names give "E"; "Campinas - SP" and the empty name give "M". The text after " - " becomes uf,
  // and the text before it becomes nomeMunicipio for a municipal fund.
  rows.payments = {
      {{"I6_1", "Nacional"}, {"I6_3", 39}, {"I6_4", 100}, {"I6_5", 10}},
      {{"I6_1", "Estadual - SP"}, {"I6_3", 39}, {"I6_4", 50}},
      {{"I6_1", "Campinas - SP"}, {"I6_2", "12.345.678/0001-90"}, {"I6_3", 39}, {"I6_4", 30}},
      {{"I6_1", "Estadual"}, {"I6_3", 39}, {"I6_4", 20}},  // the state would be past the end
      {{"I6_1", ""}, {"I6_3", 39}, {"I6_4", 7}},           // written, though not in the totals
  };
  // State items without I6_2 carry the same identifier as the national one, so the expected
  // attribute text is shared.
  const std::string national = R"(cnpjFundo="05.478.625/0002-68" municipio="05.478.625/0002-68")";
  // totalDeducaoIncentivoBruto 200 = 100 + 50 + 30 + 20, and totalDeducaoIncentivoLiquido 190 =
  // 200 − 10, the national row's I6_5.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::EstatutoCriancaAdolescente),
            R"(<colecaoEstatutoCriancaAdolescente tipoItens="serpro.ppgd.irpf.eca.EstatutoCriancaAdolescente" )"
            R"(totalDeducaoIncentivoBruto="200,00" totalDeducaoIncentivoLiquido="190,00">)"
            "<item " + national + R"( nomeMunicipio="" tipoFundo="N" uf="" valor="100,00"/>)"
            "<item " + national + R"( nomeMunicipio="" tipoFundo="E" uf="SP" valor="50,00"/>)"
            R"(<item cnpjFundo="12.345.678/0001-90" municipio="12.345.678/0001-90" nomeMunicipio="Campinas" tipoFundo="M" uf="SP" valor="30,00"/>)"
            "<item " + national + R"( nomeMunicipio="" tipoFundo="E" uf="" valor="20,00"/>)"
            R"(<item cnpjFundo="" municipio="" nomeMunicipio="" tipoFundo="M" uf="" valor="7,00"/>)"
            R"(</colecaoEstatutoCriancaAdolescente>)");
}

// ---- Estate, departure, summary --------------------------------------------------------------

TEST(Espolio, OrdinaryEstateDeparture) {
  const ExportRows rows;
  Fields s = contributor();
  // With no estate fields set, every attribute is empty, dates included.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Espolio),
            R"(<espolio comarca="" cpfConjugeCompanheiro="" cpfInventariante="" dtDecisaoJud="" dtTransito="" )"
            R"(endInventariante="" idVaraCivil="" morteAmbosConjugesInventarioConjunto="" nomeConjugeCompanheiro="" )"
            R"(nomeInventariante="" numProcessoJudicial="" tipoJudicial="" uf="">)"
            R"(<escrituracaoPublica cnpjCartorio="" dataLavratura="" folhas="" livro="" municipio="" nome="" uf=""/>)"
            R"(</espolio>)");

  s.set("CPFINVENT", "11122233396").set("COMARCA", "Sao Paulo").set("DATAPARTI", day(10, 3, 2012));
  s.set("ENDINVENT", "Rua X").set("VARACIVIL", "2").set("MORTE2", "S").set("INVCONJ", "N");
  s.set("NOMINVENT", "Inventariante").set("NROPROCES", "0001/2012 <a>").set("DECJUDI", "S");
  s.set("UFPROCES", "SP").set("FOLHCARTO", 0).set("LIVRCARTO", 12).set("DATASAIDA", day(31, 8, 2012));
  // DATAPARTI becomes dtDecisaoJud. The unset DATADECIS and lavratura dates are now written as "
  // /  /    ", not as empty strings. MORTE2 "S" with INVCONJ "N" gives "0", and DECJUDI "S" gives
  // tipoJudicial "1". The "<a>" in NROPROCES is escaped, and FOLHCARTO 0 is still written "0".
  // DATASAIDA does not appear here.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Espolio),
            R"(<espolio comarca="Sao Paulo" cpfConjugeCompanheiro="" cpfInventariante="11122233396" )"
            R"(dtDecisaoJud="10/03/2012" dtTransito="  /  /    " endInventariante="Rua X" idVaraCivil="2" )"
            R"(morteAmbosConjugesInventarioConjunto="0" nomeConjugeCompanheiro="" nomeInventariante="Inventariante" )"
            R"(numProcessoJudicial="0001/2012 &lt;a&gt;" tipoJudicial="1" uf="SP">)"
            R"(<escrituracaoPublica cnpjCartorio="" dataLavratura="  /  /    " folhas="0" livro="12" municipio="" )"
            R"(nome="" uf="SP"/></espolio>)");

  s.set("DECSAIDA", "S");  // a departure: the procurator's data go to saida only
  // espolio returns to its empty form, checked through its first attribute.
  expect_in_order(written(prepare_export(s, rows, kAt), Section::Espolio), {R"(<espolio comarca="" )"});
  // CPFINVENT, NOMINVENT and ENDINVENT fill the procurator's attributes, and DATASAIDA becomes
  // dtCondicaoNaoResidente. dtCondicaoResidente is unset.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Saida),
            R"(<saida cpfProcurador="11122233396" dtCondicaoNaoResidente="31/08/2012" dtCondicaoResidente="  /  /    " )"
            R"(endProcurador="Rua X" nomeProcurador="Inventariante"/>)");
}

TEST(Resumo, BankDataAndQuotas) {
  // Agency splitting: a six-character AGENCIA gives its last character as dvAgencia and drops
  // leading zeros from the rest ("012345" gives 1234 and 5, "123456" gives 12345 and 6). Four or
  // five characters give no check digit ("01234" gives 1234). DEBITAUT "S" is written
  // "autorizado". indicadorPrimeiraQuota is "1" only with debit, three quotas and the earlier
  // date; the later date or zero quotas give "0".
  const struct {
    const char *agency, *debit;
    int quotas;
    Date today;
    const char *agencia, *banco, *conta, *debito, *dv_agencia, *dv_conta, *first;
  } cases[] = {
      {"012345", "N", 0, day(28, 4, 2013), "1234", "001", "1 234 567", "N", "5", "89", "0"},
      {"012345", "", 3, day(28, 4, 2013), "", "", "", "N", "", "", "0"},  // quotas without debit: no bank
      {"012345", "S", 3, day(31, 3, 2013), "1234", "001", "1 234 567", "autorizado", "5", "89", "1"},
      {"012345", "S", 3, day(1, 4, 2013), "1234", "001", "1 234 567", "autorizado", "5", "89", "0"},
      {"012345", "S", 0, day(31, 3, 2013), "1234", "001", "1 234 567", "autorizado", "5", "89", "0"},
      {"1234", "N", 0, day(28, 4, 2013), "1234", "001", "1 234 567", "N", "", "89", "0"},
      {"01234", "N", 0, day(28, 4, 2013), "1234", "001", "1 234 567", "N", "", "89", "0"},
      {"123456", "N", 0, day(28, 4, 2013), "12345", "001", "1 234 567", "N", "6", "89", "0"},
  };
  for (const auto& c : cases) {
    Fields s = contributor();
    // CONTACO is split into contaCredito "1 234 567", with its periods turned into spaces, and
    // dvContaCredito "89".
    s.set("AGENCIA", c.agency).set("BANCO", "001").set("CONTACO", "1.234.567    89").set("DEBITAUT", c.debit);
    s.set("QTD_QUOTA", c.quotas);
    const ExportRows rows;
    // Each case writes with its own date and a default time of day.
    const std::string out = written(prepare_export(s, rows, Instant{c.today, {}}), Section::Resumo);
    expect_in_order(out, {
                             std::string(R"(<calculoImposto agencia=")") + c.agencia + R"(" banco=")" + c.banco + "\"",
                             std::string(R"( contaCredito=")") + c.conta + R"(" debitoAutomatico=")" + c.debito + "\"",
                             std::string(R"( dvAgencia=")") + c.dv_agencia + R"(" dvContaCredito=")" + c.dv_conta + "\"",
                             std::string(R"( indicadorPrimeiraQuota=")") + c.first + "\"",
                         });
  }
}

TEST(Resumo, SimplifiedDiscountAndOrder) {
  Fields s = contributor();
  // The expected comparativo takes baseCalcCompleta from I13_20, both taxable totals from I13_08
  // and saldoPagarCompleta from I13_36. I13_31's 500 appears as both the simplified refund and the
  // simplified balance.
  s.set("I13_08", 100000).set("I13_20", 80000).set("I13_31", 500).set("I13_36", 1200);
  const ExportRows rows;
  const Export ex = prepare_export(s, rows, kAt);
  // baseCalcSimplificada 85.457,40 is 100.000,00 less the descontoSimplificado of 14.542,60 that
  // resumo shows.
  EXPECT_EQ(written(ex, Section::Comparativo),
            R"(<comparativo baseCalcCompleta="80.000,00" baseCalcSimplificada="85.457,40" impRestituirCompleta="0,00" )"
            R"(impRestituirSimplificada="500,00" saldoPagarCompleta="1.200,00" saldoPagarSimplificada="500,00" )"
            R"(totalRendTribCompleta="100.000,00" totalRendTribSimplificada="100.000,00"/>)");
  const std::string out = written(ex, Section::Resumo);
  // resumo opens with outrasInformacoes, then calculoImposto holding identificadorDec, then
  // rendimentosTributaveisDeducoes. With I13_36 set, the result is "IAP".
  expect_in_order(out, {
                           R"(<resumo><outrasInformacoes bensDireitosExercicioAnterior="0,00" )",
                           R"(/><calculoImposto agencia=)",
                           R"( descontoSimplificado="14.542,60" )",
                           R"( saldoImpostoPagar="0,00" )",
                           R"(><identificadorDec cpf="111.444.777-35" dataUltimoAcesso="28/04/2013 14:05:09" )",
                           R"( resultadoDeclaracao="IAP" )",
                           R"(versaoBeta="N"/></calculoImposto><rendimentosTributaveisDeducoes dependentes="0,00" )",
                           R"( totalRendimentos="100.000,00"/> <identificadorDeclaracao cpf="111.444.777-35" )",
                           R"(versaoBeta="N"/></resumo>)",
                       });
  // Nothing follows identificadorDeclaracao.
  EXPECT_TRUE(out.ends_with(R"(versaoBeta="N"/></resumo>)"));
}

// ---- Assets and debts -------------------------------------------------------------------------

TEST(Holdings, GroupCodes) {
  // The case names call a line with a nonzero first value "numbered" and one flagged true
  // "valued". A group starts at a numbered line, or right after a group that ended on a valued
  // line. It runs until the next numbered line, the end, or a valued line, which it includes. The
  // group takes its first code. If that is zero and the group did not end on a valued line, it
  // takes its last line's code; otherwise it takes the default.
  const struct {
    const char* what;
    std::vector<GroupLine> lines;
    int default_code;
    std::vector<int> codes;
  } cases[] = {
      {"valued, without code", {{1, true, 0}}, 99, {99}},
      {"valued", {{1, true, 12}}, 99, {12}},
      {"group up to a numbered line", {{1, false, 11}, {0, false, 0}, {0, false, 0}, {2, true, 5}}, 99, {11, 11, 11, 5}},
      {"first code zero: the last line's", {{1, false, 0}, {0, false, 0}, {0, false, 14}, {2, true, 5}}, 99, {14, 14, 14, 5}},
      {"no code at all, up to the end", {{1, false, 0}, {0, false, 0}}, 99, {99, 99}},
      {"ends on a valued line", {{1, false, 7}, {0, true, 0}, {0, false, 3}}, 99, {7, 7, 3}},
      {"ends on a valued line, no first code", {{1, false, 0}, {0, true, 21}}, 99, {99, 99}},
      {"debts", {{1, true, 0}, {2, false, 0}}, 16, {16, 16}},
      {"nothing", {}, 99, {}},
  };
  // The case name is printed on failure.
  for (const auto& c : cases) EXPECT_EQ(group_codes(c.lines, c.default_code), c.codes) << c.what;
}

TEST(Holdings, AssetsAndDebts) {
  Fields s = contributor();
  // The expected totals equal these session values: 100.000 both years for assets, 5.000 and 0 for
  // debts.
  s.set("I13_39", 100000).set("I13_40", 100000).set("I13_41", 5000).set("I13_42", 0);
  ExportRows rows;
  // I7_6 7 links the apartment to the heirs_shares rows whose REFEREN is 7. I7_7 "N" keeps pais at
  // "105", and REGISTRO "S" gives registrado "1".
  rows.assets = {
      {{"I7_1", 1}, {"I7_2", "Apartamento"}, {"I7_3", 100000}, {"I7_4", 100000}, {"I7_5", 11}, {"I7_6", 7},
       {"I7_7", "N"}, {"REGISTRO", "S"}},
      {{"I7_1", 2}, {"I7_2", ""}, {"I7_3", 5}},  // no description: not written, but numbered
  };
  // Without I8_0 the debt is written with codigo "16", the debt default seen in GroupCodes. The
  // unset I8_4 gives 0,00.
  rows.debts = {{{"I8_1", 1}, {"I8_2", "Emprestimo"}, {"I8_3", 5000}}};
  rows.heirs_shares = {
      {{"REFEREN", 7}, {"CPFHERDE", "55566677788"}, {"NOMEDEPEN", "Herdeiro"}, {"PERCENT", 60}},
      {{"REFEREN", 8}, {"CPFHERDE", "99999999999"}, {"NOMEDEPEN", "Nao"}, {"PERCENT", 100}},
      {{"REFEREN", 7}, {"CPFHERDE", "11122233396"}, {"NOMEDEPEN", "Outro"}, {"PERCENT", 40}},
  };
  const std::string asset =
      R"(<item areaTotal="0,00" bairro="" cep="" cidade="" codigo="11" complemento="" discriminacao="Apartamento" )"
      R"(indice="1" logradouro="" matricula="" municipio="" nomeCartorio="" nomeMunicipio="" nomePais="Brasil" )"
      R"(numero="" pais="105" registrado="1" registro="" uf="" unidade="2" valorExercicioAnterior="100.000,00" )"
      R"(valorExercicioAtual="100.000,00">)";
  const std::string shares_type = R"(tipoItens="serpro.ppgd.irpf.bens.ItemPercentualParticipacaoInvetario")";
  // Outside a final estate the share list is self-closing with totalPercentual "0", although
  // shares exist.
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Bens),
            R"(<bens tipoItens="serpro.ppgd.irpf.bens.Bem" totalExercicioAnterior="100.000,00" )"
            R"(totalExercicioAtual="100.000,00" ultimoIndiceGerado="2">)" +
                asset + "<participacoesInventario " + shares_type + R"( totalPercentual="0"/></item></bens>)");
  EXPECT_EQ(written(prepare_export(s, rows, kAt), Section::Dividas),
            R"(<dividas tipoItens="serpro.ppgd.irpf.dividas.Divida" totalExercicioAnterior="5.000,00" )"
            R"(totalExercicioAtual="0,00" ultimoIndiceGerado="1"><item codigo="16" discriminacao="Emprestimo" )"
            R"(valorExercicioAnterior="5.000,00" valorExercicioAtual="0,00"/></dividas>)");

  s.set("DECFINAL", "S");
  // With DECFINAL "S" only the REFEREN 7 shares are listed: percentages in two decimals, their sum
  // 60 + 40 as the whole number "100". nomePais gets the country code prefixed.
  expect_in_order(written(prepare_export(s, rows, kAt), Section::Bens),
                  {R"( nomePais="105 - Brasil" )",
                   "<participacoesInventario " + shares_type + R"( totalPercentual="100">)"
                   R"(<item ni="55566677788" nome="Herdeiro" percentual="60,00"/>)"
                   R"(<item ni="11122233396" nome="Outro" percentual="40,00"/></participacoesInventario></item></bens>)"});

  // I7_7 "S" takes pais from I7_8 and leaves nomePais empty.
  rows.assets[0].set("I7_7", "S").set("I7_8", "249");
  expect_in_order(written(prepare_export(s, rows, kAt), Section::Bens), {R"( nomePais="" numero="" pais="249" )"});
}

// ---- Sheets and the sections without records -----------------------------------------------

TEST(LaterSections, SheetAndFundMonths) {
  SheetMonth sheet;
  // Going by the expectation, the second cell index selects the block: 1 is operacoesComuns and 2
  // is operacoesDayTrade. In block 1, cell 1 is mercadoVistaAcoes, 17 is prejuizoCompensar
  // (written negated) and 18 is impostoDevido. In block 2, 19 is impostoDevido, 14 is
  // resultadoLiquidoMes and 15 is resultadoNegativoMesAnterior (negated).
  sheet.cell(1, 1) = Decimal(1000);
  sheet.cell(17, 1) = Decimal(50);
  sheet.cell(18, 1) = Decimal(10);
  sheet.cell(19, 2) = Decimal(7);
  sheet.cell(14, 2) = Decimal(3);
  sheet.cell(15, 2) = Decimal(2);
  MemorySink sink;
  XmlWriter w(sink);
  // Month 1 is written as "janeiro" padded with spaces to nine characters, in the opening tag and
  // the closing tag alike.
  write_sheet_month(w, 1, sheet);
  // The six values land in resultLiquidoMes, resultNegativoAnterior, baseCalcImposto,
  // prejuizoCompensar, impostoDevido and impostoPago, in that order, under the short name jan.
  write_fund_month(w, 1, {Decimal(1), Decimal(2), Decimal(3), Decimal(4), Decimal(5), Decimal(6)});
  const std::string futures =
      R"(mercadoFuturoDolar="0,00" mercadoFuturoIndices="0,00" mercadoFuturoJuros="0,00" mercadoFuturoOutros="0,00" )"
      R"(mercadoOpcoesAcoes="0,00" mercadoOpcoesForaDeBolsa="0,00" mercadoOpcoesOuro="0,00" mercadoOpcoesOutros="0,00" )"
      R"(mercadoTermoAcoes="0,00" mercadoTermoOutros="0,00" )";
  // impostoApagar is 10,00, the common block's tax only. The day-trade 7,00 is not added, and
  // totalImpostoDevido stays 0,00.
  EXPECT_EQ(sink.bytes(),
            R"(<janeiro   impostoApagar="10,00" impostoPago="0,00" impostoRetidoFonteLei11033="0,00" )"
            R"(impostoRetidoFonteLei11033MesesAnteriores="0,00" impostoRetidoFonteLei11033MesesCompensar="0,00" )"
            R"(irFonteDayTradeAcompensar="0,00" irFonteDayTradeMesAtual="0,00" irFonteDayTradeMesesAnteriores="0,00" )"
            R"(totalImpostoDevido="0,00">)"
            R"(<operacoesComuns aliquotaDoImposto="15%" baseCalculoImposto="0,00" impostoDevido="10,00" )" +
                futures +
                R"(mercadoVistaAcoes="1.000,00" mercadoVistaForaBolsa="0,00" mercadoVistaOuro="0,00" )"
                R"(prejuizoCompensar="-50,00" resultadoLiquidoMes="0,00" resultadoNegativoMesAnterior="0,00"/>)"
                R"(<operacoesDayTrade aliquotaDoImposto="20%" baseCalculoImposto="0,00" impostoDevido="7,00" )" +
                futures +
                R"(mercadoVistaAcoes="0,00" mercadoVistaForaBolsa="0,00" mercadoVistaOuro="0,00" )"
                R"(prejuizoCompensar="0,00" resultadoLiquidoMes="3,00" resultadoNegativoMesAnterior="-2,00"/>)"
                R"(</janeiro  >)"
                R"(<jan aliquotaImposto="20%" baseCalcImposto="3,00" impostoDevido="5,00" impostoPago="6,00" )"
                R"(prejuizoCompensar="4,00" resultLiquidoMes="1,00" resultNegativoAnterior="2,00"/>)");
}

TEST(LaterSections, WithoutRecords) {
  const Fields s = contributor();
  const ExportRows rows;
  const Export ex = prepare_export(s, rows, kAt);
  const std::string zero5 =
      R"(totalBaseCalculo="0,00" totalIRFonteDayTrade="0,00" totalImpostoAPagar="0,00" totalImpostoPago="0,00" )"
      R"(totalImpostoRetidoFonteLei11033="0,00">)";
  const std::string zero3 = R"(totalBaseCalcImposto="0,00" totalImpostoDevido="0,00" totalImpostoPago="0,00">)";
  // Without records, every month is still written, its name padded to nine characters: marco gets
  // four spaces before the separator and setembro one. Then come the dependent list, the funds jan
  // to dez at zero, and the funds' dependent list.
  const std::string variable = written(ex, Section::VariableIncome);
  expect_in_order(variable,
                  {"<rendaVariavel " + zero5 + R"(<janeiro   impostoApagar="0,00" )", "</janeiro  ><fevereiro impostoApagar",
                   "</fevereiro><marco     impostoApagar", "<setembro  impostoApagar", "</dezembro ></rendaVariavel>",
                   R"(<rendaVariavelDependente tipoItens="serpro.ppgd.irpf.rendavariavel.ItemRendaVariavelDependente" )" +
                       zero5 + "</rendaVariavelDependente>",
                   "<fundosInvestimentos " + zero3 + R"(<jan aliquotaImposto="20%" )",
                   R"(<dez aliquotaImposto="20%" baseCalcImposto="0,00" impostoDevido="0,00" impostoPago="0,00" )"
                   R"(prejuizoCompensar="0,00" resultLiquidoMes="0,00" resultNegativoAnterior="0,00"/></fundosInvestimentos>)",
                   R"(<fundosInvestimentosDependente tipoItens="serpro.ppgd.irpf.rendavariavel.ItemFundosInvestimentosDependente" )" +
                       zero3 + "</fundosInvestimentosDependente>"});
  EXPECT_TRUE(variable.ends_with("</fundosInvestimentosDependente>"));

  // The twelve rural months and the five herd rows are built once and expected in both the brasil
  // and exterior parts.
  std::string months;
  for (const char* m : {"janeiro", "fevereiro", "marco", "abril", "maio", "junho", "julho", "agosto", "setembro",
                        "outubro", "novembro", "dezembro"})
    months += std::string("<") + m + R"( despesaCusteioInvestimento="0,00" receitaBrutaMensal="0,00"/>)";
  std::string herds = "<movimentacaoRebanho>";
  for (const char* herd : {"bovinos", "suinos", "caprinos", "asininos", "outros"})
    herds += std::string("<") + herd +
             R"( aquisicoesAno="0,00" consumo="0,00" estoqueFinal="0,00" estoqueInicial="0,00" nascidosAno="0,00" vendas="0,00"/>)";
  herds += "</movimentacaoRebanho>";
  const std::string debts = R"(<dividas tipoItens="serpro.ppgd.irpf.atividaderural.DividaAR"/>)";
  // Without records, every rural figure is zero and ultimoIndiceGerado is empty, except for the
  // rural assets, where it is "0".
  EXPECT_EQ(written(ex, Section::AtividadeRural),
            "<atividadeRural><brasil>"
            R"(<identificacaoImovel tipoItens="serpro.ppgd.irpf.atividaderural.brasil.ImovelARBrasil" ultimoIndiceGerado=""/>)"
            R"(<receitasDespesas totalDespesas="0,00" totalReceita="0,00">)" +
                months +
                "</receitasDespesas>"
                R"(<apuracaoResultado compensacaoPrejuizoExerciciosAnteriores="0,00" despesaCusteio="0,00" )"
                R"(limiteVintePorCentoReceitaBruta="0,00" opcaoFormaApuracao="" prejuizoCompensar="0,00" )"
                R"(prejuizoExercicioAnterior="0,00" receitaBrutaTotal="0,00" receitaRecebidaContaVenda="0,00" )"
                R"(resultadoI="0,00" resultadoNaoTributavel="0,00" resultadoTributavel="0,00" valorAdiantamento="0,00"/>)" +
                herds + debts +
                "</brasil><exterior>"
                R"(<identificacaoImovel tipoItens="serpro.ppgd.irpf.atividaderural.ImovelAR" ultimoIndiceGerado=""/>)"
                R"(<receitasDespesas tipoItens="serpro.ppgd.irpf.atividaderural.exterior.ReceitaDespesa" totais="0,00"/>)"
                R"(<apuracaoResultado compensacaoPrejuizoExerciciosAnteriores="0,00" limiteVintePorCentoReceitaBruta="0,00" )"
                R"(opcaoFormaApuracao="" prejuizoCompensar="0,00" prejuizoExercicioAnterior="0,00" )"
                R"(receitaRecebidaContaVenda="0,00" resultadoI_EmDolar="0,00" resultadoI_EmReais="0,00" )"
                R"(resultadoNaoTributavel="0,00" resultadoTributavel="0,00" valorAdiantamento="0,00"/>)" +
                herds + debts +
                "</exterior>"
                R"(<bens tipoItens="serpro.ppgd.irpf.atividaderural.BemAR" ultimoIndiceGerado="0"></bens></atividadeRural>)");

  // Each capital-gains and foreign-currency collection is self-closing, with zero totals.
  EXPECT_EQ(written(ex, Section::GanhosDeCapital),
            R"(<ganhosDeCapital totalImpostoPagoSobreGanhosCapital="0,00" totalImpostoRetidoFonteSobreGanhosCapital="0,00">)"
            R"(<bensImoveis tipoItens="serpro.ppgd.irpf.ganhosdecapital.bensimoveis.ItemDadosBemImovel"/>)"
            R"(<bensMoveis tipoItens="serpro.ppgd.irpf.ganhosdecapital.bensmoveis.ItemDadosBemMovel"/>)"
            R"(<participacoesSocietarias tipoItens="serpro.ppgd.irpf.ganhosdecapital.psocietarias.ItemDadosPSocietarias"/>)"
            R"(<declarantes tipoItens="serpro.ppgd.irpf.ganhosdecapital.IdentificacaoDeclaranteGCAP"/>)"
            R"(</ganhosDeCapital>)");
  EXPECT_EQ(written(ex, Section::MoedaEstrangeira),
            R"(<moedaEstrangeira totalImpostoDevidoSobreGanhosCapital="0,00" totalImpostoPagoSobreGanhosCapital="0,00">)"
            R"(<rendAuferidosReais tipoItens="serpro.ppgd.irpf.moedaestrangeira.rendreais.ItemDadosRendReais"/>)"
            R"(<rendAuferidosMoedaEstrangeira tipoItens="serpro.ppgd.irpf.moedaestrangeira.rendme.ItemDadosRendME"/>)"
            R"(<rendAuferidosReaisMoedaEstrangeira tipoItens="serpro.ppgd.irpf.moedaestrangeira.rendreaisme.ItemDadosRendReaisME"/>)"
            R"(<especie tipoItens="serpro.ppgd.irpf.moedaestrangeira.especie.ItemDadosEspecie"/>)"
            R"(<colecaoDadoConsolidadoGeral tipoItens="serpro.ppgd.irpf.moedaestrangeira.DadoConsolidadoGeral"/>)"
            R"(</moedaEstrangeira>)");
}

// ---- The whole document ---------------------------------------------------------------------

TEST(Document, OutlineFramingAndFailures) {
  const Fields s = contributor();
  ExportRows rows;
  rows.persons = persons();
  const Export ex = prepare_export(s, rows, kAt);
  MemorySink sink;
  XmlWriter w(sink);
  write_declaration(w, ex);
  ASSERT_TRUE(w.ok());
  const std::string doc = sink.take();
  // The prolog ends in CR LF, the root carries the export's stamp as dataHoraSalvamento, and
  // contribuinte follows directly.
  EXPECT_TRUE(doc.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                              R"(<classe xmlns="http://www.receita.fazenda.gov.br/declaracao" )"
                              R"(classeJava="serpro.ppgd.irpf.DeclaracaoIRPF" dataHoraSalvamento="28/04/2013 14:05:09">)"
                              "<contribuinte "));
  EXPECT_EQ(doc.find('\n'), doc.find("\r\n") + 1);  // one line break: after the declaration
  EXPECT_EQ(doc.find('\n', doc.find('\n') + 1), std::string::npos);
  // Sections follow in this fixed order. The document ends with the index item renamed: replace(1,
  // 4, ...) swaps the four letters of "item" after "<" for copiaIdentificador, just before the
  // closing root tag.
  expect_in_order(doc, {"<contribuinte ", "<conjuge ", "<rendPJ ", "<rendPJComExigibilidade>", "<rendPFTitular ",
                        "<rendPFDependente ", "<rendAcm ", "<rendIsentos ", "<rendTributacaoExclusiva ", "<impostoPago ",
                        "<dependentes ", "<alimentandos ", "<herdeiros ", "<pagamentos ", "<doacoes ", "<bens ",
                        "<dividas ", "<espolio ", "<resumo>", "<colecaoEstatutoCriancaAdolescente ", "<comparativo ",
                        "<doacoesEleitorais ", "<saida ", "<rendaVariavel ", "<rendaVariavelDependente ",
                        "<fundosInvestimentos ", "<fundosInvestimentosDependente ", "<atividadeRural>",
                        "<ganhosDeCapital ", "<moedaEstrangeira ", "</moedaEstrangeira>" + index_item(s, ex.stamp).replace(1, 4, "copiaIdentificador") +
                        "</classe>"});
  EXPECT_TRUE(doc.ends_with("/></classe>"));

  // Same instant, same bytes; a later writer replaces its section.
  MemorySink again;
  XmlWriter w2(again);
  write_declaration(w2, ex);
  // A fresh sink and writer given the same export must reproduce every byte.
  EXPECT_EQ(again.bytes(), doc);
  MemorySink replaced;
  XmlWriter w3(replaced);
  // The rural callback's markup takes the place of the whole default atividadeRural section,
  // between the funds' dependent list and ganhosDeCapital.
  write_declaration(w3, ex, LaterSections{.rural = [](XmlWriter& x) { x.markup("<atividadeRural/>"); }});
  EXPECT_NE(replaced.bytes().find("</fundosInvestimentosDependente><atividadeRural/><ganhosDeCapital "), std::string::npos);

  // With a sink built with 1000, the writer must report NoSpace rather than succeed, and the bytes
  // kept must not exceed 1000.
  MemorySink full(1000);
  XmlWriter w4(full);
  write_declaration(w4, ex);
  EXPECT_EQ(w4.status().code(), StatusCode::NoSpace);
  EXPECT_LE(full.bytes().size(), 1000u);
}

TEST(NamedValues, ConversionsAndLayers) {
  Fields row{{"N", D("12.50")}, {"C", " 7,5 "}, {"T", "abc  "}, {"DT", day(1, 2, 2012)}, {"L", true}};
  // " 7,5 " reads as 7.5 once trimmed, the comma taken as the decimal point. Non-numeric text and
  // missing names read as zero. A Decimal reads back as "12.50" with a dot, text keeps its
  // trailing spaces, a non-date reads as the default Date, and " 7,5 " is not logical true.
  EXPECT_EQ(row.number("C"), D("7.5"));
  EXPECT_EQ(row.number("T"), Decimal());
  EXPECT_EQ(row.number("missing"), Decimal());
  EXPECT_EQ(row.text("N"), "12.50");
  EXPECT_EQ(row.text("T"), "abc  ");
  EXPECT_EQ(row.date("C"), Date());
  EXPECT_TRUE(row.logical("L"));
  EXPECT_FALSE(row.logical("C"));

  const Fields front{{"N", 1}};
  // Names are looked up in front first; T, absent there, comes from row.
  const LayeredValues layered(front, row);
  EXPECT_EQ(layered.number("N"), Decimal(1));
  EXPECT_EQ(layered.text("T"), "abc  ");

  Vars vars;
  vars.declare("I13_08", Value(Decimal(5)));
  vars.declare_list("ALIST", {Value(1)});
  const VarsValues session(vars);
  EXPECT_EQ(session.number("i13_08"), Decimal(5));  // names fold case as the session's do
  // A list variable reads as zero, and an unknown name as empty text.
  EXPECT_EQ(session.number("ALIST"), Decimal());
  EXPECT_EQ(session.text("NOPE"), "");

  // Sources: sums, first characters, flags, literals.
  const Fields v{{"A", 10}, {"B", D("2.5")}, {"S", "  abcdef "}, {"F", "S"}};
  // Money sums signed terms: 10 + 2.5 − 2.5 − 2.5 + 0 = 7.5, written "7,50".
  EXPECT_EQ(formed(v, Form::Money, "A+B-B-B+0"), "7,50");
  // "S:4" takes the first four characters, "  ab", and the spaces are then dropped.
  EXPECT_EQ(formed(v, Form::Raw, "S:4"), "ab");
  // A comparison yields the text after "?" when equal and after ":" otherwise: F is "S", giving
  // "1"; A is 10, giving the empty else part.
  EXPECT_EQ(formed(v, Form::Literal, "F=S?1:0"), "1");
  EXPECT_EQ(formed(v, Form::Literal, "A=S?1:"), "");
  // A source beginning with "=" yields the rest as literal text.
  EXPECT_EQ(formed(v, Form::Literal, "=serpro"), "serpro");
  // An empty source is rejected with logic_error.
  EXPECT_THROW(formed(v, Form::Money, ""), std::logic_error);
  // attr_values rejects the pair {x, 1} for the bare declaration of e with logic_error.
  EXPECT_THROW(attr_values(ElementDecl{"e"}, v, {{"x", "1"}}), std::logic_error);
}

}  // namespace
}  // namespace kx
