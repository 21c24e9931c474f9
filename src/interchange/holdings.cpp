// Assets and debts of the declaration document ("bens", "dividas"), with the
// heirs' shares of each asset in a final estate declaration.
#include "interchange/sections.h"
#include "platform/core/text.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// Each declaration gives an attribute name, its form and its source: a field name, a literal after
// "=", or nothing when the writer call supplies the value. Every attribute without a source in
// this file is supplied at its write_element call.
constexpr AttrDecl kBensAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.bens.Bem"},
    {"totalExercicioAnterior", F::Money, "I13_39"},
    {"totalExercicioAtual", F::Money, "I13_40"},
    {"ultimoIndiceGerado", F::Plain},
};
constexpr ElementDecl kBens{"bens", kBensAttrs};
// "cidade" is the literal "=" with nothing after it, so the attribute is always written empty.
constexpr AttrDecl kBemItem[] = {
    {"areaTotal", F::Money, "AREAIMO"},
    {"bairro", F::Text, "BAIRIMO"},
    {"cep", F::Raw, "CEPIMO"},
    {"cidade", F::Literal, "="},
    {"codigo", F::Raw},
    {"complemento", F::Text, "COMPIMO"},
    {"discriminacao", F::Text, "I7_2"},
    {"indice", F::Plain, "I7_1"},
    {"logradouro", F::Text, "ENDEIMO"},
    {"matricula", F::Text, "MATRICU"},
    {"municipio", F::Raw, "CODMIMO"},
    {"nomeCartorio", F::Text, "CARTORIO"},
    {"nomeMunicipio", F::Text, "MUNICIMO"},
    {"nomePais", F::Literal},
    {"numero", F::Raw, "NUMIMO"},
    {"pais", F::Raw},
    {"registrado", F::Literal},
    {"registro", F::Text, "LIVRORG"},
    {"uf", F::Raw, "UFIMO"},
    {"unidade", F::Literal},
    {"valorExercicioAnterior", F::Money, "I7_3"},
    {"valorExercicioAtual", F::Money, "I7_4"},
};
constexpr AttrDecl kParticipacoesAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.bens.ItemPercentualParticipacaoInvetario"},
    {"totalPercentual", F::Count},
};
constexpr ElementDecl kParticipacoes{"participacoesInventario", kParticipacoesAttrs};
constexpr AttrDecl kParticipacaoItem[] = {
    {"ni", F::Raw, "CPFHERDE"}, {"nome", F::Text, "NOMEDEPEN"}, {"percentual", F::Money, "PERCENT"}};

constexpr AttrDecl kDividasAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.dividas.Divida"},
    {"totalExercicioAnterior", F::Money, "I13_41"},
    {"totalExercicioAtual", F::Money, "I13_42"},
    {"ultimoIndiceGerado", F::Plain},
};
constexpr ElementDecl kDividas{"dividas", kDividasAttrs};
constexpr AttrDecl kDividaItem[] = {
    {"codigo", F::Raw},
    {"discriminacao", F::Text, "I8_2"},
    {"valorExercicioAnterior", F::Money, "I8_3"},
    {"valorExercicioAtual", F::Money, "I8_4"},
};

// The field names of assets (I7_) or debts (I8_).
struct Holding {
  // Field names for the item number, description, the two years' values and the code. default_code
  // (99 for assets, 16 for debts) is handed to group_codes.
  std::string_view item, description, before, now, code;
  int default_code;
};
constexpr Holding kAsset{"I7_1", "I7_2", "I7_3", "I7_4", "I7_5", 99};
constexpr Holding kDebt{"I8_1", "I8_2", "I8_3", "I8_4", "I8_5", 16};

// One GroupLine per row, in row order, so that codes[i] belongs to rows[i]. The flag is true when
// either year's value is non-zero.
std::vector<int> codes_of(const std::vector<Fields>& rows, const Holding& h) {
  std::vector<GroupLine> lines;
  lines.reserve(rows.size());
  for (const Fields& r : rows)
    lines.push_back({int_of(r.number(h.item)), !r.number(h.before).is_zero() || !r.number(h.now).is_zero(),
                     int_of(r.number(h.code))});
  return group_codes(lines, h.default_code);
}

