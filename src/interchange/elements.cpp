// The elements of the declaration document from the contributor to the
// departure data, and the copy of the identification at its end: each
// element's attributes in their order, with their forms and sources, and the
// walks that need more than a source.
#include <algorithm>
#include <stdexcept>

#include "interchange/sections.h"
#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "store/tax_year.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// Formats through form_money. above_zero is strictly greater than zero, so 0.00 does not count.
std::string money(const Decimal& d) { return form_money(d); }
bool above_zero(const Decimal& d) { return d.sign() > 0; }
// Gives the month suffix of field names: mm(3) is "03", so "I1_4" + mm(3) names "I1_403".
std::string mm(int month) { return two_digits(month); }

// Searches kTaxConstants by name, one entry at a time, and parses the stored text on every call.
// An unknown name throws std::logic_error.
Decimal tax_constant(std::string_view name) {
  for (const auto& [n, value] : kTaxConstants)
    if (n == name) return *Decimal::parse(value);
  throw std::logic_error("no tax constant " + std::string(name));
}

// Compares the trimmed I1_1 of an income record, so " J" counts as kind "J".
bool of_kind(const Fields& r, std::string_view kind) { return trim(r.text("I1_1")) == kind; }

// ---- contribuinte, conjuge ------------------------------------------------------------------

constexpr AttrDecl kContribuinteAttrs[] = {
    {"anoObito", F::Plain},
    {"bairro", F::Text, "BAIRRO:19"},
    {"bairroExt", F::Text},
    {"cep", F::Raw, "CEP"},
    {"cepExt", F::Raw},
    {"cidade", F::Text, "MUNICIPIO"},
    {"codigoExterior", F::Raw},
    {"complemento", F::Text, "COMPLEM"},
    {"complementoExt", F::Text},
    {"cpfMeeiro", F::Cpf},
    {"dataNascimento", F::Date, "NASCIMENTO"},
    {"ddd", F::Raw},
    {"ddi", F::Raw},
    {"deficiente", F::Raw, "E_INVALIDO"},
    {"exterior", F::Literal, "UF=EX?1:0"},
    {"logradouro", F::Text, "ENDERECO"},
    {"logradouroExt", F::Text},
    {"municipio", F::Raw, "CODMUNI"},
    {"naturezaOcupacao", F::Text, "CODAT"},
    {"numero", F::Text, "NUMERO"},
    {"numeroExt", F::Text},
    {"ocupacaoPrincipal", F::Text, "CDPRO"},
    {"pais", F::Raw},
    {"telefone", F::Raw, "TELEFO"},
    {"tipoLogradouro", F::Text},
    {"tituloEleitor", F::Raw, "TITULO"},
    {"uf", F::Raw},
};
// The attributes with no source (the abroad copies, cpfMeeiro, ddd, ddi, pais, uf, tipoLogradouro,
// anoObito) are given by contribuinte; the rest read the session.
constexpr ElementDecl kContribuinte{"contribuinte", kContribuinteAttrs};

constexpr AttrDecl kConjugeAttrs[] = {
    {"baseCalculoImposto", F::Money, "I13_1C"},
    {"carneComImpComplementar", F::Money, "0"},
    {"cpfConjuge", F::Raw, "CPFCONJU"},
    {"decEntregou", F::Raw, "I9_4"},
    {"impRetidoFonte", F::Money, "I13_4C"},
    {"rendIsentoNaoTributaveis", F::Money, "I13_2C"},
    {"rendPJExigibilidadeSuspensa", F::Money, "I13_5C"},
    {"rendSujeitosTribExcl", F::Money, "I13_3C"},
    {"resultado", F::Money},
};
// resultado has no source, so conjuge gives it; in a final estate declaration conjuge also gives
// every other attribute.
constexpr ElementDecl kConjuge{"conjuge", kConjugeAttrs};

// ---- rendPJ, rendPJComExigibilidade --------------------------------------------------------

constexpr AttrDecl kRendPJAttrs[] = {{"totalRendRecebPessoaJuridica", F::Money}};
// Its only attribute is the given sum of holder and dependent company income.
constexpr ElementDecl kRendPJ{"rendPJ", kRendPJAttrs};

constexpr AttrDecl kRendPJTitularAttrs[] = {
    {"niMaiorFontePagadora", F::Raw},
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpj.RendPJTitular"},
    {"totaisContribuicaoPrevOficial", F::Money},
    {"totaisDecimoTerceiro", F::Money, "I4_01"},
    {"totaisImpostoRetidoFonte", F::Money},
    {"totaisRendRecebidoPJ", F::Money},
};
constexpr AttrDecl kRendPJDependenteAttrs[] = {
    {"niMaiorFontePagadora", F::Raw},
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpj.RendPJDependente"},
    {"totaisContribuicaoPrevOficial", F::Money},
    {"totaisDecimoTerceiro", F::Money, "I4_07"},
    {"totaisImpostoRetidoFonte", F::Money},
    {"totaisRendRecebidoPJ", F::Money},
};
// The two list elements differ in name, in tipoItens and in the thirteenth-salary source (I4_01
// for the holder, I4_07 for dependents).
constexpr ElementDecl kRendPJTitular{"colecaoRendPJTitular", kRendPJTitularAttrs};
constexpr ElementDecl kRendPJDependente{"colecaoRendPJDependente", kRendPJDependenteAttrs};

// Item attributes read one income record; the dependent's version adds cpfDependente from I1_8.
constexpr AttrDecl kRendPJTitularItem[] = {
    {"NIFontePagadora", F::Raw, "I1_3"},   {"contribuicaoPrevOficial", F::Money, "I1_6"},
    {"decimoTerceiro", F::Money, "I1_7"},  {"impostoRetidoFonte", F::Money, "I1_5"},
    {"nomeFontePagadora", F::Text, "I1_2"}, {"rendRecebidoPJ", F::Money, "I1_4"},
};
constexpr AttrDecl kRendPJDependenteItem[] = {
    {"NIFontePagadora", F::Raw, "I1_3"},   {"contribuicaoPrevOficial", F::Money, "I1_6"},
    {"cpfDependente", F::Cpf, "I1_8"},     {"decimoTerceiro", F::Money, "I1_7"},
    {"impostoRetidoFonte", F::Money, "I1_5"}, {"nomeFontePagadora", F::Text, "I1_2"},
    {"rendRecebidoPJ", F::Money, "I1_4"},
};

constexpr AttrDecl kExigTitularAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpjexigibilidade.RendPJComExigibilidadeTitular"},
    {"totaisDepositoJudicial", F::Money},
    {"totaisRendPJExigSuspensa", F::Money},
};
constexpr AttrDecl kExigDependenteAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpjexigibilidade.RendPJComExigibilidadeDependente"},
    {"totaisDepositoJudicial", F::Money},
    {"totaisRendPJExigSuspensa", F::Money},
};
// Suspended-income lists: their totals are given, and their items read I1_19 (suspended income)
// and I1_20 (judicial deposit).
constexpr ElementDecl kExigTitular{"colecaoRendPJComExigibilidadeTitular", kExigTitularAttrs};
constexpr ElementDecl kExigDependente{"colecaoRendPJComExigibilidadeDependente", kExigDependenteAttrs};
constexpr AttrDecl kExigTitularItem[] = {
    {"NIFontePagadora", F::Raw, "I1_3"},
    {"depositoJudicial", F::Money, "I1_20"},
    {"nomeFontePagadora", F::Text, "I1_2"},
    {"rendExigSuspensa", F::Money, "I1_19"},
};
constexpr AttrDecl kExigDependenteItem[] = {
    {"NIFontePagadora", F::Raw, "I1_3"},     {"cpfDependente", F::Cpf, "I1_8"},
    {"depositoJudicial", F::Money, "I1_20"}, {"nomeFontePagadora", F::Text, "I1_2"},
    {"rendExigSuspensa", F::Money, "I1_19"},
};

// ---- rendPFTitular, rendPFDependente ---------------------------------------------------------

constexpr AttrDecl kPFTotalsAttrs[] = {
    {"totalDarfPago", F::Money},  {"totalDependentes", F::Money},  {"totalExterior", F::Money},
    {"totalLivroCaixa", F::Money}, {"totalPensao", F::Money},       {"totalPessoaFisica", F::Money},
    {"totalPrevidencia", F::Money},
};
// rendPFTitular and each dependent's rendimentos share these seven totals, all of them given by
// pf_totals.
constexpr ElementDecl kRendPFTitular{"rendPFTitular", kPFTotalsAttrs};
constexpr ElementDecl kRendimentos{"rendimentos", kPFTotalsAttrs};
// The dependents' element puts tipoItens in front of the same seven totals.
constexpr AttrDecl kRendPFDependenteAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpf.ItemRendPFDependente"},
    {"totalDarfPago", F::Money},
    {"totalDependentes", F::Money},
    {"totalExterior", F::Money},
    {"totalLivroCaixa", F::Money},
    {"totalPensao", F::Money},
    {"totalPessoaFisica", F::Money},
    {"totalPrevidencia", F::Money},
};
constexpr ElementDecl kRendPFDependente{"rendPFDependente", kRendPFDependenteAttrs};
// Each dependent item carries the CPF from CPFDEPEN; fooValoresPreenchidos has the source "0".
constexpr AttrDecl kPFDependenteItem[] = {{"cpf", F::Cpf, "CPFDEPEN"}, {"fooValoresPreenchidos", F::Money, "0"}};
// write_pf_month builds its values in exactly this order, so a new attribute here needs a value at
// the same place there.
constexpr AttrDecl kPFMonthAttrs[] = {
    {"carneLeao", F::Money},  {"darfPago", F::Money}, {"dependentes", F::Money},
    {"exterior", F::Money},   {"livroCaixa", F::Money}, {"mes", F::Count},
    {"pensao", F::Money},     {"pessoaFisica", F::Money}, {"previdencia", F::Money},
};

