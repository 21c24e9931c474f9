/*
 * Turns a field's code into the text of its reference table, and runs the pick list (GERAL) that a
 * field opens. decls() describes each PickKind as data. geral() finds that description with
 * decl(), opens its table through reference_area(), builds a PickRequest and passes it to
 * ctx.ui.pick(). After a choice, geral() reads the row the area stands on and copies the code and
 * related fields into variables and the list row. geral2() is the variable-driven entry point: it
 * maps QUALHLP to a kind with pick_for() and leaves the result in COD. code_text() seeks a code on
 * index order 1 and restores the area's previous order afterwards.
 */
#include "entry/lookups.h"

#include <algorithm>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "store/field_values.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/key_expr.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {

// One column of a pick list. Its header also sets the column's minimum width in width_of().
struct Column {
  std::string_view header;  // CP850
  std::string_view field;
};

struct PickDecl {
  PickKind kind;
  // Table number handed to reference_area(). code_text() also matches on it to learn which columns
  // hold a table's code and text.
  int table;
  std::string_view what;
  // Shown left to right. For code_text(), column 0 is the code and column 1 the text, and only
  // when there are at least two columns.
  std::vector<Column> columns;
  std::string_view code_field;                                  // the value a choice returns
  std::string_view row_field;                                   // written into the list row
  std::vector<std::pair<std::string_view, std::string_view>> assign;  // variable <- field
  bool typed_seek = false;                                      // street types and municipalities
  bool name_order_first = false;                                // banks: by name
};

// Built once, on the first call. Order matters: decl() falls back to the first entry, and
// code_text() takes the first entry of a table that has two or more columns. For example,
// Countries resolves through AssetCountry, while the Municipalities entries have one column each
// and give code_text() nothing.
const std::vector<PickDecl>& decls() {
  static const std::vector<PickDecl> d = {
      {PickKind::DependentCode, table::DependentCodes, "dependent code",
       {{"Cod.", "CODDEP"}, {"Relação de dependência"_cp, "DESCRICAO"}}, "CODDEP", "", {}},
      {PickKind::PaymentCode, table::PaymentCodes, "payment code",
       {{"Cod.", "CODDES"}, {"Doação ou Pagamento"_cp, "DESCDOA"}}, "CODDES", "I6_3", {}},
      {PickKind::PayeeCode, table::PaymentCodes, "payee code",
       {{"Cod.", "CODDES"}, {"Doação ou Pagamento"_cp, "DESCDOA"}}, "CODDES", "", {}},
      {PickKind::AssetCode, table::AssetCodes, "asset code", {{"Cod.", "CODBEM"}, {"Bens e Direitos", "DESCBENS"}},
       "CODBEM", "I7_5", {}},
      {PickKind::DebtCode, table::DebtCodes, "debt code", {{"Cod.", "CODDIV"}, {"Dividas e Onus", "DESCDIV"}},
       "CODDIV", "I8_5", {}},
      {PickKind::RuralAssetCode, table::OtherAssetCodes, "rural asset code",
       {{"Cod.", "CODBEM"}, {"  Tipo  ", "DESCBENS"}}, "CODBEM", "CODIGO", {}},
      {PickKind::AssetCountry, table::Countries, "asset country", {{"Cod.", "CODPAIS"}, {"Nome do País"_cp, "NOMPAIS"}},
       "CODPAIS", "I7_8", {}},
      {PickKind::Country, table::Countries, "country", {{"Cod.", "CODPAIS"}, {"Nome do País"_cp, "NOMPAIS"}},
       "CODPAIS", "", {}},
      {PickKind::Consulate, table::Embassies, "consulate",
       {{"Cod.", "CD_EX"}, {"Cidade", "NM_CIDADE"}, {"Nome do País"_cp, "NM_PAIS"}, {"Representaçao"_cp, "NM_REP"}},
       "CD_EX", "", {{"CODEMB", "CD_EX"}}},
      {PickKind::Status, table::Statuses, "status", {{"Cod.", "COD"}, {"Estatus", "DESCRICAO"}}, "COD", "",
       {{"ESTATUS", "COD"}}},
      {PickKind::StreetType, table::StreetNames, "street type", {{"Tipo Endereço"_cp, "NOMELOGRA"}}, "NOMELOGRA", "",
       {{"TIPOEND", "NOMELOGRA"}}, true},
      {PickKind::Municipality, table::Municipalities, "municipality", {{"Nome dos municípios"_cp, "NOMEMUNI"}},
       "NROMUNI", "", {{"MUNICIPIO", "NOMEMUNI"}, {"CODMUNI", "NROMUNI"}}, true},
      {PickKind::State, table::Municipalities, "state", {{"Nome dos Estados", "NOMEMUNI"}}, "NOMEMUNI", "", {}},
      {PickKind::AssetMunicipality, table::Municipalities, "asset municipality",
       {{"Nome dos municípios"_cp, "NOMEMUNI"}}, "NROMUNI", "", {}, true},
      {PickKind::Nature, table::OccupationNatures, "nature", {{"Cód"_cp, "CODAT"}, {" Nome da Ocupacao ", "DESCRAT"}},
       "CODAT", "", {{"CODAT", "CODAT"}, {"DESCRAT", "DESCRAT"}}},
      {PickKind::Occupation, table::Occupations, "occupation", {{"Cód"_cp, "CDPRO"}, {" Nome da Ocupacao ", "OCUPACAO"}},
       "CDPRO", "", {{"CDPRO", "CDPRO"}, {"OCUPACAO", "OCUPACAO"}}},
      {PickKind::Bank, table::Banks, "bank", {{"Nro.", "NUMBAN"}, {" Nome do Banco ", "NOMEBAN"}}, "NUMBAN", "",
       {{"BANCO", "NUMBAN"}}, false, true},
      {PickKind::DependentCpf, table::work_copy(table::Dependents), "dependent CPF",
       {{"Nome Dependente ", "NOMEDEPEN"}, {"CPF", "CPFDEPEN"}}, "CPFDEPEN", "", {}},
  };
  return d;
}

