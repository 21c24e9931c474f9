// The income received cumulatively of the declaration document ("rendAcm"):
// the holder's and the dependents' records with their totals, split between
// the annual adjustment and the taxation at source, and each record's alimony.
#include <vector>

#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// The root element that wraps both the holder's and the dependents' lists.
constexpr AttrDecl kRendAcmAttrs[] = {{"totalRendRecebAcumuladamente", F::Money, "0"}};
constexpr ElementDecl kRendAcm{"rendAcm", kRendAcmAttrs};
// Shared by the holder's and the dependents' lists so both carry the same 13 totals. It is
// undefined right after use.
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
// Opened inside every record, with an item inside it only when the record has alimony above zero.
constexpr AttrDecl kAcmAlimonyAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpf.ItemQuadroPensaoAlimenticia"},
    {"totais", F::Money, "I1_12"},
};
constexpr ElementDecl kAcmAlimony{"pensaoAlimenticiaQuadroAuxiliar", kAcmAlimonyAttrs};
constexpr AttrDecl kAcmAlimonyItem[] = {{"alimentando", F::Text}, {"valor", F::Money, "I1_12"}};

}  // namespace

void rend_acm(XmlWriter& w, const Export& ex) {
  write_element(w, kRendAcm, no_fields(), Close::Open);
  // The holder's list is written first, then the dependents'. A record of kind "A" goes to the
  // holder when I1_11 is anything but "N", and to the dependents when it is "N".
  for (const bool holder : {true, false}) {
    std::vector<const Fields*> records;
    for (const Fields& r : ex.rows->incomes)
      if (of_kind(r, "A") && is(r, "I1_11", "N") != holder) records.push_back(&r);
    struct Totals {
      Decimal pension, due, withheld, alimony, income;
    } adjustment, exclusive;
    for (const Fields* r : records) {
      // TIPOCR "N" puts a record in the exclusive totals and anything else in the adjustment
      // totals, matching opcaoTributacao's "E"/"A".
      Totals& t = is(*r, "TIPOCR", "N") ? exclusive : adjustment;
      t.pension += r->number("I1_6");
      t.withheld += r->number("I1_5");
      t.alimony += r->number("I1_12");
      t.income += r->number("I1_4");
      // The tax due is summed only from exclusive records, so totaisImpostoDevidoRRA leaves out
      // the adjustment records.
      if (&t == &exclusive) t.due += r->number("I1_20");
    }
    const ElementDecl& list = holder ? kAcmTitular : kAcmDependente;
    // Each grand total is adjustment plus exclusive: with incomes of 100 (adjustment) and 50
    // (exclusive), totaisRendRecebidos is 150, totaisRendRecebidosAjuste is 100 and
    // totaisRendRecebidosExclusiva is 50.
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
    // With total income zero or less, the list still carries its totals but no records.
    if (above_zero(adjustment.income + exclusive.income)) {
      for (const Fields* r : records) {
        // Each record opens an item, then its alimony box, and both are closed in reverse order
        // below.
        write_element(w, item(holder, kAcmTitularItem, kAcmDependenteItem), *r, Close::Open);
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
    // Every list is closed, whether or not it had records.
    w.end(list.name);
  }
  w.end(kRendAcm.name);
}

}  // namespace sections
}  // namespace kx