// The monthly matrix: rows 1-12 the months, 13 the year; columns 1-9.
using Matrix = std::array<std::array<Decimal, 10>, 14>;

// ---- rendAcm -----------------------------------------------------------------------------------

constexpr AttrDecl kRendAcmAttrs[] = {{"totalRendRecebAcumuladamente", F::Money, "0"}};
// totalRendRecebAcumuladamente has the source "0".
constexpr ElementDecl kRendAcm{"rendAcm", kRendAcmAttrs};
// The thirteen totals shared by the holder's and the dependents' lists. rend_acm gives all of
// them, and the macro is undefined right after its two uses.
#define KX_ACM_TOTALS                                                                                        \
  {"totaisContribuicaoPrevOficial", F::Money}, {"totaisContribuicaoPrevOficialAjuste", F::Money},           \
      {"totaisContribuicaoPrevOficialExclusiva", F::Money}, {"totaisImpostoDevidoRRA", F::Money},            \
      {"totaisImpostoRetidoFonte", F::Money}, {"totaisImpostoRetidoFonteAjuste", F::Money},                  \
      {"totaisImpostoRetidoFonteExclusiva", F::Money}, {"totaisPensaoAlimenticia", F::Money},                \
      {"totaisPensaoAlimenticiaAjuste", F::Money}, {"totaisPensaoAlimenticiaExclusiva", F::Money},           \
      {"totaisRendRecebidos", F::Money}, {"totaisRendRecebidosAjuste", F::Money},                            \
      {"totaisRendRecebidosExclusiva", F::Money}
constexpr AttrDecl kAcmTitularAttrs[] = {{"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendacm.RendAcmTitular"},
                                         KX_ACM_TOTALS};
constexpr AttrDecl kAcmDependenteAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendacm.RendAcmDependente"}, KX_ACM_TOTALS};
#undef KX_ACM_TOTALS
constexpr ElementDecl kAcmTitular{"colecaoRendAcmTitular", kAcmTitularAttrs};
constexpr ElementDecl kAcmDependente{"colecaoRendAcmDependente", kAcmDependenteAttrs};
// opcaoTributacao: "E" for income taxed exclusively at source (TIPOCR "N"),
// "A" for the annual adjustment (any other TIPOCR), as the computation takes it.
constexpr AttrDecl kAcmTitularItem[] = {
    {"contribuicaoPrevOficial", F::Money, "I1_6"},
    {"dataRecebimento", F::Date, "DT_LC"},
    {"impostoDevidoRRA", F::Money, "I1_20"},
    {"impostoRetidoFonte", F::Money, "I1_5"},
    {"niFontePagadora", F::Raw, "I1_3"},
    {"nomeFontePagadora", F::Text, "I1_2"},
    {"numMeses", F::Decimal1, "I1_21"},
    {"opcaoTributacao", F::Literal, "TIPOCR=N?E:A"},
    {"pensaoAlimenticia", F::Money, "I1_12"},
    {"rendRecebidos", F::Money, "I1_4"},
};
// The holder's item plus cpfDependente from I1_8.
constexpr AttrDecl kAcmDependenteItem[] = {
    {"contribuicaoPrevOficial", F::Money, "I1_6"},
    {"cpfDependente", F::Cpf, "I1_8"},
    {"dataRecebimento", F::Date, "DT_LC"},
    {"impostoDevidoRRA", F::Money, "I1_20"},
    {"impostoRetidoFonte", F::Money, "I1_5"},
    {"niFontePagadora", F::Raw, "I1_3"},
    {"nomeFontePagadora", F::Text, "I1_2"},
    {"numMeses", F::Decimal1, "I1_21"},
    {"opcaoTributacao", F::Literal, "TIPOCR=N?E:A"},
    {"pensaoAlimenticia", F::Money, "I1_12"},
    {"rendRecebidos", F::Money, "I1_4"},
};
// Each accumulated-income item holds one of these lists, whose total is the record's alimony,
// I1_12.
constexpr AttrDecl kAcmAlimonyAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpf.ItemQuadroPensaoAlimenticia"},
    {"totais", F::Money, "I1_12"},
};
constexpr ElementDecl kAcmAlimony{"pensaoAlimenticiaQuadroAuxiliar", kAcmAlimonyAttrs};
// rend_acm gives alimentando from the persons table; valor is I1_12.
constexpr AttrDecl kAcmAlimonyItem[] = {{"alimentando", F::Text}, {"valor", F::Money, "I1_12"}};

// ---- rendIsentos, rendTributacaoExclusiva ----------------------------------------------------

constexpr AttrDecl kRendIsentosAttrs[] = {
    {"bensPequenoValorInformado", F::Money, "I3_04GCPV"},
    {"bensPequenoValorTransportado", F::Money, "I3_04GCPVC"},
    {"bolsaEstudos", F::Money, "I3_01"},
    {"capitalApolices", F::Money, "I3_02"},
    {"descOutros", F::Text, "I3_OUTI"},
    {"ganhosCapitalOuro", F::Money, "I3_19"},
    {"ganhosLiquidosAcoes", F::Money, "I3_18"},
    {"impostoRendasAnterioresCompensadoJudicialmente", F::Money, "I3_12"},
    {"incorporacaoReservaCapital", F::Money, "I3_14"},
    {"indenizacoes", F::Money, "I3_03"},
    {"lucroAlienacao", F::Money, "I3_04"},
    {"lucroRecebido", F::Money, "I3_05"},
    {"meacaoDissolucao", F::Money, "I3_17"},
    {"medicosResidentes", F::Money, "I3_15"},
    {"moedaEstrangeiraEspecieInformado", F::Money, "I3_04EXTR"},
    {"outros", F::Money, "I3_24"},
    {"outrosBensImoveisGCAPTransportado", F::Money, "I3_04REDUC"},
    {"outrosBensImoveisInformado", F::Money, "I3_04REDU"},
    {"outrosBensImoveisMETransportado", F::Money, "0"},
    {"outrosBensImoveisTransportado", F::Money, "I3_04REDUC"},
    {"parcIsentaAposentadoria", F::Money, "I3_06"},
    {"parcIsentaAtivRural", F::Money, "I3_11"},
    {"pensao", F::Money, "I3_07"},
    {"poupanca", F::Money, "I3_08"},
    {"recuperacaoPrejuizosBolsaValores", F::Money, "I3_20"},
    {"rendAssalariadosMoedaEstrangeira", F::Money, "I3_13"},
    {"rendDependentes", F::Money, "I3_25"},
    {"rendSocio", F::Money, "I3_09"},
    {"restituicaoImpostoRendaAnosAnteriores", F::Money, "I3_23"},
    {"total", F::Money, "I13_44"},
    {"totalInformado", F::Money, "I3_04GCPV+I3_04UNIC+I3_04REDU+I3_04EXTR"},
    {"totalTransportado", F::Money, "I3_04"},
    {"transferencias", F::Money, "I3_10"},
    {"transportadorCargas", F::Money, "I3_21"},
    {"transportadorPassageiros", F::Money, "I3_22"},
    {"unicoImovelInformado", F::Money, "I3_04UNIC"},
    {"unicoImovelTransportado", F::Money, "I3_04UNICC"},
    {"voluntariosCopa", F::Money, "I3_16"},
};
// Every attribute reads a source. totalInformado sums four exempt fields, descOutros is text, and
// the detail lists of kExemptLists nest inside.
constexpr ElementDecl kRendIsentos{"rendIsentos", kRendIsentosAttrs};

constexpr AttrDecl kRendTribExclAttrs[] = {
    {"decimoTerceiro", F::Money, "I4_01"},
    {"decimoTerceiroDependentes", F::Money, "I4_07"},
    {"descTotal", F::Text, "I4_05D"},
    {"descTotalDependentes", F::Text, "I4_09D"},
    {"ganhosCapital", F::Money, "I4_02"},
    {"ganhosCapitalEmEspecie", F::Money, "0"},
    {"ganhosCapitalEstrangeira", F::Money, "0"},
    {"ganhosRendaVariavel", F::Money, "I4_03"},
    {"outros", F::Money, "I4_05"},
    {"outrosDependentes", F::Money, "I4_09"},
    {"rendAplicacoes", F::Money, "I4_04"},
    {"rraDependentes", F::Money, "I4_08"},
    {"rraTitular", F::Money, "I4_06"},
    {"total", F::Money, "I13_45"},
};
// Every attribute reads a source, with total taken from I13_45; the lists of kExclusiveLists nest
// inside.
constexpr ElementDecl kRendTribExcl{"rendTributacaoExclusiva", kRendTribExclAttrs};

// The detail lists (auxiliary tables of the authority program).
constexpr AttrDecl kDetailListAttrs[] = {{"tipoItens", F::Literal}, {"totais", F::Money}};
// Items of a payer (table 2): beneficiary, kind and value are given.
constexpr AttrDecl kPayerCnpjItem[] = {
    {"cnpjEmpresa", F::Raw, "I1_3"}, {"cpfBeneficiario", F::Cpf}, {"nomeFonte", F::Text, "I1_2"},
    {"tipo", F::Literal},            {"valor", F::Money},
};
// Like kPayerCnpjItem, except that the payer number I1_3 is written as niEmpresa.
constexpr AttrDecl kPayerNiItem[] = {
    {"cpfBeneficiario", F::Cpf}, {"niEmpresa", F::Raw, "I1_3"}, {"nomeFonte", F::Text, "I1_2"},
    {"tipo", F::Literal},        {"valor", F::Money},
};
// The record's payer fields I1_3 and I1_2 are written as the donor-or-estate number and name.
constexpr AttrDecl kDonorItem[] = {
    {"cpfBeneficiario", F::Cpf}, {"niDoadorEspolio", F::Raw, "I1_3"}, {"nomeDoadorEspolio", F::Text, "I1_2"},
    {"tipo", F::Literal},        {"valor", F::Money},
};
// Only beneficiary, kind and value are written; the record's payer is not.
constexpr AttrDecl kBeneficiaryItem[] = {{"cpfBeneficiario", F::Cpf}, {"tipo", F::Literal}, {"valor", F::Money}};
// Items of a line of table 14, and of a dependent's income of table 2.
constexpr AttrDecl kLineItem[] = {{"especificacao", F::Text, "DESCRICAO"}, {"valor", F::Money}};
// The record's I1_2 becomes especificacao, and the value is given.
constexpr AttrDecl kDependentIncomeItem[] = {{"especificacao", F::Text, "I1_2"}, {"valor", F::Money}};