// Linear search over fewer than twenty entries. A kind with no entry quietly gets the
// DependentCode list (the front of the vector).
const PickDecl& decl(PickKind k) {
  for (const PickDecl& d : decls())
    if (d.kind == k) return d;
  return decls().front();
}

// The text of a field as the list shows it (numbers without decimals as digits).
std::string shown(Area& a, std::string_view field) {
  // A field that cannot be read, or any type other than text or N (a date or logical, say), shows
  // as an empty string.
  auto v = a.get(field);
  if (!v.ok()) return "";
  if (v->is_text()) return rtrim(v->text());
  if (v->type() == Type::N) return v->number().to_string();
  return "";
}

// The column is as wide as the wider of its header and the field's declared width, capped at 45.
// For example, header "Cod." (4) over a 3-wide field gives 4, and a 60-wide name gives 45. A field
// the table lacks keeps the header length.
int width_of(Area& a, std::string_view field, std::string_view header) {
  int w = static_cast<int>(header.size());
  if (auto i = a.field_index(field)) w = std::max(w, static_cast<int>(a.table().header().fields[*i].width));
  return std::min(w, 45);
}

// The reference table (or work copy) open in its area; nullptr when it
// cannot be (a missing table gives an empty pick list).
Area* open_table(Session& s, int n) { return reference_area(s, n); }


}  // namespace

// An area that is already open is returned as it is. Only table numbers above the work copy of
// LastDeclaration are opened on demand here; a lower number that is not open gives nullptr.
Area* reference_area(Session& s, int n) {
  WorkAreas& wa = s.part<WorkAreas>();
  Area* a = wa.area(n);
  if (!a && n > table::work_copy(table::LastDeclaration)) {
    // A failed opening is not reported here; callers see nullptr and show nothing.
    if (!abertura(s, n).ok()) return nullptr;
    a = wa.area(n);
  }
  // The municipalities have no index of their own: their name order
  // (capitals of name + state) and code order are made in memory.
  if (a && n == table::Municipalities && a->order_count() == 0)
    for (const char* expr : {"UPPER(NOMEMUNI)+UNIFED", "NROMUNI", "UNIFED+UPPER(NOMEMUNI)", "UNIFED+NROMUNI"})
      if (auto k = KeyExpr::parse(expr); k.ok()) (void)a->add_temp_order(*k);
  return a;
}

