// The tax computed by the declaration document: the tax paid ("impostoPago"),
// the summary ("resumo": other information, the computation with the bank of
// the refund or debit, the taxable income and deductions, the identification),
// the comparison of the two ways of declaring ("comparativo") and the copy of
// the identification at the document's end ("copiaIdentificador").
#include "domain/tax_year.h"
#include "interchange/element_helpers.h"
#include "platform/core/cp850.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// The sources are named values or sums of them, such as "I13_27+I13_28", and "0" writes zero. All
// of these are read from the session's values by imposto_pago.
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
constexpr ElementDecl kImpostoPago{"impostoPago", kImpostoPagoAttrs};

// totalDoacoesCampanhasEleitorais has no source, so its value comes from resumo, which takes it
// from the electoral payments.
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
constexpr ElementDecl kOutrasInformacoes{"outrasInformacoes", kOutrasInformacoesAttrs};

// The seven Raw attributes without a source hold the bank data, the debit flag and the first-quota
// flag, which resumo supplies. The rest are read from named values. saldoImpostoPagar and
// numQuotas both read QTD_QUOTA, one as money and one as a count.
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
constexpr ElementDecl kRendTribDeducoes{"rendimentosTributaveisDeducoes", kRendTribDeducoesAttrs};

// This compares the complete and simplified ways of declaring. The simplified base is the total
// taxable income I13_08 less DESPADRAO, and the complete base is I13_20.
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

}  // namespace

// This reads from the session's named values directly, whereas the other sections here read
// ex.values().
void imposto_pago(XmlWriter& w, const Export& ex) { write_element(w, kImpostoPago, *ex.session, Close::Empty); }

void resumo(XmlWriter& w, const Export& ex) {
  // The values are taken once and serve every element of the summary, so all of them see the same
  // snapshot.
  const LayeredValues v = ex.values();
  w.open("resumo");
  // The electoral donations total comes from the export's payments rather than from a named value.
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
  std::string account_number = trim(blank_punctuation(left(account, 13)));
  std::string account_digits = trim(substr(account, 14, 2));
  // Quotas exist only when QTD_QUOTA is above zero. This flag decides the first-quota indicator
  // and whether the bank data survives.
  const bool quotas = above_zero(v.number("QTD_QUOTA"));
  std::string debit = "N", first_quota = "0";
  // With automatic debit, debitoAutomatico becomes "autorizado". The first-quota indicator is "1"
  // only when there are quotas and today is before the tax year's debit deadline; otherwise it
  // stays "0".
  if (is(v, "DEBITAUT", "S")) {
    debit = "autorizado";
    if (quotas && ex.at.today < tax_year().debit_deadline) first_quota = "1";
  } else if (quotas) {
    // When quotas are paid without automatic debit, all five bank fields are written empty.
    // Without quotas, the bank data stays in the element.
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
  // The identification values are built once and serve both identificadorDec and
  // identificadorDeclaracao, so the two carry the same values.
  const Given identification = identification_given(v, ex.stamp);
  write_element(w, ElementDecl{"identificadorDec", identification_attrs()}, v, Close::Empty, identification);
  w.end(kCalculoImposto.name);
  write_element(w, kRendTribDeducoes, v, Close::Empty);
  // The leading blank before "<" follows the tag form defined by TagText.
  write_element(w, ElementDecl{"identificadorDeclaracao", identification_attrs()}, v, Close::Empty, identification,
                TagText{.leading_blank = true});
  w.end("resumo");
}

void comparativo(XmlWriter& w, const Export& ex) { write_element(w, kComparativo, ex.values(), Close::Empty); }

void copia_identificador(XmlWriter& w, const Export& ex) {
  // This writes the same identification attributes as the summary, built again from the values and
  // the export's stamp.
  const LayeredValues v = ex.values();
  write_element(w, ElementDecl{"copiaIdentificador", identification_attrs()}, v, Close::Empty,
                identification_given(v, ex.stamp));
}

}  // namespace sections
}  // namespace kx
