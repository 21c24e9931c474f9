// The income from companies of the declaration document ("rendPJ",
// "rendPJComExigibilidade"): the holder's and the dependents' payers with
// their totals, and the income whose tax is suspended by a court.
#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// The document total has no source. rend_pj gives it as holder income plus dependent income from
// the Export, e.g. 1000.00 and 250.00 give 1250.00.
constexpr AttrDecl kRendPJAttrs[] = {{"totalRendRecebPessoaJuridica", F::Money}};
constexpr ElementDecl kRendPJ{"rendPJ", kRendPJAttrs};

// The holder's list reads only two attributes itself: the literal tipoItens and the thirteenth
// salary I4_01. rend_pj gives the other four from ex.holder.
constexpr AttrDecl kRendPJTitularAttrs[] = {
    {"niMaiorFontePagadora", F::Raw},
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpj.RendPJTitular"},
    {"totaisContribuicaoPrevOficial", F::Money},
    {"totaisDecimoTerceiro", F::Money, "I4_01"},
    {"totaisImpostoRetidoFonte", F::Money},
    {"totaisRendRecebidoPJ", F::Money},
};
// Same shape as the holder's list; apart from tipoItens, only the thirteenth-salary source differs
// (I4_07 instead of I4_01).
constexpr AttrDecl kRendPJDependenteAttrs[] = {
    {"niMaiorFontePagadora", F::Raw},
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpj.RendPJDependente"},
    {"totaisContribuicaoPrevOficial", F::Money},
    {"totaisDecimoTerceiro", F::Money, "I4_07"},
    {"totaisImpostoRetidoFonte", F::Money},
    {"totaisRendRecebidoPJ", F::Money},
};
constexpr ElementDecl kRendPJTitular{"colecaoRendPJTitular", kRendPJTitularAttrs};
constexpr ElementDecl kRendPJDependente{"colecaoRendPJDependente", kRendPJDependenteAttrs};

// Each item reads its attributes straight from one income record: payer name I1_2, payer number
// I1_3 and the amounts I1_4 to I1_7. The dependent form adds cpfDependente from I1_8.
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

// Apart from tipoItens, these lists have no sourced attributes; rend_pj_exigibilidade gives both
// totals from the Export.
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
constexpr ElementDecl kExigTitular{"colecaoRendPJComExigibilidadeTitular", kExigTitularAttrs};
constexpr ElementDecl kExigDependente{"colecaoRendPJComExigibilidadeDependente", kExigDependenteAttrs};
// Suspended income is I1_19 and the judicial deposit is I1_20 of the same income record.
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

}  // namespace

// The loop runs over true, then false, so the holder's list comes before the dependents'. Each
// list is opened, filled from the income records of kind "J" or "D", and closed before the next
// one starts.
void rend_pj(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  // Left open so both lists nest inside it; the matching end follows the loop.
  write_element(w, kRendPJ, v, Close::Open,
                {{"totalRendRecebPessoaJuridica", money(ex.holder.income + ex.dependent.income)}});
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
      // A record is skipped when it names no payer (blank I1_2 and I1_3) or when all four amounts
      // I1_4 to I1_7 are zero. A record with a payer and only 10.00 of withheld tax is still
      // written. Suspended income is not checked here, so a record that has only I1_19 appears
      // only under rend_pj_exigibilidade.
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
  // Opened with no attributes. The lists read no_fields(), so only the literal and the two given
  // totals get values.
  w.open("rendPJComExigibilidade");
  for (const bool holder : {true, false}) {
    const CompanyIncome& side = holder ? ex.holder : ex.dependent;
    const ElementDecl& list = holder ? kExigTitular : kExigDependente;
    write_element(w, list, no_fields(), Close::Open,
                  {{"totaisDepositoJudicial", money(side.deposits)},
                   {"totaisRendPJExigSuspensa", money(side.suspended)}});
    // Items are looked for only when a side's suspended total or deposit total is above zero;
    // otherwise the list is opened and closed empty. A record is then kept when I1_19 or I1_20 is
    // above zero, e.g. 0 and 300.00 keep it.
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

}  // namespace sections
}  // namespace kx