// Payers are income records written with a beneficiary CPF and kind; Lines are the lines of
// ex.rows->savings; DependentIncome are income records written without a beneficiary.
enum class Rows : unsigned char { Payers, Lines, DependentIncome };

// One detail list inside rendIsentos or rendTributacaoExclusiva, written wholly by
// write_detail_list.
struct DetailList {
  std::string_view element;
  std::string_view tipo_itens;
  std::string_view total;  // a session value; "" for the sum of `field` over the lines of table 14
  Rows rows;
  std::string_view kinds;  // income kinds taken ("JD", "D"); "" every kind
  std::string_view field;  // each item's value, which must be above zero
  std::span<const AttrDecl> item;
  // Writes a blank before the closing tag; only parcIsentaAposentadoriaQuadroAuxiliar sets it.
  bool blank_before_end = false;
};

constexpr std::string_view kDetailed = "serpro.ppgd.irpf.ItemQuadroTransporteDetalhado";
constexpr std::string_view kAuxiliary = "serpro.ppgd.irpf.ItemQuadroAuxiliar";
constexpr std::string_view kGains = "serpro.ppgd.irpf.ItemQuadroGanhosAcoesOuro";

// The lists are written in this array's order. For example, the first entry writes a list whose
// total is session value I3_05, with one item per income record of kind J or D whose I1_15 is
// above zero.
constexpr DetailList kExemptLists[] = {
    {"lucroRecebidoQuadroAuxiliar", kDetailed, "I3_05", Rows::Payers, "JD", "I1_15", kPayerCnpjItem},
    {"parcIsentaAposentadoriaQuadroAuxiliar", kDetailed, "I3_06", Rows::Payers, "JD", "I1_17", kPayerCnpjItem, true},
    {"pensaoQuadroAuxiliar", kDetailed, "I3_07", Rows::Payers, "JD", "I1_18", kPayerNiItem},
    {"poupancaQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "POUPANCA", kLineItem},
    {"rendSocioQuadroAuxiliar", kDetailed, "I3_09", Rows::Payers, "", "I1_16", kPayerCnpjItem},
    {"transferenciasQuadroAuxiliar", "serpro.ppgd.irpf.ItemQuadroTransferenciaPatrimonial", "I3_10", Rows::Payers, "",
     "I1_23", kDonorItem},
    {"rendAssalariadoMoedaEstrangeiraQuadroAuxiliar", kDetailed, "I3_13", Rows::Payers, "", "I1_13", kPayerCnpjItem},
    {"incorporacaoReservaCapitalQuadroAuxiliar", kDetailed, "I3_14", Rows::Payers, "", "I1_14", kPayerCnpjItem},
    {"medicosResidentesQuadroAuxiliar", kDetailed, "I3_15", Rows::Payers, "", "I1_24", kPayerCnpjItem},
    {"voluntariosCopaQuadroAuxiliar", kDetailed, "I3_16", Rows::Payers, "", "I1_25", kPayerCnpjItem},
    {"meacaoDissolucaoQuadroAuxiliar", "serpro.ppgd.irpf.ItemQuadroMeacaoDissolucao", "I3_17", Rows::Payers, "",
     "I1_26", kBeneficiaryItem},
    {"ganhosLiquidosAcoesQuadroAuxiliar", kGains, "I3_18", Rows::Payers, "", "I1_27", kBeneficiaryItem},
    {"ganhosCapitalOuroQuadroAuxiliar", kGains, "I3_19", Rows::Payers, "", "I1_28", kBeneficiaryItem},
    {"outrosQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "OUTNT", kLineItem},
    {"rendDependentesQuadroAuxiliar", kAuxiliary, "I3_25", Rows::DependentIncome, "D", "I1_9", kDependentIncomeItem},
};
// All three totals are empty, so each list totals its field over the savings lines.
constexpr DetailList kExclusiveLists[] = {
    {"rendAplicacoesQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "APLICACAO", kLineItem},
    {"outrosQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "OUTTR", kLineItem},
    {"outrosDependentesQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "OUTDP", kLineItem},
};

// ---- impostoPago ------------------------------------------------------------------------------

constexpr AttrDecl kImpostoPagoAttrs[] = {
    {"carneLeaoDependentes", F::Money, "I13_30"},
    {"carneLeaoTitular", F::Money, "I13_29"},
    {"impostoComplementar", F::Money, "I13_31"},
    {"impostoDevidoComRendExterior", F::Money, "I13_26"},
    {"impostoDevidoSemRendExterior", F::Money, "0"},
    {"impostoPagoExterior", F::Money, "I13_32"},
    {"impostoRetidoFonte", F::Money, "I13_33"},
    {"impostoRetidoFonteDependentes", F::Money, "I13_28"},
    {"impostoRetidoFonteTitular", F::Money, "I13_27"},
    {"limiteImpPagoExterior", F::Money, "I13_32"},
};
// impostoPago reads every attribute from the session. limiteImpPagoExterior and
// impostoPagoExterior both read I13_32.
constexpr ElementDecl kImpostoPago{"impostoPago", kImpostoPagoAttrs};

// ---- dependentes, alimentandos, herdeiros -----------------------------------------------------

constexpr AttrDecl kDependenteItem[] = {
    {"codigo", F::Count, "CODIDEPEN"},
    {"cpfDependente", F::Cpf, "CPFDEPEN"},
    {"dataNascimento", F::Date, "DATADEPEN"},
    {"indSaidaPaisMesmaData", F::Literal, "SAIUJUNT=S?1:"},
    {"nome", F::Text, "NOMEDEPEN"},
};
// write_persons gives residente: "1" for code 98, "0" for 99.
constexpr AttrDecl kAlimentandoItem[] = {
    {"cpf", F::Cpf, "CPFDEPEN"},
    {"dtNascimento", F::Date, "DATADEPEN"},
    {"nome", F::Text, "NOMEDEPEN"},
    {"residente", F::Literal},
};
// Heirs are written with CPFHERDE as their number.
constexpr AttrDecl kHerdeiroItem[] = {{"niHerdeiro", F::Raw, "CPFHERDE"}, {"nome", F::Text, "NOMEDEPEN"}};

// ---- pagamentos, doacoes ----------------------------------------------------------------------

constexpr AttrDecl kPagamentosAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.pagamentos.Pagamento"},
    {"totalContribEmpregadoDomestico", F::Money, "I13_24T"},
    {"totalContribuicaoFAPI", F::Money, "I13_11T"},
    {"totalDeducoesInstrucao", F::Money, "I13_13T"},
    {"totalDespesasMedicas", F::Money, "I13_14"},
    {"totalPensao", F::Money, "I13_15"},
    {"totalPensaoCartoral", F::Money},
    {"ultimoIndiceGerado", F::Plain},
};
// pagamentos gives totalPensaoCartoral and ultimoIndiceGerado; the others read I13_ sources.
constexpr ElementDecl kPagamentos{"pagamentos", kPagamentosAttrs};
// Only valorPago has a source; pagamentos gives the other ten for each payment.
constexpr AttrDecl kPagamentoItem[] = {
    {"codigo", F::Raw},
    {"cpfAlimentando", F::Cpf},
    {"cpfDependente", F::Cpf},
    {"dependenteOuAlimentando", F::Text},
    {"indice", F::Plain},
    {"niBeneficiario", F::Raw},
    {"nitEmpregadoDomestico", F::Raw},
    {"nomeBeneficiario", F::Text},
    {"parcelaNaoDedutivel", F::Money},
    {"tipo", F::Raw},
    {"valorPago", F::Money, "I6_4"},
};

constexpr AttrDecl kDoacoesAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.doacoes.Doacao"},
    {"totalDeducaoIncentivo", F::Money, "I13_22T"},
    {"ultimoIndiceGerado", F::Plain},
};
constexpr ElementDecl kDoacoes{"doacoes", kDoacoesAttrs};
constexpr AttrDecl kDoacaoItem[] = {
    {"codigo", F::Plain},
    {"indice", F::Literal, "="},
    {"niBeneficiario", F::Text, "I6_2"},
    {"nomeBeneficiario", F::Text},
    {"parcelaNaoDedutivel", F::Money, "0"},
    {"valorPago", F::Money, "I6_4"},
};

// Payment codes written under another number.
constexpr std::pair<int, int> kWrittenCodes[] = {{91, 60}, {92, 61}, {93, 62}, {94, 66}, {95, 70}, {96, 76}, {97, 99}};

// ---- espolio, resumo, the rest ------------------------------------------------------------

constexpr AttrDecl kEspolioAttrs[] = {
    {"comarca", F::Text, "COMARCA"},
    {"cpfConjugeCompanheiro", F::Raw, "CPFCOMPA"},
    {"cpfInventariante", F::Raw, "CPFINVENT"},
    {"dtDecisaoJud", F::DateUntrimmed, "DATAPARTI"},
    {"dtTransito", F::DateUntrimmed, "DATADECIS"},
    {"endInventariante", F::Text, "ENDINVENT:70"},
    {"idVaraCivil", F::Text, "VARACIVIL"},
    {"morteAmbosConjugesInventarioConjunto", F::Literal},
    {"nomeConjugeCompanheiro", F::Text, "NOMCOMPA"},
    {"nomeInventariante", F::Text, "NOMINVENT"},
    {"numProcessoJudicial", F::Raw, "NROPROCES"},
    {"tipoJudicial", F::Literal, "DECJUDI=S?1:0"},
    {"uf", F::Raw, "UFPROCES"},
};
// espolio writes this with empty values when there is no inventory CPF or the declaration is a
// departure one.
constexpr ElementDecl kEspolio{"espolio", kEspolioAttrs};
constexpr AttrDecl kEscrituracaoAttrs[] = {
    {"cnpjCartorio", F::Raw},
    {"dataLavratura", F::DateUntrimmed, "DATALAVRA"},
    {"folhas", F::Plain, "FOLHCARTO"},
    {"livro", F::Plain, "LIVRCARTO"},
    {"municipio", F::Text, "MUNICARTO"},
    {"nome", F::Text, "NOMECARTO:60"},
    {"uf", F::Raw, "UFPROCES"},
};
// escrituracaoPublica nests inside espolio, and cnpjCartorio is given there.
constexpr ElementDecl kEscrituracao{"escrituracaoPublica", kEscrituracaoAttrs};

constexpr AttrDecl kOutrasInformacoesAttrs[] = {
    {"bensDireitosExercicioAnterior", F::Money, "I13_39"},
    {"bensDireitosExercicioAtual", F::Money, "I13_40"},
    {"depositosJudiciais", F::Money, "I1_20"},
    {"dividasOnusReaisExercicioAnterior", F::Money, "I13_41"},
    {"dividasOnusReaisExercicioAtual", F::Money, "I13_42"},
    {"impostoDevidoGCAP", F::Money, "I13_46"},
    {"impostoDevidoGCME", F::Money, "0"},
    {"impostoDevidoRendaVariavel", F::Money, "I13_47"},
    {"impostoDiferidoGCAP", F::Money, "I13_46"},
    {"impostoPagoGCAP", F::Money, "I13_46"},
    {"impostoPagoME", F::Money, "0"},
    {"impostoPagoSobreRendaVariavel", F::Money, "I13_47"},
    {"informacoesConjuge", F::Money, "I13_43"},
    {"rendIsentosNaoTributaveis", F::Money, "I13_44"},
    {"rendIsentosTributacaoExclusiva", F::Money, "I13_45"},
    {"rendIsentosTributaveisExigibilidadeSuspensa", F::Money, "I13_44"},
    {"totalDoacoesCampanhasEleitorais", F::Money},
    {"totalImpostoRetidoNaFonte", F::Money, "I13_27+I13_28"},
};
// Written self-closed inside resumo; totalDoacoesCampanhasEleitorais is given from the electoral
// donations. Several attributes share a source, e.g. I13_46 feeds three GCAP attributes.
constexpr ElementDecl kOutrasInformacoes{"outrasInformacoes", kOutrasInformacoesAttrs};

constexpr AttrDecl kCalculoImpostoAttrs[] = {
    {"agencia", F::Raw},
    {"banco", F::Raw},
    {"baseCalculo", F::Money, "I13_20"},
    {"carneLeaoDependentes", F::Money, "I13_30"},
    {"carneLeaoTitular", F::Money, "I13_29"},
    {"contaCredito", F::Raw},
    {"debitoAutomatico", F::Raw},
    {"deducaoIncentivo", F::Money, "I13_22"},
    {"descontoSimplificado", F::Money, "DESPADRAO"},
    {"dvAgencia", F::Raw},
    {"dvContaCredito", F::Raw},
    {"imposto", F::Money, "I13_21"},
    {"impostoComplementar", F::Money, "I13_31"},
    {"impostoDevido", F::Money, "I13_23"},
    {"impostoDevidoI", F::Money, "I13_23-I13_24"},
    {"impostoDevidoII", F::Money, "I13_23-I13_24"},
    {"impostoDevidoRRA", F::Money, "I13_25"},
    {"impostoEspecie", F::Money, "0"},
    {"impostoPagoExterior", F::Money, "I13_32"},
    {"impostoRestituir", F::Money, "I13_38"},
    {"impostoRetidoFonteDependentes", F::Money, "I13_28"},
    {"impostoRetidoFonteLei11033", F::Money, "I13_33"},
    {"impostoRetidoFonteTitular", F::Money, "I13_27"},
    {"impostoRetidoRRA", F::Money, "I13_34"},
    {"indicadorPrimeiraQuota", F::Raw},
    {"numQuotas", F::Count, "QTD_QUOTA"},
    {"rendAcmDependentes", F::Money, "I13_06"},
    {"rendAcmTitular", F::Money, "I13_05"},
    {"rendPFEXTRecebidoDependentes", F::Money, "I13_04+I13_50"},
    {"rendPFEXTRecebidoTitular", F::Money, "I13_03+I13_49"},
    {"rendPJRecebidoDependentes", F::Money, "I13_02"},
    {"rendPJRecebidoTitular", F::Money, "I13_01"},
    {"rendTributavelAR", F::Money, "I13_07"},
    {"saldoImpostoPagar", F::Money, "QTD_QUOTA"},
    {"totalContribEmpregadoDomestico", F::Money, "I13_24"},
    {"totalImpostoPago", F::Money, "I13_35"},
    {"totalResultadosTributaveis", F::Money, "I13_08"},
    {"valorQuota", F::Money, "I13_37"},
};
// resumo gives the bank fields and the two indicators. numQuotas and saldoImpostoPagar both read
// QTD_QUOTA.
constexpr ElementDecl kCalculoImposto{"calculoImposto", kCalculoImpostoAttrs};

constexpr AttrDecl kRendTribDeducoesAttrs[] = {
    {"dependentes", F::Money, "I13_12"},
    {"despesasInstrucao", F::Money, "I13_13"},
    {"despesasMedicas", F::Money, "I13_14"},
    {"livroCaixa", F::Money, "I13_18"},
    {"pensaoAlimenticia", F::Money, "I13_15"},
    {"pensaoAlimenticiaRRA", F::Money, "I13_17"},
    {"pensaoCartoral", F::Money, "I13_16"},
    {"previdenciaFAPI", F::Money, "I13_11"},
    {"previdenciaOficial", F::Money, "I13_09"},
    {"previdenciaOficialRRA", F::Money, "I13_09"},
    {"rendRecebidoAcmDependentes", F::Money, "0"},
    {"rendRecebidoAcmTitular", F::Money, "0"},
    {"rendRecebidoPFEXTDependentes", F::Money, "0"},
    {"rendRecebidoPFEXTTitular", F::Money, "I13_05"},
    {"rendRecebidoPJDependentes", F::Money, "I13_02"},
    {"rendRecebidoPJTitular", F::Money, "I13_01"},
    {"rendTributavelAR", F::Money, "I13_07"},
    {"totalDeducoes", F::Money, "I13_19"},
    {"totalRendimentos", F::Money, "I13_08"},
};
// Written whole from its sources, several of which are the constant "0".
constexpr ElementDecl kRendTribDeducoes{"rendimentosTributaveisDeducoes", kRendTribDeducoesAttrs};

constexpr AttrDecl kEcaAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.eca.EstatutoCriancaAdolescente"},
    {"totalDeducaoIncentivoBruto", F::Money},
    {"totalDeducaoIncentivoLiquido", F::Money},
};
constexpr ElementDecl kEca{"colecaoEstatutoCriancaAdolescente", kEcaAttrs};
constexpr AttrDecl kEcaItem[] = {
    {"cnpjFundo", F::Raw}, {"municipio", F::Text}, {"nomeMunicipio", F::Text},
    {"tipoFundo", F::Raw}, {"uf", F::Raw},         {"valor", F::Money, "I6_4"},
};
// The fund of the national and state councils.
constexpr std::string_view kNationalFund = "05.478.625/0002-68";

// Sets the complete computation beside the simplified one. baseCalcSimplificada is I13_08 minus
// DESPADRAO, e.g. 50000.00 - 10000.00 = 40000.00.
constexpr AttrDecl kComparativoAttrs[] = {
    {"baseCalcCompleta", F::Money, "I13_20"},
    {"baseCalcSimplificada", F::Money, "I13_08-DESPADRAO"},
    {"impRestituirCompleta", F::Money, "I13_38"},
    {"impRestituirSimplificada", F::Money, "I13_31"},
    {"saldoPagarCompleta", F::Money, "I13_36"},
    {"saldoPagarSimplificada", F::Money, "I13_31"},
    {"totalRendTribCompleta", F::Money, "I13_08"},
    {"totalRendTribSimplificada", F::Money, "I13_08"},
};
constexpr ElementDecl kComparativo{"comparativo", kComparativoAttrs};

constexpr AttrDecl kEleitoraisAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.eleicoes.DoacaoEleitoral"},
    {"totalDoacoes", F::Money},
};
constexpr ElementDecl kEleitorais{"doacoesEleitorais", kEleitoraisAttrs};
constexpr AttrDecl kEleitoralItem[] = {{"cnpj", F::Raw, "I6_2"}, {"nome", F::Text}, {"valor", F::Money, "I6_4"}};

constexpr AttrDecl kSaidaAttrs[] = {
    {"cpfProcurador", F::Raw, "CPFINVENT"},
    {"dtCondicaoNaoResidente", F::DateUntrimmed, "DATASAIDA"},
    {"dtCondicaoResidente", F::DateUntrimmed, "DATADECIS"},
    {"endProcurador", F::Text, "ENDINVENT:70"},
    {"nomeProcurador", F::Text, "NOMINVENT"},
};
// The attorney fields reuse the inventory fields CPFINVENT, ENDINVENT and NOMINVENT, and the
// residence date reads DATADECIS.
constexpr ElementDecl kSaida{"saida", kSaidaAttrs};

constexpr AttrDecl kClasseAttrs[] = {
    {"xmlns", F::Literal},
    {"classeJava", F::Literal, "=serpro.ppgd.irpf.DeclaracaoIRPF"},
    {"dataHoraSalvamento", F::Stamp},
};
constexpr ElementDecl kClasse{"classe", kClasseAttrs};

// Every list element names its children "item"; the attribute array decides what each one holds.
ElementDecl item(std::span<const AttrDecl> attrs) { return ElementDecl{"item", attrs}; }
// The holder's item or the dependents' (which adds cpfDependente).
ElementDecl item(bool holder, std::span<const AttrDecl> holder_attrs, std::span<const AttrDecl> dependent_attrs) {
  return item(holder ? holder_attrs : dependent_attrs);
}

}  // namespace

