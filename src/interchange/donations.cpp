// The donations of the declaration document: the incentive donations
// ("doacoes"), the donations to the children's and adolescents' funds
// ("colecaoEstatutoCriancaAdolescente") and the electoral donations
// ("doacoesEleitorais").
#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// ultimoIndiceGerado has no source; doacoes gives it from the payments' incentive count.
constexpr AttrDecl kDoacoesAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.doacoes.Doacao"},
    {"totalDeducaoIncentivo", F::Money, "I13_22T"},
    {"ultimoIndiceGerado", F::Plain},
};
constexpr ElementDecl kDoacoes{"doacoes", kDoacoesAttrs};
// codigo and nomeBeneficiario are given per item; niBeneficiario and valorPago read the payment
// record's I6_2 and I6_4.
constexpr AttrDecl kDoacaoItem[] = {
    {"codigo", F::Plain},
    {"indice", F::Literal, "="},
    {"niBeneficiario", F::Text, "I6_2"},
    {"nomeBeneficiario", F::Text},
    {"parcelaNaoDedutivel", F::Money, "0"},
    {"valorPago", F::Money, "I6_4"},
};

// Both totals are given from the gross and net sums in ex.payments.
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

constexpr AttrDecl kEleitoraisAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.eleicoes.DoacaoEleitoral"},
    {"totalDoacoes", F::Money},
};
constexpr ElementDecl kEleitorais{"doacoesEleitorais", kEleitoraisAttrs};
constexpr AttrDecl kEleitoralItem[] = {{"cnpj", F::Raw, "I6_2"}, {"nome", F::Text}, {"valor", F::Money, "I6_4"}};

}  // namespace

// Only payment codes 40 to 49, 80 and 81 become donation items. Code 49 is written as 99 and every
// other code as it is, e.g. 45 stays "45".
void doacoes(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kDoacoes, v, Close::Open,
                {{"ultimoIndiceGerado", form_plain(Decimal(ex.payments.incentive_count))}});
  for (const Fields& p : ex.rows->payments) {
    const int code = int_of(p.number("I6_3"));
    if (!((code >= 40 && code <= 49) || code == 80 || code == 81)) continue;
    write_element(w, item(kDoacaoItem), p, Close::Empty,
                  {{"codigo", form_plain(Decimal(code == 49 ? 99 : code))},
                   {"nomeBeneficiario", format_text(F::Text, blank_punctuation(p.text("I6_1")))}});
  }
  w.end(kDoacoes.name);
}

// Items are looked for only when eca_count is above zero, and only payments of code 39 become
// items.
void estatuto_crianca_adolescente(XmlWriter& w, const Export& ex) {
  write_element(w, kEca, no_fields(), Close::Open,
                {{"totalDeducaoIncentivoBruto", money(ex.payments.eca_gross)},
                 {"totalDeducaoIncentivoLiquido", money(ex.payments.eca_net)}});
  if (ex.payments.eca_count > 0) {
    for (const Fields& p : ex.rows->payments) {
      if (int_of(p.number("I6_3")) != 39) continue;
      const std::string name = p.text("I6_1");
      std::string fund(kNationalFund), state, city, type;
      // The payment name chooses the fund. A "Nacional" prefix gives type N with the national
      // fund. An "Estadual" prefix gives type E, with the state being the two characters substr
      // takes from position 12. Any other name is municipal: it is split at " - " into the city
      // before the dash and the state as the two characters after it, and the fund number comes
      // from I6_2.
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

void doacoes_eleitorais(XmlWriter& w, const Export& ex) {
  // The total comes from ex.payments.electoral. Items are the payments of code 98, whatever the
  // total is.
  write_element(w, kEleitorais, no_fields(), Close::Open, {{"totalDoacoes", money(ex.payments.electoral)}});
  for (const Fields& p : ex.rows->payments)
    if (int_of(p.number("I6_3")) == 98)
      write_element(w, item(kEleitoralItem), p, Close::Empty,
                    {{"nome", format_text(F::Text, blank_punctuation(p.text("I6_1")))}});
  w.end(kEleitorais.name);
}

}  // namespace sections
}  // namespace kx