// The item number of the last numbered line.
std::string last_index(const std::vector<Fields>& rows, const Holding& h) {
  // Searches from the last row back for a non-zero item number; with none, the result is
  // form_plain of zero, "0".
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (!it->number(h.item).is_zero()) return form_plain(it->number(h.item));
  return form_plain(Decimal());
}

// "0" for "N", "1" for "S", "2" otherwise.
std::string yes_no_other(const Fields& r, std::string_view name) {
  // For example, REGISTRO "S" gives "1", "N" gives "0", and a blank or any other value gives "2".
  return is(r, name, "N") ? "0" : is(r, name, "S") ? "1" : "2";
}

}  // namespace

void bens(XmlWriter& w, const Export& ex) {
  const std::vector<Fields>& rows = ex.rows->assets;
  // The collection element is left open for its items; its attributes come from the session,
  // except ultimoIndiceGerado.
  write_element(w, kBens, *ex.session, Close::Open, {{"ultimoIndiceGerado", last_index(rows, kAsset)}});
  const bool final_estate = is(*ex.session, "DECFINAL", "S");
  // Codes are computed over every row, including those skipped below for a blank description, so
  // that the indexes stay aligned.
  const std::vector<int> codes = codes_of(rows, kAsset);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Fields& r = rows[i];
    if (is_blank(r.text(kAsset.description))) continue;
    const bool abroad = is(r, "I7_7", "S");
    // An asset abroad takes its country from I7_8 with an empty country name. Otherwise the
    // country is "105", named "105 - Brasil" in a final estate declaration and "Brasil" in any
    // other.
    write_element(w, ElementDecl{"item", kBemItem}, r, Close::Open,
                  {{"codigo", two_digits(codes[i])},
                   {"nomePais", abroad ? "" : final_estate ? "105 - Brasil" : "Brasil"},
                   {"pais", abroad ? format_text(F::Raw, r.text("I7_8")) : "105"},
                   {"registrado", yes_no_other(r, "REGISTRO")},
                   {"unidade", yes_no_other(r, "UNIDADE")}});
    // The heirs' shares whose REFEREN equals the asset's I7_6 are summed; the total is written
    // rounded to a whole number. Share items are written only when that total is positive.
    if (final_estate) {
      const Decimal reference = r.number("I7_6");
      Decimal total;
      for (const Fields& share : ex.rows->heirs_shares)
        if (share.number("REFEREN") == reference) total += share.number("PERCENT");
      write_element(w, kParticipacoes, no_fields(), Close::Open, {{"totalPercentual", form_count(total)}});
      if (total.sign() > 0)
        for (const Fields& share : ex.rows->heirs_shares)
          if (share.number("REFEREN") == reference)
            write_element(w, ElementDecl{"item", kParticipacaoItem}, share, Close::Empty);
      w.end(kParticipacoes.name);
    } else {
      // An asset outside a final estate declaration still carries an empty participation element
      // with a total of "0".
      write_element(w, kParticipacoes, no_fields(), Close::Empty, {{"totalPercentual", form_count(Decimal())}});
    }
    // The item is closed after its participations so that they nest inside it.
    w.end("item");
  }
  w.end(kBens.name);
}

void dividas(XmlWriter& w, const Export& ex) {
  const std::vector<Fields>& rows = ex.rows->debts;
  write_element(w, kDividas, *ex.session, Close::Open, {{"ultimoIndiceGerado", last_index(rows, kDebt)}});
  const std::vector<int> codes = codes_of(rows, kDebt);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (is_blank(rows[i].text(kDebt.description))) continue;
    // A debt item has no children, so it is written closed.
    write_element(w, ElementDecl{"item", kDividaItem}, rows[i], Close::Empty, {{"codigo", two_digits(codes[i])}});
  }
  w.end(kDividas.name);
}

}  // namespace sections
}  // namespace kx