// ---- Shared helpers ---------------------------------------------------------------------------

int int_of(const Decimal& d) { return static_cast<int>(d.to_int64()); }
// Trims before comparing, so a padded "S " still matches "S".
bool is(const NamedValues& v, std::string_view name, std::string_view want) { return trim(v.text(name)) == want; }
// 5 gives "05"; two or more digits are written unchanged.
std::string two_digits(int code) { return (code >= 0 && code < 10 ? "0" : "") + std::to_string(code); }

// A static empty Fields for elements whose values are all given or literal.
const Fields& no_fields() {
  static const Fields none;
  return none;
}

// Writes an element whose only attribute, tipoItens, takes the value passed in.
void write_typed(XmlWriter& w, std::string_view element, std::string_view tipo_itens, Close close) {
  static constexpr AttrDecl kTyped[] = {{"tipoItens", F::Literal}};
  w.start(ElementDecl{element, kTyped}, std::vector<std::string>{std::string(tipo_itens)}, close);
}

// ---- contribuinte, conjuge ------------------------------------------------------------------

void contribuinte(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // Only a final estate declaration fills anoObito and cpfMeeiro; otherwise both stay empty.
  const bool final_estate = is(v, "DECFINAL", "S");
  auto when_abroad = [&](Form f, std::string_view source) { return ex.abroad ? formed(v, f, source) : std::string(); };
  // A single-character DDDTEL gives an empty ddd; longer text is written trimmed.
  const std::string area = trim(v.text("DDDTEL"));
  write_element(w, kContribuinte, v, Close::Empty,
                {
                    {"anoObito", final_estate ? formed(v, F::Plain, "ANOOBITO") : ""},
                    {"bairroExt", when_abroad(F::Text, "BAIRRO:19")},
                    {"cepExt", when_abroad(F::Raw, "CEP")},
                    {"codigoExterior", when_abroad(F::Raw, "CODEMB")},
                    {"complementoExt", when_abroad(F::Text, "COMPLEM")},
                    {"cpfMeeiro", final_estate ? formed(v, F::Cpf, "CPFCONJU") : ""},
                    {"ddd", area.size() == 1 ? "" : area},
                    {"ddi", when_abroad(F::Raw, "DDDTEL")},
                    {"logradouroExt", when_abroad(F::Text, "ENDERECO")},
                    {"numeroExt", when_abroad(F::Text, "NUMERO")},
                    {"pais", ex.abroad ? formed(v, F::Raw, "CODPAIS") : "105"},
                    {"tipoLogradouro", format_text(F::Text, cp850::upper(v.text("TIPOEND")))},
                    {"uf", ex.abroad ? "DF" : formed(v, F::Raw, "UF")},
                });
}