// nullptr, or a table with no index, gives nullopt, as does a blank code or a code that is not
// found exactly.
std::optional<std::string> code_text(Session& s, int table, const Value& code) {
  Area* a = open_table(s, table);
  if (!a || a->order_count() == 0) return std::nullopt;
  // The caller's current order is kept so that it can be put back at the end, whatever path the
  // lookup takes.
  const std::size_t kept = a->order();
  std::optional<std::string> out;
  // The code itself must be there: a seek alone would take a longer code
  // that begins with a shorter one.
  const bool blank = code.is_text() ? trim(code.text()).empty() : code.is_empty();
  // Every lookup runs on order 1. The trimmed text is then compared with the row's code column. A
  // numeric code is compared by parsing the shown digits, so "12" matches Decimal 12.
  if (!blank && a->set_order(1).ok() && a->seek(code).ok() && a->found() && !a->eof()) {
    for (const PickDecl& d : decls())
      if (d.table == table && d.columns.size() > 1) {
        const std::string found = shown(*a, d.columns[0].field);
        const bool same = code.is_text() ? found == trim(code.text())
                                         : code.type() == Type::N && Decimal::parse(found) == code.number();
        if (same) out = shown(*a, d.columns[1].field);
        // Only the first declaration of the table is consulted, whether or not its code matched.
        break;
      }
  }
  (void)a->set_order(kept);
  return out;
}

// Returns nullopt when the table cannot be opened, when the user leaves the list, or when the
// chosen row's code cannot be read. Only a real choice writes variables or row fields.
std::optional<Value> geral(FieldContext& ctx, PickKind kind, const std::string& state, int person_kind,
                           std::function<bool(Area&)> only) {
  const PickDecl& d = decl(kind);
  Area* a = open_table(ctx.s, d.table);
  if (!a) return std::nullopt;
  PickRequest r;
  r.what = std::string(d.what);
  r.area = a;
  for (const Column& c : d.columns) {
    const std::string field(c.field);
    // The lambda captures the field name by value and reads whichever row the list is drawing.
    r.columns.push_back({std::string(c.header), width_of(*a, c.field, c.header), [field](Area& x) { return shown(x, field); }});
  }
  // Offers at most the first three index orders, numbered from 1.
  for (std::size_t o = 1; o <= std::min<std::size_t>(a->order_count(), 3); ++o) r.orders.push_back(o);
  if (d.table == table::Municipalities) {
    // One state's rows (or the rows naming the states, with a blank state)
    // by name or by code, read from the state's place in the index.
    r.orders = {3, 4};
    // The prefix is always two characters. For example, "SP" stays as it is, "S" becomes "S " and
    // the State list gets two spaces, which reach the rows whose UNIFED is blank.
    std::string uf = kind == PickKind::State ? std::string() : state;
    uf.resize(2, ' ');
    r.prefix = uf;
  }
  // For banks, orders [1,2,3] become [2,1,3], so the list opens in name order.
  if (d.name_order_first && r.orders.size() >= 2) std::swap(r.orders[0], r.orders[1]);
  if (d.typed_seek) {
    // Typed text is sought on the name order: 3 for municipalities, 1 for street types. Typed
    // digits go to order 4 (code) for municipalities; street types get 0.
    r.text_order = d.table == table::Municipalities ? 3 : 1;
    r.code_order = d.table == table::Municipalities ? 4 : 0;
  }
  // A caller's filter; the DependentCpf case below replaces it.
  if (only) r.filter = only;
  switch (kind) {
    case PickKind::DependentCpf:
      r.filter = [person_kind](Area& x) {
        const Decimal code = number_field(x, "CODIDEPEN");
        // person_kind 2 keeps only CODIDEPEN 98 and 99. Any other value keeps the codes below 98.
        return person_kind == 2 ? code >= Decimal(98) && code <= Decimal(99) : code < Decimal(98);
      };
      // The dependent list offers no other order than the work copy's current one.
      r.orders = {a->order()};
      break;
    default:
      break;
  }
  // A table with no index still gets one order: the current one.
  if (r.orders.empty()) r.orders = {a->order()};
  if (!ctx.ui.pick(r)) return std::nullopt;
  // The area stands on the chosen row.
  auto code = a->get(d.code_field);
  if (!code.ok()) return std::nullopt;
  Value chosen = std::move(code).value();
  for (const auto& [var, field] : d.assign) {
    auto v = a->get(field);
    // A variable is assigned only if it is already declared, and a field that cannot be read is
    // skipped.
    if (v.ok() && ctx.s.vars().has(var)) ctx.set(var, std::move(v).value());
  }
  // row_field is written only when the list serves a row (ctx.row set).
  if (!d.row_field.empty() && ctx.row) ctx.row->set(d.row_field, chosen);
  switch (kind) {
    case PickKind::State: {
      const std::string text = chosen.text();
      // Only a name with '-' at index 3 yields a state. For example, "XY - ..." gives "XY". Any
      // other name gives an empty text that is returned with nothing written.
      const std::string uf = text.size() >= 4 && text[3] == '-' ? text.substr(0, 2) : std::string();
      // The field the list serves: the contributor's UF, or a row's (UFIMO).
      if (!uf.empty()) {
        // With a row, the state goes into the row field that opened the list (ctx.name). Otherwise
        // it goes into the variable of that name, if it is declared.
        if (ctx.row) ctx.row->set(ctx.name, Value(uf));
        else if (ctx.s.vars().has(ctx.name)) ctx.set(ctx.name, Value(uf));
      }
      return Value(uf);
    }
    case PickKind::AssetMunicipality:
      if (ctx.row) {
        // Writes the chosen municipality's name, or an empty text when NOMEMUNI cannot be read,
        // together with its code.
        ctx.row->set("MUNICIMO", a->get("NOMEMUNI").ok() ? *a->get("NOMEMUNI") : Value(""));
        ctx.row->set("CODMIMO", chosen);
      }
      break;
    case PickKind::DependentCpf: {
      const std::string cpf = trim(chosen.text());
      if (ctx.s.vars().has("CPFDEPEN")) ctx.set("CPFDEPEN", Value(cpf));
      // Only a row that is still new gets I1_1 = "D" and the CPF; an existing row keeps its own
      // values.
      if (ctx.row && ctx.row->is_new()) ctx.row->add({{"I1_1", Value("D")}, {"I1_8", Value(cpf)}});
      // The trimmed CPF text is returned, not the padded field value.
      return Value(cpf);
    }
    default:
      break;
  }
  return chosen;
}

