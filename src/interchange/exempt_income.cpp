// The exempt income and the income taxed exclusively at source of the
// declaration document ("rendIsentos", "rendTributacaoExclusiva"), each with
// its detail lists: the payers' items, the lines of the savings table or a
// dependent's income.
#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// Each attribute names the session value it is read from. totalInformado is the sum of the four
// Informado sources, and outrosBensImoveisGCAPTransportado and outrosBensImoveisTransportado both
// read I3_04REDUC.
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
constexpr ElementDecl kRendTribExcl{"rendTributacaoExclusiva", kRendTribExclAttrs};

// The detail lists (auxiliary tables of the authority program).
constexpr AttrDecl kDetailListAttrs[] = {{"tipoItens", F::Literal}, {"totais", F::Money}};
// Items of a payer (table 2): beneficiary, kind and value are given.
constexpr AttrDecl kPayerCnpjItem[] = {
    {"cnpjEmpresa", F::Raw, "I1_3"}, {"cpfBeneficiario", F::Cpf}, {"nomeFonte", F::Text, "I1_2"},
    {"tipo", F::Literal},            {"valor", F::Money},
};
// This is kPayerCnpjItem with the payer under niEmpresa. cpfBeneficiario, tipo and valor have no
// sources, because write_detail_list supplies them for payer rows.
constexpr AttrDecl kPayerNiItem[] = {
    {"cpfBeneficiario", F::Cpf}, {"niEmpresa", F::Raw, "I1_3"}, {"nomeFonte", F::Text, "I1_2"},
    {"tipo", F::Literal},        {"valor", F::Money},
};
// This has the same shape, for the donor of a transfer; I1_3 and I1_2 give the donor's number and
// name here.
constexpr AttrDecl kDonorItem[] = {
    {"cpfBeneficiario", F::Cpf}, {"niDoadorEspolio", F::Raw, "I1_3"}, {"nomeDoadorEspolio", F::Text, "I1_2"},
    {"tipo", F::Literal},        {"valor", F::Money},
};
// It holds only the three fields that payer rows override, so nothing is read from the income row
// itself.
constexpr AttrDecl kBeneficiaryItem[] = {{"cpfBeneficiario", F::Cpf}, {"tipo", F::Literal}, {"valor", F::Money}};
// Items of a line of table 14, and of a dependent's income of table 2.
constexpr AttrDecl kLineItem[] = {{"especificacao", F::Text, "DESCRICAO"}, {"valor", F::Money}};
// It has no cpfBeneficiario or tipo, because dependent income rows override valor only.
constexpr AttrDecl kDependentIncomeItem[] = {{"especificacao", F::Text, "I1_2"}, {"valor", F::Money}};

// Rows chooses which rows a list walks: Payers and DependentIncome walk the income rows, and Lines
// walks the savings rows.
enum class Rows : unsigned char { Payers, Lines, DependentIncome };

// A DetailList describes one list nested in a section: its element, its tipoItens string, where
// its total comes from, which rows and income kinds it takes, the column read as each item's
// value, and the item's attributes.
struct DetailList {
  std::string_view element;
  std::string_view tipo_itens;
  std::string_view total;  // a session value; "" for the sum of `field` over the lines of table 14
  Rows rows;
  std::string_view kinds;  // income kinds taken ("JD", "D"); "" every kind
  std::string_view field;  // each item's value, which must be above zero
  std::span<const AttrDecl> item;
  // This adds a leading blank to the closing tag; only parcIsentaAposentadoria sets it.
  bool blank_before_end = false;
};

// These strings are written as the tipoItens of the detail lists.
constexpr std::string_view kDetailed = "serpro.ppgd.irpf.ItemQuadroTransporteDetalhado";
constexpr std::string_view kAuxiliary = "serpro.ppgd.irpf.ItemQuadroAuxiliar";
constexpr std::string_view kGains = "serpro.ppgd.irpf.ItemQuadroGanhosAcoesOuro";

// The lists are written in this order inside rendIsentos. Only the Lines entries leave total empty
// and sum their column instead.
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
// Every list here is a Lines list summed from the savings rows, each reading its own column.
// outrosQuadroAuxiliar is also a name in kExemptLists, under a different parent.
constexpr DetailList kExclusiveLists[] = {
    {"rendAplicacoesQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "APLICACAO", kLineItem},
    {"outrosQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "OUTTR", kLineItem},
    {"outrosDependentesQuadroAuxiliar", kAuxiliary, "", Rows::Lines, "", "OUTDP", kLineItem},
};

}  // namespace

namespace {

void write_detail_list(XmlWriter& w, const Export& ex, const NamedValues& v, const DetailList& list) {
  Decimal total;
  // This sums the field over every savings row, including rows at or below zero, while only rows
  // above zero become items.
  if (list.total.empty()) {
    for (const Fields& line : ex.rows->savings) total += line.number(list.field);
  } else {
    total = v.number(list.total);
  }
  // Values go by position in kDetailListAttrs, tipoItens then totais. The element is written even
  // when it holds no items.
  w.start(ElementDecl{list.element, kDetailListAttrs},
          std::vector<std::string>{std::string(list.tipo_itens), money(total)}, Close::Open);
  // A total of zero or less writes no items, whatever the rows hold.
  if (above_zero(total)) {
    // The holder's CPF is formatted once, for every row of kind J.
    const std::string holder_cpf = form_cpf(v.text("CPF"));
    if (list.rows == Rows::Lines) {
      for (const Fields& line : ex.rows->savings)
        if (above_zero(line.number(list.field)))
          write_element(w, item(list.item), line, Close::Empty, {{"valor", money(line.number(list.field))}});
    } else {
      // Payers and DependentIncome both walk the income rows; the kinds filter and a value above
      // zero decide which rows are written.
      for (const Fields& r : ex.rows->incomes) {
        const std::string kind = trim(r.text("I1_1"));
        // With kinds "JD", the kinds "J" and "D" pass, while "JD" and "" fail the size check.
        // Without that check an empty kind would pass, since find of an empty string returns 0.
        if (!list.kinds.empty() && (kind.size() != 1 || list.kinds.find(kind) == std::string_view::npos)) continue;
        // This is the list's field column of the income row; a value of zero or less skips the
        // row.
        const Decimal value = r.number(list.field);
        if (!above_zero(value)) continue;
        if (list.rows == Rows::DependentIncome) {
          write_element(w, item(list.item), r, Close::Empty, {{"valor", money(value)}});
          continue;
        }
        // Only kind J is the holder. Any other kind, including in lists with no kinds filter, is a
        // dependent whose CPF comes from I1_8.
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

// The section's attributes come from the layered values; each exempt list is then nested inside
// before the element closes.
void rend_isentos(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kRendIsentos, v, Close::Open);
  for (const DetailList& list : kExemptLists) write_detail_list(w, ex, v, list);
  w.end(kRendIsentos.name);
}

// This has the same shape as rend_isentos, with the exclusive-taxation attributes and lists.
void rend_tributacao_exclusiva(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kRendTribExcl, v, Close::Open);
  for (const DetailList& list : kExclusiveLists) write_detail_list(w, ex, v, list);
  w.end(kRendTribExcl.name);
}

}  // namespace sections
}  // namespace kx