void conjuge(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // A final estate declaration writes zero totals and empty identifiers whatever the session
  // holds.
  if (is(v, "DECFINAL", "S")) {
    const std::string zero = money(Decimal());
    write_element(w, kConjuge, v, Close::Empty,
                  {{"baseCalculoImposto", zero},
                   {"carneComImpComplementar", zero},
                   {"cpfConjuge", ""},
                   {"decEntregou", ""},
                   {"impRetidoFonte", zero},
                   {"rendIsentoNaoTributaveis", zero},
                   {"rendPJExigibilidadeSuspensa", zero},
                   {"rendSujeitosTribExcl", zero},
                   {"resultado", zero}});
    return;
  }
  // Zero unless CPFCONJU is numerically above zero; then resultado is the four I13_xC incomes
  // minus the withheld I13_4C.
  const bool spouse = above_zero(val(v.text("CPFCONJU")));
  write_element(w, kConjuge, v, Close::Empty,
                {{"resultado", spouse ? formed(v, F::Money, "I13_1C+I13_2C+I13_3C+I13_5C-I13_4C") : money(Decimal())}});
}

// ---- rendPJ, rendPJComExigibilidade --------------------------------------------------------

void rend_pj(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kRendPJ, v, Close::Open,
                {{"totalRendRecebPessoaJuridica", money(ex.holder.income + ex.dependent.income)}});
  // The holder runs first, so colecaoRendPJTitular precedes colecaoRendPJDependente.
  for (const bool holder : {true, false}) {
    const CompanyIncome& side = holder ? ex.holder : ex.dependent;
    const ElementDecl& list = holder ? kRendPJTitular : kRendPJDependente;
    write_element(w, list, v, Close::Open,
                  {{"niMaiorFontePagadora", format_text(F::Raw, side.largest_source)},
                   {"totaisContribuicaoPrevOficial", money(side.social_security)},
                   {"totaisImpostoRetidoFonte", money(side.withheld)},
                   {"totaisRendRecebidoPJ", money(side.income)}});
    for (const Fields& r : ex.rows->incomes) {
      if (!of_kind(r, holder ? "J" : "D")) continue;
      // A record with neither payer name nor payer number, or with all four amounts zero, gets no
      // item.
      if (is_blank(r.text("I1_2")) && is_blank(r.text("I1_3"))) continue;
      if (r.number("I1_4").is_zero() && r.number("I1_5").is_zero() && r.number("I1_6").is_zero() &&
          r.number("I1_7").is_zero())
        continue;
      write_element(w, item(holder, kRendPJTitularItem, kRendPJDependenteItem), r,
                    Close::Empty);
    }
    w.end(list.name);
  }
  w.end(kRendPJ.name);
}

void rend_pj_exigibilidade(XmlWriter& w, const Export& ex) {
  w.open("rendPJComExigibilidade");
  for (const bool holder : {true, false}) {
    const CompanyIncome& side = holder ? ex.holder : ex.dependent;
    const ElementDecl& list = holder ? kExigTitular : kExigDependente;
    write_element(w, list, no_fields(), Close::Open,
                  {{"totaisDepositoJudicial", money(side.deposits)},
                   {"totaisRendPJExigSuspensa", money(side.suspended)}});
    // Without a positive suspended or deposit total on this side, the list is left with no items.
    if (above_zero(side.suspended) || above_zero(side.deposits)) {
      for (const Fields& r : ex.rows->incomes) {
        if (!of_kind(r, holder ? "J" : "D")) continue;
        if (!above_zero(r.number("I1_19")) && !above_zero(r.number("I1_20"))) continue;
        write_element(w, item(holder, kExigTitularItem, kExigDependenteItem), r, Close::Empty);
      }
    }
    w.end(list.name);
  }
  w.end("rendPJComExigibilidade");
}

// ---- rendPFTitular, rendPFDependente ---------------------------------------------------------

namespace {

// The month element of the income from individuals; `column` maps each
// attribute to its column, 0 giving zero.
struct MonthColumns {
  // Each field is a matrix column from 1 to 9, or 0 for an attribute that is always written as
  // zero.
  int carne_leao, darf, dependents, abroad, cash_book, alimony, individuals, pension;
};

// Writes one self-closed month element. mes is m - 1, so January is written as 0 and December as
// 11.
void write_pf_month(XmlWriter& w, int m, const Matrix& a, const MonthColumns& c) {
  const auto& row = a[static_cast<std::size_t>(m)];
  // Column 0 writes zero without reading the row.
  auto col = [&](int k) { return money(k == 0 ? Decimal() : row[static_cast<std::size_t>(k)]); };
  const std::vector<std::string> values = {col(c.carne_leao), col(c.darf),     col(c.dependents),
                                           col(c.abroad),     col(c.cash_book), form_count(Decimal(m - 1)),
                                           col(c.alimony),    col(c.individuals), col(c.pension)};
  w.start(ElementDecl{month_name(m), kPFMonthAttrs}, values, Close::Empty);
}

// The seven totals in their order (darf, dependents, abroad, cash book, alimony, individuals, pension).
Given pf_totals(const Matrix& a, const MonthColumns& c) {
  // The totals read row 13, the year row, into which the fill code adds each month.
  const auto& year = a[13];
  auto col = [&](int k) { return money(k == 0 ? Decimal() : year[static_cast<std::size_t>(k)]); };
  return {{"totalDarfPago", col(c.darf)},         {"totalDependentes", col(c.dependents)},
          {"totalExterior", col(c.abroad)},       {"totalLivroCaixa", col(c.cash_book)},
          {"totalPensao", col(c.alimony)},        {"totalPessoaFisica", col(c.individuals)},
          {"totalPrevidencia", col(c.pension)}};
}

// Holder layout: individuals 2, abroad 3, cash book 4, dependents 5, pension 6, alimony 7, darf 8,
// carne-leão 9.
constexpr MonthColumns kHolderColumns{9, 8, 5, 3, 4, 7, 2, 6};
// Dependent layout follows fill_dependent's columns 1 to 6 (individuals 1, abroad 2, cash book 3,
// pension 4, darf 5, carne-leão 6). Dependents and alimony are 0, so they are always written as
// zero.
constexpr MonthColumns kDependentColumns{6, 5, 0, 2, 3, 0, 1, 4};

// One dependent's monthly row into the matrix (rows 1-12 set, row 13
// added); true when any value is above zero.
bool fill_dependent(Matrix& a, const Fields& r, bool only_received) {
  bool any = false;
  // For each month, columns 1 to 6 take fields I2_1 to I2_6 with the month suffix, e.g. I2_3 for
  // March is "I2_303".
  for (int m = 1; m <= 12; ++m) {
    for (int t = 1; t <= 6; ++t) {
      Decimal value = r.number("I2_" + std::to_string(t) + mm(m));
      // Unless only received values count (SO_REC), column 5 is the larger of I2_5 and I2_6:
      // received 100.00 and paid 150.00 give 150.00.
      if (t == 5 && !only_received) value = std::max(value, r.number("I2_6" + mm(m)));
      a[static_cast<std::size_t>(m)][static_cast<std::size_t>(t)] = value;
      // Rows 1-12 are assigned but row 13 is added to. A matrix filled for several dependents
      // therefore ends with the last one's months and the sum of all their years.
      a[13][static_cast<std::size_t>(t)] += value;
      if (above_zero(value)) any = true;
    }
  }
  return any;
}

}  // namespace