std::optional<PickKind> pick_for(std::string_view field, int list) {
  // The list number is checked before the name, so CODIGO of list 35 opens rural asset codes
  // rather than payee codes. Lists 40 and 41 give asset codes whatever the field.
  if (list == 35) return PickKind::RuralAssetCode;
  if (list == 40 || list == 41) return PickKind::AssetCode;
  static const std::pair<std::string_view, PickKind> names[] = {
      {"CODIDEPEN", PickKind::DependentCode}, {"I6_3", PickKind::PaymentCode},   {"CODIGO", PickKind::PayeeCode},
      {"I7_5", PickKind::AssetCode},          {"I8_5", PickKind::DebtCode},      {"I7_8", PickKind::AssetCountry},
      {"CODPAIS", PickKind::Country},         {"CODEMB", PickKind::Consulate},   {"ESTATUS", PickKind::Status},
      {"TIPOEND", PickKind::StreetType},      {"MUNICIPIO", PickKind::Municipality}, {"UF", PickKind::State},
      {"MUNICIMO", PickKind::AssetMunicipality}, {"CODAT", PickKind::Nature},    {"DESCRAT", PickKind::Nature},
      {"CDPRO", PickKind::Occupation},        {"OCUPACAO", PickKind::Occupation}, {"BANCO", PickKind::Bank},
      {"I1_8", PickKind::DependentCpf}};
  // Names are compared after Vars::normalize, so the field's spelling in the caller need not match
  // the table exactly.
  const std::string n = Vars::normalize(field);
  for (const auto& [name, kind] : names)
    if (n == name) return kind;
  return std::nullopt;
}

void geral2(FieldContext& ctx) {
  Vars& v = ctx.s.vars();
  // A missing or non-text QUALHLP gives "", which no name matches, so COD becomes 0.
  const std::string field = v.has("QUALHLP") && v.get("QUALHLP").is_text() ? trim(v.c("QUALHLP")) : "";
  std::optional<Value> chosen;
  if (auto kind = pick_for(field)) {
    std::string state = v.has("UF") && v.get("UF").is_text() ? trim(v.c("UF")) : "";
    // The asset municipality list is narrowed by the row's UFIMO instead of the contributor's UF.
    if (*kind == PickKind::AssetMunicipality && ctx.row) state = trim(ctx.row->get("UFIMO").is_text() ? ctx.row->get("UFIMO").text() : "");
    chosen = geral(ctx, *kind, state);
  }
  // COD takes the type of what was chosen (a code number or a text).
  v.declare("COD", chosen ? *chosen : Value(Decimal(0)));
}

}  // namespace kx