// Builds one matrix from three sources. Income records of kind P go to column 6, alimony payments
// (codes 30 to 34) go to column 7, and the holder's monthly record fills columns 2 to 5, 8 and 9.
// The totals element is written first, then the twelve months.
void rend_pf_titular(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // A value-initialised 14 by 10 matrix: rows 1-12 are the months and row 13 the year, while row 0
  // and column 0 stay zero.
  Matrix a{};
  // Adds to one month and to the year row at once.
  auto add = [&](int m, int column, const Decimal& value) {
    a[static_cast<std::size_t>(m)][static_cast<std::size_t>(column)] += value;
    a[13][static_cast<std::size_t>(column)] += value;
  };
  // Income of kind P counts unless I1_11 is "N"; its month value is I1_4 with the month suffix,
  // e.g. I1_401 for January.
  for (const Fields& r : ex.rows->incomes)
    if (of_kind(r, "P") && !is(r, "I1_11", "N"))
      for (int m = 1; m <= 12; ++m) add(m, 6, r.number("I1_4" + mm(m)));
  for (const Fields& p : ex.rows->payments) {
    const int code = int_of(p.number("I6_3"));
    if (code >= 30 && code <= 34)
      for (int m = 1; m <= 12; ++m) add(m, 7, p.number("I6_4" + mm(m)));
  }
  // The monthly dependent deduction is the number of dependents times NVALDEPEN, so 2 dependents
  // give twice the constant.
  const Decimal per_dependent = Decimal(ex.dependents) * tax_constant("NVALDEPEN");
  const bool only_received = v.logical("SO_REC");
  for (const Fields& r : ex.rows->monthly) {
    // Only the holder's monthly record (blank CPFDEPEN) is read here; rend_pf_dependente reads the
    // dependents' records.
    if (!is_blank(r.text("CPFDEPEN"))) continue;
    for (int m = 1; m <= 12; ++m) {
      auto& row = a[static_cast<std::size_t>(m)];
      for (int c = 2; c <= 4; ++c) {
        // Column c takes field I2_(c-1): column 2 is I2_1, 3 is I2_2 and 4 is I2_3. These cells
        // are assigned, while the year row adds them.
        row[static_cast<std::size_t>(c)] = r.number("I2_" + std::to_string(c - 1) + mm(m));
        a[13][static_cast<std::size_t>(c)] += row[static_cast<std::size_t>(c)];
      }
      // The deduction applies only to months where column 2 or column 3 is above zero.
      row[5] = above_zero(row[2]) || above_zero(row[3]) ? per_dependent : Decimal();
      a[13][5] += row[5];
      const Decimal received = r.number("I2_5" + mm(m)), paid = r.number("I2_6" + mm(m));
      // Column 9 gets no year total, since pf_totals writes none for it.
      row[9] = paid;
      // With SO_REC set, column 8 is the received amount; otherwise it is the larger of received
      // and paid, e.g. 80.00 and 120.00 give 120.00.
      row[8] = only_received ? received : std::max(received, paid);
      a[13][8] += row[8];
    }
  }
  write_element(w, kRendPFTitular, no_fields(), Close::Open, pf_totals(a, kHolderColumns));
  for (int m = 1; m <= 12; ++m) write_pf_month(w, m, a, kHolderColumns);
  w.end(kRendPFTitular.name);
}

void rend_pf_dependente(XmlWriter& w, const Export& ex) {
  // Without persons, the element is written self-closed with seven zero totals.
  if (ex.persons.empty()) {
    write_element(w, kRendPFDependente, no_fields(), Close::Empty, pf_totals(Matrix{}, kDependentColumns));
    return;
  }
  const bool only_received = ex.session->logical("SO_REC");
  Matrix all{};
  bool any = false;
  // The first pass only sums the year totals over every dependent record and learns whether any
  // value is above zero. The second pass fills a fresh matrix per record and writes an item only
  // for a record with a positive value.
  for (const Fields& r : ex.rows->monthly)
    if (!is_blank(r.text("CPFDEPEN")) && fill_dependent(all, r, only_received)) any = true;
  write_element(w, kRendPFDependente, no_fields(), Close::Open, pf_totals(all, kDependentColumns));
  if (any) {
    for (const Fields& r : ex.rows->monthly) {
      if (is_blank(r.text("CPFDEPEN"))) continue;
      Matrix a{};
      if (!fill_dependent(a, r, only_received)) continue;
      // The item stays open for the nested rendimentos, and the two close in reverse order.
      write_element(w, item(kPFDependenteItem), r, Close::Open);
      write_element(w, kRendimentos, no_fields(), Close::Open, pf_totals(a, kDependentColumns));
      for (int m = 1; m <= 12; ++m) write_pf_month(w, m, a, kDependentColumns);
      w.end(kRendimentos.name);
      w.end("item");
    }
  }
  w.end(kRendPFDependente.name);
}

// ---- rendAcm -----------------------------------------------------------------------------------

void rend_acm(XmlWriter& w, const Export& ex) {
  // Runs for the holder, then for the dependents. It collects the records of kind A, splits their
  // sums by tax option, and writes the list with its thirteen totals; when any income is above
  // zero, it adds one item per record.
  write_element(w, kRendAcm, no_fields(), Close::Open);
  for (const bool holder : {true, false}) {
    std::vector<const Fields*> records;
    for (const Fields& r : ex.rows->incomes)
      if (of_kind(r, "A") && is(r, "I1_11", "N") != holder) records.push_back(&r);
    struct Totals {
      Decimal pension, due, withheld, alimony, income;
    } adjustment, exclusive;
    for (const Fields* r : records) {
      // TIPOCR "N" goes to the exclusive totals and anything else to the adjustment totals. Only
      // exclusive records add I1_20 as tax due.
      Totals& t = is(*r, "TIPOCR", "N") ? exclusive : adjustment;
      t.pension += r->number("I1_6");
      t.withheld += r->number("I1_5");
      t.alimony += r->number("I1_12");
      t.income += r->number("I1_4");
      if (&t == &exclusive) t.due += r->number("I1_20");
    }
    const ElementDecl& list = holder ? kAcmTitular : kAcmDependente;
    // Each combined total is adjustment plus exclusive, e.g. 300.00 and 200.00 give 500.00.
    write_element(w, list, no_fields(), Close::Open,
                  {{"totaisContribuicaoPrevOficial", money(adjustment.pension + exclusive.pension)},
                   {"totaisContribuicaoPrevOficialAjuste", money(adjustment.pension)},
                   {"totaisContribuicaoPrevOficialExclusiva", money(exclusive.pension)},
                   {"totaisImpostoDevidoRRA", money(exclusive.due)},
                   {"totaisImpostoRetidoFonte", money(adjustment.withheld + exclusive.withheld)},
                   {"totaisImpostoRetidoFonteAjuste", money(adjustment.withheld)},
                   {"totaisImpostoRetidoFonteExclusiva", money(exclusive.withheld)},
                   {"totaisPensaoAlimenticia", money(adjustment.alimony + exclusive.alimony)},
                   {"totaisPensaoAlimenticiaAjuste", money(adjustment.alimony)},
                   {"totaisPensaoAlimenticiaExclusiva", money(exclusive.alimony)},
                   {"totaisRendRecebidos", money(adjustment.income + exclusive.income)},
                   {"totaisRendRecebidosAjuste", money(adjustment.income)},
                   {"totaisRendRecebidosExclusiva", money(exclusive.income)}});
    // Once the side's income total is above zero, every record of the side is written, including
    // records with zero income.
    if (above_zero(adjustment.income + exclusive.income)) {
      for (const Fields* r : records) {
        write_element(w, item(holder, kAcmTitularItem, kAcmDependenteItem), *r, Close::Open);
        // Every item gets its alimony list, but the list holds an item only when I1_12 is above
        // zero.
        write_element(w, kAcmAlimony, *r, Close::Open);
        if (above_zero(r->number("I1_12"))) {
          // The recipient is the first person whose CPF is the alimony's (a blank CPF names nobody).
          const std::string cpf = trim(r->text("I1_22"));
          std::string name;
          for (const Fields& p : ex.rows->persons)
            if (!cpf.empty() && trim(p.text("CPFDEPEN")) == cpf) {
              name = p.text("NOMEDEPEN");
              break;
            }
          write_element(w, item(kAcmAlimonyItem), *r, Close::Empty, {{"alimentando", format_text(F::Text, name)}});
        }
        w.end(kAcmAlimony.name);
        w.end("item");
      }
    }
    w.end(list.name);
  }
  w.end(kRendAcm.name);
}

// ---- rendIsentos, rendTributacaoExclusiva ----------------------------------------------------

namespace {

// The total is the session value named by list.total or, when that name is empty, the sum of
// list.field over the savings lines. Items are written only when the total is above zero.
void write_detail_list(XmlWriter& w, const Export& ex, const NamedValues& v, const DetailList& list) {
  Decimal total;
  if (list.total.empty()) {
    for (const Fields& line : ex.rows->savings) total += line.number(list.field);
  } else {
    total = v.number(list.total);
  }
  w.start(ElementDecl{list.element, kDetailListAttrs},
          std::vector<std::string>{std::string(list.tipo_itens), money(total)}, Close::Open);
  if (above_zero(total)) {
    // The holder's CPF is formatted once and used for every item of kind J.
    const std::string holder_cpf = form_cpf(v.text("CPF"));
    if (list.rows == Rows::Lines) {
      for (const Fields& line : ex.rows->savings)
        if (above_zero(line.number(list.field)))
          write_element(w, item(list.item), line, Close::Empty, {{"valor", money(line.number(list.field))}});
    } else {
      for (const Fields& r : ex.rows->incomes) {
        const std::string kind = trim(r.text("I1_1"));
        // An empty kinds string takes every record. Otherwise the trimmed kind must be a single
        // character found in it, so "JD" takes "J" and "D" but not "P".
        if (!list.kinds.empty() && (kind.size() != 1 || list.kinds.find(kind) == std::string_view::npos)) continue;
        const Decimal value = r.number(list.field);
        if (!above_zero(value)) continue;
        // Dependent income items carry no beneficiary or kind.
        if (list.rows == Rows::DependentIncome) {
          write_element(w, item(list.item), r, Close::Empty, {{"valor", money(value)}});
          continue;
        }
        // Kind J writes the holder's CPF and "Titular"; any other kind writes the record's I1_8
        // and "Dependente".
        const bool titular = kind == "J";
        write_element(w, item(list.item), r, Close::Empty,
                      {{"cpfBeneficiario", titular ? holder_cpf : form_cpf(r.text("I1_8"))},
                       {"tipo", titular ? "Titular" : "Dependente"},
                       {"valor", money(value)}});
      }
    }
  }
  w.end(list.element, TagText{.leading_blank = list.blank_before_end});
}

}  // namespace

void rend_isentos(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kRendIsentos, v, Close::Open);
  for (const DetailList& list : kExemptLists) write_detail_list(w, ex, v, list);
  w.end(kRendIsentos.name);
}

void rend_tributacao_exclusiva(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kRendTribExcl, v, Close::Open);
  for (const DetailList& list : kExclusiveLists) write_detail_list(w, ex, v, list);
  w.end(kRendTribExcl.name);
}

// Every value comes from the session, not from the layered values.
void imposto_pago(XmlWriter& w, const Export& ex) { write_element(w, kImpostoPago, *ex.session, Close::Empty); }

// ---- dependentes, alimentandos, herdeiros -----------------------------------------------------

namespace {

enum class PersonList : unsigned char { Dependents, Recipients, Heirs };

void write_persons(XmlWriter& w, const Export& ex, PersonList which) {
  static constexpr struct {
    std::string_view element, tipo_itens;
  } kLists[] = {
      {"dependentes", "serpro.ppgd.irpf.dependentes.Dependente"},
      {"alimentandos", "serpro.ppgd.irpf.alimentandos.Alimentando"},
      {"herdeiros", "serpro.ppgd.irpf.herdeiros.Herdeiro"},
  };
  // kLists is indexed by the enum value, so PersonList's order must match the table's order.
  const auto& list = kLists[static_cast<std::size_t>(which)];
  write_typed(w, list.element, list.tipo_itens, Close::Open);
  for (const Fields& p : ex.rows->persons) {
    // Persons without a name are skipped in every list. CODIDEPEN then decides the list: up to 97
    // are dependents, 98 and 99 are alimony recipients, and 100 and above are heirs.
    if (is_blank(p.text("NOMEDEPEN"))) continue;
    const int code = int_of(p.number("CODIDEPEN"));
    switch (which) {
      case PersonList::Dependents:  // codes up to 97
        if (code <= 97) write_element(w, item(kDependenteItem), p, Close::Empty);
        break;
      case PersonList::Recipients:  // alimony recipients: 98 resident, 99 not
        if (code == 98 || code == 99)
          write_element(w, item(kAlimentandoItem), p, Close::Empty, {{"residente", code == 98 ? "1" : "0"}});
        break;
      case PersonList::Heirs:
        if (code >= 100) write_element(w, item(kHerdeiroItem), p, Close::Empty);
        break;
    }
  }
  // Only the heirs' closing tag gets a leading blank.
  w.end(list.element, TagText{.leading_blank = which == PersonList::Heirs});
}

}  // namespace

void dependentes(XmlWriter& w, const Export& ex) { write_persons(w, ex, PersonList::Dependents); }
void alimentandos(XmlWriter& w, const Export& ex) { write_persons(w, ex, PersonList::Recipients); }
void herdeiros(XmlWriter& w, const Export& ex) { write_persons(w, ex, PersonList::Heirs); }

// ---- pagamentos, doacoes ----------------------------------------------------------------------

void pagamentos(XmlWriter& w, const Export& ex) {
  // ultimoIndiceGerado comes from ex.payments.last_index(), not from the index counted below.
  const LayeredValues v = ex.values();
  write_element(w, kPagamentos, v, Close::Open,
                {{"totalPensaoCartoral", money(ex.payments.deed_alimony)},
                 {"ultimoIndiceGerado", form_plain(Decimal(ex.payments.last_index()))}});
  // index counts only the payments that are written, so it runs 1, 2, 3 without gaps where
  // payments were skipped.
  int index = 0;
  for (const Fields& p : ex.rows->payments) {
    if (is_blank(p.text("I6_1"))) continue;
    const int code = int_of(p.number("I6_3"));
    // 0 is reported (Export::notices); 39-49, 80 and 81 are donations, 90 and 98 written elsewhere or never.
    if (code == 0 || code == 90 || code == 98 || (code >= 39 && code <= 49) || code == 80 || code == 81) continue;
    ++index;
    int written = code;
    // Some codes are renumbered, e.g. 93 is written as 62 and 97 as 99, and the renumbered code
    // drives everything below.
    for (const auto& [from, to] : kWrittenCodes)
      if (code == from) written = to;
    // The non-deductible part is read from I6_5 only for written codes below 30 or equal to 50;
    // every other code writes zero.
    const Decimal part = written < 30 || written == 50 ? p.number("I6_5") : Decimal();
    // I6_6 names a person by number. 0 means the holder (T). Any other number is a dependent (D),
    // or an alimony recipient (A) when the matching person's code is 98 or 99. A number with no
    // matching person stays D with an empty name and CPF.
    const int number = int_of(p.number("I6_6"));
    char kind = 'T';
    std::string name, cpf;
    if (number != 0) {
      kind = 'D';
      const auto person = std::find_if(ex.persons.begin(), ex.persons.end(),
                                       [&](const PersonRef& r) { return r.number == number; });
      if (person != ex.persons.end()) {
        name = person->name;
        cpf = person->cpf;
        if (person->code == 98 || person->code == 99) kind = 'A';
      }
    }
    const bool domestic = written == 50;
    const bool alimony = written >= 30 && written <= 34;
    // Code 50 swaps the numbers: niBeneficiario reads I6_7 and nitEmpregadoDomestico reads I6_2.
    // cpfAlimentando stays empty for the alimony codes 30 to 34.
    write_element(w, item(kPagamentoItem), p, Close::Empty,
                  {{"codigo", two_digits(written)},
                   {"cpfAlimentando", kind == 'A' && !alimony ? form_cpf(cpf) : ""},
                   {"cpfDependente", kind == 'D' ? form_cpf(cpf) : ""},
                   {"dependenteOuAlimentando", format_text(F::Text, name)},
                   {"indice", form_plain(Decimal(index))},
                   {"niBeneficiario", digits_only(p.text(domestic ? "I6_7" : "I6_2"))},
                   {"nitEmpregadoDomestico", domestic ? digits_only(p.text("I6_2")) : ""},
                   {"nomeBeneficiario", format_text(F::Text, blank_punctuation(p.text("I6_1")))},
                   {"parcelaNaoDedutivel", money(part)},
                   {"tipo", std::string(1, kind)}});
  }
  w.end(kPagamentos.name);
}

void doacoes(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kDoacoes, v, Close::Open,
                {{"ultimoIndiceGerado", form_plain(Decimal(ex.payments.incentive_count))}});
  for (const Fields& p : ex.rows->payments) {
    const int code = int_of(p.number("I6_3"));
    if (!((code >= 40 && code <= 49) || code == 80 || code == 81)) continue;
    // The given codigo overrides the record's own: 49 is written as 99, and every other donation
    // code is kept.
    write_element(w, item(kDoacaoItem), p, Close::Empty,
                  {{"codigo", form_plain(Decimal(code == 49 ? 99 : code))},
                   {"nomeBeneficiario", format_text(F::Text, blank_punctuation(p.text("I6_1")))}});
  }
  w.end(kDoacoes.name);
}

// ---- espolio ----------------------------------------------------------------------------------

void espolio(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // A blank inventory CPF or a departure declaration (DECSAIDA "S") writes both elements with one
  // empty value per attribute.
  if (is_blank(v.text("CPFINVENT")) || is(v, "DECSAIDA", "S")) {
    w.start(kEspolio, std::vector<std::string>(kEspolio.attrs.size()), Close::Open);
    w.start(kEscrituracao, std::vector<std::string>(kEscrituracao.attrs.size()), Close::Empty);
  } else {
    // "2" when MORTE2 is not "S"; with MORTE2 "S", "1" for a joint inventory (INVCONJ "S") and "0"
    // otherwise.
    const char* both = !is(v, "MORTE2", "S") ? "2" : is(v, "INVCONJ", "S") ? "1" : "0";
    write_element(w, kEspolio, v, Close::Open, {{"morteAmbosConjugesInventarioConjunto", both}});
    write_element(w, kEscrituracao, v, Close::Empty, {{"cnpjCartorio", form_cnpj(v.text("CNPJCARTO"))}});
  }
  w.end(kEspolio.name);
}

// ---- resumo -----------------------------------------------------------------------------------

void resumo(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  // Order inside resumo: outrasInformacoes, calculoImposto with identificadorDec inside it,
  // rendimentosTributaveisDeducoes, then identificadorDeclaracao.
  w.open("resumo");
  write_element(w, kOutrasInformacoes, v, Close::Empty,
                {{"totalDoacoesCampanhasEleitorais", money(ex.payments.electoral)}});

  // Bank of the refund or of the automatic debit.  The agency is laid into
  // "@ !!!!!-!" and its first five characters kept: a five-digit agency
  // loses a leading zero (012345 is agency 1234, check digit 5).
  const std::string stored_agency = v.text("AGENCIA"), account = v.text("CONTACO");
  std::string agency = trim(cp850::upper(padr(stored_agency, 5)));
  if (agency.size() == 5 && agency.front() == '0') agency.erase(0, 1);
  std::string agency_digit = trim(substr(stored_agency, 6, 1));
  std::string bank = trim(v.text("BANCO"));
  // The account number is the first 13 characters without punctuation; its check digits are the
  // two characters substr takes from position 14.
  std::string account_number = trim(blank_punctuation(left(account, 13)));
  std::string account_digits = trim(substr(account, 14, 2));
  const bool quotas = above_zero(v.number("QTD_QUOTA"));
  std::string debit = "N", first_quota = "0";
  // With automatic debit authorised, debit is "autorizado" and the bank data stays; the
  // first-quota flag becomes "1" only with quotas and before a fixed cut-off day. Without
  // automatic debit but with quotas, every bank field is emptied. With neither, the bank data
  // stays.
  if (is(v, "DEBITAUT", "S")) {
    debit = "autorizado";
    if (quotas && ex.at.today < *Date::from_ymd(2013, 4, 1)) first_quota = "1";
  } else if (quotas) {
    agency.clear();
    agency_digit.clear();
    bank.clear();
    account_number.clear();
    account_digits.clear();
  }
  write_element(w, kCalculoImposto, v, Close::Open,
                {{"agencia", agency},
                 {"banco", bank},
                 {"contaCredito", account_number},
                 {"debitoAutomatico", debit},
                 {"dvAgencia", agency_digit},
                 {"dvContaCredito", account_digits},
                 {"indicadorPrimeiraQuota", first_quota}});
  // Built once from the session and the stamp, then written both as identificadorDec and as
  // identificadorDeclaracao.
  const Given identification = identification_given(v, ex.stamp);
  write_element(w, ElementDecl{"identificadorDec", identification_attrs()}, v, Close::Empty, identification);
  w.end(kCalculoImposto.name);
  write_element(w, kRendTribDeducoes, v, Close::Empty);
  write_element(w, ElementDecl{"identificadorDeclaracao", identification_attrs()}, v, Close::Empty, identification,
                TagText{.leading_blank = true});
  w.end("resumo");
}

// ---- colecaoEstatutoCriancaAdolescente, comparativo, doacoesEleitorais, saida -----------------

void estatuto_crianca_adolescente(XmlWriter& w, const Export& ex) {
  write_element(w, kEca, no_fields(), Close::Open,
                {{"totalDeducaoIncentivoBruto", money(ex.payments.eca_gross)},
                 {"totalDeducaoIncentivoLiquido", money(ex.payments.eca_net)}});
  // Only payments of code 39 become items, and only when eca_count is above zero.
  if (ex.payments.eca_count > 0) {
    for (const Fields& p : ex.rows->payments) {
      if (int_of(p.number("I6_3")) != 39) continue;
      const std::string name = p.text("I6_1");
      std::string fund(kNationalFund), state, city, type;
      // The name prefix picks the fund type: N and E keep the national fund, and any other name is
      // municipal and reads its fund from I6_2.
      if (name.starts_with("Nacional")) {
        type = "N";
      } else if (name.starts_with("Estadual")) {
        type = "E";
        state = substr(name, 12, 2);
      } else {
        type = "M";
        const int p_dash = at(" - ", name);
        state = substr(name, p_dash + 3, 2);
        city = left(name, p_dash);
        fund = p.text("I6_2");
      }
      write_element(w, item(kEcaItem), p, Close::Empty,
                    {{"cnpjFundo", format_text(F::Raw, fund)},
                     {"municipio", format_text(F::Text, fund)},
                     {"nomeMunicipio", format_text(F::Text, city)},
                     {"tipoFundo", type},
                     {"uf", format_text(F::Raw, state)}});
    }
  }
  w.end(kEca.name);
}

// Every attribute reads the layered values, including the simplified base I13_08 minus DESPADRAO.
void comparativo(XmlWriter& w, const Export& ex) { write_element(w, kComparativo, ex.values(), Close::Empty); }

void doacoes_eleitorais(XmlWriter& w, const Export& ex) {
  write_element(w, kEleitorais, no_fields(), Close::Open, {{"totalDoacoes", money(ex.payments.electoral)}});
  // Payments of code 98 become electoral items, with the name's punctuation blanked.
  for (const Fields& p : ex.rows->payments)
    if (int_of(p.number("I6_3")) == 98)
      write_element(w, item(kEleitoralItem), p, Close::Empty,
                    {{"nome", format_text(F::Text, blank_punctuation(p.text("I6_1")))}});
  w.end(kEleitorais.name);
}

// Every value comes from the session's estate and departure fields.
void saida(XmlWriter& w, const Export& ex) { write_element(w, kSaida, *ex.session, Close::Empty); }

void copia_identificador(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  // The closing copy uses the same identification attributes and given values as the two in
  // resumo.
  write_element(w, ElementDecl{"copiaIdentificador", identification_attrs()}, v, Close::Empty,
                identification_given(v, ex.stamp));
}

}  // namespace sections

// ---- The document -------------------------------------------------------------------------------

void write_document_start(XmlWriter& w, const Export& ex) {
  // The root stays open until write_declaration writes "classe"'s end.
  write_element(w, sections::kClasse, sections::no_fields(), Close::Open,
                {{"xmlns", std::string(kDeclarationNamespace)}, {"dataHoraSalvamento", ex.stamp}});
}

void write_section(XmlWriter& w, const Export& ex, Section s) {
  using namespace sections;
  // Each enumerator of Section has its own case, and each case returns the writer's result.
  switch (s) {
    case Section::Contribuinte: return contribuinte(w, ex);
    case Section::Conjuge: return conjuge(w, ex);
    case Section::RendPJ: return rend_pj(w, ex);
    case Section::RendPJComExigibilidade: return rend_pj_exigibilidade(w, ex);
    case Section::RendPFTitular: return rend_pf_titular(w, ex);
    case Section::RendPFDependente: return rend_pf_dependente(w, ex);
    case Section::RendAcm: return rend_acm(w, ex);
    case Section::RendIsentos: return rend_isentos(w, ex);
    case Section::RendTributacaoExclusiva: return rend_tributacao_exclusiva(w, ex);
    case Section::ImpostoPago: return imposto_pago(w, ex);
    case Section::Dependentes: return dependentes(w, ex);
    case Section::Alimentandos: return alimentandos(w, ex);
    case Section::Herdeiros: return herdeiros(w, ex);
    case Section::Pagamentos: return pagamentos(w, ex);
    case Section::Doacoes: return doacoes(w, ex);
    case Section::Bens: return bens(w, ex);
    case Section::Dividas: return dividas(w, ex);
    case Section::Espolio: return espolio(w, ex);
    case Section::Resumo: return resumo(w, ex);
    case Section::EstatutoCriancaAdolescente: return estatuto_crianca_adolescente(w, ex);
    case Section::Comparativo: return comparativo(w, ex);
    case Section::DoacoesEleitorais: return doacoes_eleitorais(w, ex);
    case Section::Saida: return saida(w, ex);
    case Section::VariableIncome: return variable_income_without_records(w);
    case Section::AtividadeRural: return rural_without_activity(w);
    case Section::GanhosDeCapital: return capital_gains_without_records(w);
    case Section::MoedaEstrangeira: return moeda_estrangeira(w);
    case Section::CopiaIdentificador: return copia_identificador(w, ex);
  }
}

void write_declaration(XmlWriter& w, const Export& ex, const LaterSections& later) {
  // The declaration and the root come first, and the sections follow in kOutline order.
  w.declaration(true);
  write_document_start(w, ex);
  for (const Section s : kOutline) {
    if (s == Section::VariableIncome && later.variable_income) {
      later.variable_income(w);
    } else if (s == Section::AtividadeRural && later.rural) {
      later.rural(w);
    } else if (s == Section::GanhosDeCapital && later.capital_gains) {
      later.capital_gains(w);
    } else {
      write_section(w, ex, s);
    }
  }
  w.end("classe");
}

}  // namespace kx
