// The field checks and when-conditions of the declaration's screens and
// lists, registered by name.  Each shows what its rule (field_rules.h) says
// through the check's UI and changes the session's variables or the list
// row it is given.
#include <algorithm>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/field_rules.h"
#include "entry/lookups.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "store/declaration_copy.h"
#include "store/folders.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "domain/tax_year.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

void register_heir_checks(Session& s);

using namespace kx::literals;

namespace {

std::string S(std::string_view cp) { return std::string(cp); }

std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }
std::string letter(const Value& v) { return trim(text_of(v)); }
int int_of(const Value& v) { return v.type() == Type::N ? static_cast<int>(v.number().to_int64()) : 0; }
Decimal num_of(const Value& v) { return v.type() == Type::N ? v.number() : Decimal(); }

Value var(Session& s, std::string_view name) { return s.vars().has(name) ? s.vars().get(name) : Value(); }
std::string var_text(Session& s, std::string_view name) { return letter(var(s, name)); }
Decimal var_num(Session& s, std::string_view name) { return num_of(var(s, name)); }
Date var_date(Session& s, std::string_view name) {
  const Value v = var(s, name);
  return v.type() == Type::D ? v.date() : Date();
}
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The value of a field: the list row's when there is one, else the variable's.
Value field(FieldContext& c, std::string_view name) {
  if (c.row) return c.row->get(name);
  return var(c.s, name);
}

std::vector<rules::Person> persons(Session& s) {
  std::vector<rules::Person> out;
  Area* a = s.part<WorkAreas>().area(table::work_copy(table::Dependents));
  if (!a) return out;
  const std::uint32_t at = a->recno();
  auto get = [&](const char* f) { auto v = a->get(f); return v.ok() ? std::move(v).value() : Value(); };
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    out.push_back({int_of(get("CODIDEPEN")), int_of(get("NRODEPEN")), rtrim(text_of(get("NOMEDEPEN"))),
                   trim(text_of(get("CPFDEPEN")))});
  if (at) (void)a->go_to(at);
  return out;
}

void yes_no_refusal(FieldContext& c) { c.ui.notice({"Digite S de sim ou N de nao"}); }

// A code sought in its table: found, its text is shown and the code kept;
// otherwise the pick list's choice (0 when none).
CheckResult lookup(FieldContext& c, int table, PickKind pick) {
  if (auto text = code_text(c.s, table, c.value)) {
    c.ui.notice({*text});
    return CheckResult::keep(c.value);
  }
  if (auto chosen = geral(c, pick)) return CheckResult::keep(*chosen);
  return CheckResult::keep(c.value.type() == Type::N ? Value(Decimal(0)) : Value(""));
}

// ---- Codes, countries, birth dates, persons -------------------------------------------

CheckResult tes_cod(FieldContext& c) {
  switch (c.arg(0)) {
    case 3:
      if (int_of(var(c.s, "OPCIR_1")) == 42) {
        c.ui.notice(rules::alimony_notice());
        return CheckResult::keep(Value(Decimal(rules::alimony_code(int_of(c.value)))));
      }
      return lookup(c, table::DependentCodes, PickKind::DependentCode);
    case 4: {
      const int code = int_of(c.value);
      if (code >= 30 && code <= 34 && var_num(c.s, "DESPALIM").is_zero()) {
        c.ui.notice({S("Para lançar a pensão precisa antes cadastrar o alimentando"_cp)});
        return CheckResult::keep(Value(Decimal(0)));
      }
      if (c.s.vars().has("JA_CALC")) c.s.vars().set("JA_CALC", Value(false));
      return lookup(c, table::PaymentCodes, PickKind::PaymentCode);
    }
    case 21:
    case 30:
      return lookup(c, table::PaymentCodes, PickKind::PayeeCode);
    case 5:
    case 8:
    case 22:
      return lookup(c, table::AssetCodes, PickKind::AssetCode);
    case 40:
    case 41: {
      // A print range never refuses; an unknown code takes the list's choice.
      if (auto text = code_text(c.s, table::AssetCodes, c.value)) {
        c.ui.notice({*text});
        return CheckResult::accept();
      }
      FieldContext pick(c.s, c.ui, c.name, c.value);
      if (auto chosen = geral(pick, PickKind::AssetCode)) return CheckResult::keep(*chosen);
      return CheckResult::accept();
    }
    case 6:
    case 9:
    case 23:
      return lookup(c, table::DebtCodes, PickKind::DebtCode);
    case 35:
      return lookup(c, table::OtherAssetCodes, PickKind::RuralAssetCode);
    default:
      return CheckResult::accept();
  }
}

CheckResult tes_pais(FieldContext& c) {
  if (c.arg(0) == 1) {
    const std::string a = letter(c.value);
    if (a.empty()) return CheckResult::accept();
    if (a == "S") {
      c.ui.notice({S("Informe no Campo ao lado o Código do País"_cp)});
      return CheckResult::accept();
    }
    c.ui.notice({S("Marque com a letra S(sim) se o bem está no exterior"_cp),
                 S("ou deixe em branco se está no Brasil.             "_cp)});
    return CheckResult::keep(Value(" "));
  }
  if (auto name = code_text(c.s, table::Countries, Value(trim(text_of(c.value))))) {
    c.ui.notice({*name});
    return CheckResult::accept();
  }
  const auto chosen = geral(c, c.arg(0) == 2 ? PickKind::AssetCountry : PickKind::Country);
  return CheckResult::keep(chosen ? *chosen : Value(""));
}

CheckResult tes_mes(FieldContext& c) {
  if (c.value.type() != Type::D || c.value.date().is_empty()) return CheckResult::accept();
  const auto lines = rules::birth_notice(int_of(field(c, "CODIDEPEN")), c.value.date());
  if (!lines.empty()) c.ui.notice(lines);
  return CheckResult::accept();
}

CheckResult conf_dep(FieldContext& c) {
  const int code = int_of(field(c, "I6_3"));
  const rules::PersonVerdict v = rules::person_number(code, int_of(c.value), persons(c.s));
  if (v.pass_over) return CheckResult::refuse();
  if (!v.notice.empty()) c.ui.notice(v.notice);
  if (v.recipient && c.row) {
    c.row->set("I6_1", Value(v.recipient->name));
    c.row->set("I6_2", Value(POEPONTO(v.recipient->cpf)));
  }
  return CheckResult::of(v.accepted);
}

// VE_RELDEP: the typed CPF among the persons of the kind (1 dependents, 2
// alimony recipients), else the list; M_CPFDEPEN takes the one found.
CheckResult ve_reldep(FieldContext& c, int kind) {
  const std::string cpf = TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value));
  auto remember = [&](const std::string& found) {
    if (c.s.vars().has("M_CPFDEPEN")) c.s.vars().set("M_CPFDEPEN", Value(found));
    else c.s.vars().declare("M_CPFDEPEN", Value(found));
  };
  if (!cpf.empty()) {
    for (const rules::Person& p : persons(c.s))
      if ((kind == 2 ? p.code >= 98 && p.code <= 99 : p.code < 98) && p.cpf == cpf) {
        remember(cpf);
        return CheckResult::accept();
      }
    c.ui.notice({S("CPF digitado não consta na relação dos "_cp) + (kind == 2 ? "alimentandos" : "dependentes")});
  }
  FieldContext pick_ctx(c.s, c.ui, c.name, c.value, c.read_with, c.row);
  if (auto chosen = geral(pick_ctx, PickKind::DependentCpf, "", kind)) remember(trim(chosen->text()));
  for (const std::string& v : pick_ctx.changed) c.changed.push_back(v);
  return CheckResult::accept();
}

CheckResult vercpfdepe(FieldContext& c) {
  const IdVerdict v = check_cpf(TIRA_PONTO(text_of(c.value)), true);
  if (!v.accepted) {
    if (!v.message.empty()) c.ui.notice(v.message);
    return CheckResult::refuse();
  }
  return ve_reldep(c, 1);
}

// ---- Yes/no answers ----------------------------------------------------------------------

CheckResult ve_letrsn(FieldContext& c) {
  const std::string a = letter(c.value);
  if (a.empty() || a == "S" || a == "N") return CheckResult::accept();
  yes_no_refusal(c);
  return CheckResult::refuse();
}

CheckResult temrural(FieldContext& c) {
  CheckResult r = ve_letrsn(c);
  if (r.accepted() && letter(c.value) == "N" && c.s.vars().has("ATV_BRASIL")) c.set("ATV_BRASIL", Value(" "));
  return r;
}

CheckResult ve_retif(FieldContext& c) {
  CheckResult r = ve_letrsn(c);
  if (r.accepted() && letter(c.value) == "S" && !var_text(c.s, "RECIBOATU").empty()) {
    c.set("NRORECIBO", var(c.s, "RECIBOATU"));
    c.set("RECIBOATU", Value(blanks(12)));
  }
  return r;
}

CheckResult ve_conjun(FieldContext& c) {
  const std::string a = letter(c.value);
  if (!a.empty() && a != "S" && a != "N") {
    yes_no_refusal(c);
    return CheckResult::refuse();
  }
  if (!a.empty() && var_num(c.s, "I9_2").sign() > 0) {
    c.ui.notice({S("Existe(m) rendimento(s) lançado(s) como a declaração fosse "_cp),
                 S("em separado, portanto não pode-se marcar aqui como  "_cp),
                 S("a declaração em conjunto. Se for o caso retire antes"_cp), S("valor preenchido na informação do conjugue.         "_cp)});
    return CheckResult::keep(Value("N"));
  }
  return CheckResult::accept();
}

bool yes_or_no(FieldContext& c, const std::vector<std::string>& otherwise) {
  const std::string a = letter(c.value);
  if (a == "S" || a == "N") return true;
  c.ui.notice(otherwise);
  return false;
}

std::vector<std::string> inform_yes_no() { return {S("Informe com (S) Sim ou (N) Não ."_cp)}; }

CheckResult vemorte(FieldContext& c) {
  if (!yes_or_no(c, inform_yes_no())) return CheckResult::refuse();
  if (letter(c.value) == "N") {
    c.set("INVCONJ", Value(" "));
    c.set("CPFCOMPA", Value(blanks(11)));
    c.set("NOMCOMPA", Value(blanks(40)));
  }
  return CheckResult::accept();
}

CheckResult vesefinal(FieldContext& c) {
  const std::string a = letter(c.value);
  const bool changed = a != letter(c.read_with);
  if (c.arg(0) == 2) {
    if (!yes_or_no(c, {S("Informe com 'S'(Sim) ou 'N'(Nao) se foi judicial."_cp)})) return CheckResult::refuse();
    c.ui.draw(c.window_row + 9, c.window_col + 33, a == "S" ? "N" : "S");
    if (changed) {
      c.repaint = true;
      c.set("OCUPACAO", Value(blanks(69)));
      c.set("EMAIL", Value(blanks(40)));
      c.set("TITULO", Value(blanks(13)));
      c.set("DATASAIDA", Value(Date()));
      c.set("USAPADRAO", Value("N"));
      c.set("DECSAIDA", Value("N"));
      if (var_num(c.s, "QTD_QUOTA") > Decimal(1)) c.set("QTD_QUOTA", Value(Decimal(1)));
    }
    return CheckResult::accept();
  }
  if (!yes_or_no(c, {S("Informe com 'S'(Sim) ou 'N'(Não) se e uma declaração final."_cp)})) return CheckResult::refuse();
  if (var_text(c.s, "DECJUDI").empty()) c.set("DECJUDI", Value("S"));
  if (changed) {
    c.repaint = true;
    // A final estate declaration has no spouse's values.
    if (a == "S") {
      for (const std::string& v : clear_spouse_values(c.s)) c.changed.push_back(v);
      if (c.s.vars().has("I9_5")) c.set("I9_5", Value("N"));
    }
  }
  return CheckResult::accept();
}

CheckResult vesesaida(FieldContext& c) {
  if (!yes_or_no(c, {S("Informe com Sim ou Não se é uma declaração saida."_cp)})) return CheckResult::refuse();
  if (letter(c.value) == "S") {
    c.set("DECFINAL", Value("N"));
    c.set("USAPADRAO", Value("N"));
    c.set("QTD_QUOTA", Value(Decimal(1)));
  } else {
    c.set("DATASAIDA", Value(Date()));
    c.set("DATAPARTI", Value(Date()));
  }
  return CheckResult::accept();
}

CheckResult fazconf(FieldContext& c) {
  const std::string a = letter(c.value);
  if (a == "S") {
    c.ui.not_available();  // the pre-submission check comes with its own subsystem
  } else if (a == "A") {
    c.ui.notice({S("A declaração passa ser conferida automaticamente ao passar nessa tela"_cp)});
  } else if (a != "N") {
    c.ui.notice({S("Informe com 'S'(Sim) ou 'N'(Não) ou 'A'(Automático)"_cp),
                 S("para verificar pendências e conferir a declaração.   "_cp)});
    return CheckResult::refuse();
  }
  return CheckResult::accept();
}

// ---- Receipts and dates --------------------------------------------------------------------

CheckResult venrorec(FieldContext& c) {
  const rules::ReceiptVerdict v = rules::receipt(text_of(c.value));
  if (!v.accepted) {
    c.ui.notice({S("Número do recibo inválido"_cp)});
    return CheckResult::refuse();
  }
  if (v.completed) return CheckResult::keep(Value(*v.completed));
  return CheckResult::accept();
}

CheckResult date_refusal(FieldContext& c, const std::vector<std::string>& lines) {
  if (lines.empty()) return CheckResult::accept();
  c.ui.notice(lines);
  return CheckResult::refuse();
}

Date date_of(const Value& v) { return v.type() == Type::D ? v.date() : Date(); }

// ---- Address ---------------------------------------------------------------------------------

CheckResult velogra(FieldContext& c) {
  const std::string typed = cp850::upper(trim(text_of(c.value)));
  if (typed.empty()) return CheckResult::accept();
  WorkAreas& wa = c.s.part<WorkAreas>();
  if (!wa.area(table::StreetNames) && !abertura(c.s, table::StreetNames).ok()) return CheckResult::accept();
  Area* a = wa.area(table::StreetNames);
  if (a && a->order_count() > 0 && a->set_order(1).ok() && a->seek(Value(typed), true).ok() && !a->eof()) {
    auto v = a->get("NOMELOGRA");
    if (v.ok() && cp850::upper(trim(v->text())) == typed) return CheckResult::keep(Value(rtrim(v->text())));
  }
  if (auto chosen = geral(c, PickKind::StreetType)) return CheckResult::keep(Value(rtrim(chosen->text())));
  return CheckResult::accept();
}

// The municipality of `name` in `state` (capitals of name + state), nearest
// match; its name and code when the match is exact.
std::optional<std::pair<std::string, std::string>> municipality(Session& s, const std::string& name,
                                                                const std::string& state) {
  Area* a = reference_area(s, table::Municipalities);
  if (!a || a->order_count() == 0 || !a->set_order(1).ok()) return std::nullopt;
  std::string key = cp850::upper(name);
  key.resize(30, ' ');
  if (!a->seek(Value(key + state), true).ok() || a->eof()) return std::nullopt;
  auto n = a->get("NOMEMUNI");
  auto u = a->get("UNIFED");
  auto code = a->get("NROMUNI");
  if (!n.ok() || !u.ok() || !code.ok()) return std::nullopt;
  if (cp850::upper(trim(n->text())) != cp850::upper(trim(name)) || trim(u->text()) != state) return std::nullopt;
  return std::pair{rtrim(n->text()), trim(code->text())};
}

CheckResult veestado(FieldContext& c) {
  const int mode = c.arg(0, 1);
  const bool in_row = mode != 1 && c.row;
  const char* uf_name = in_row ? "UFIMO" : "UF";
  const char* city_name = in_row ? "MUNICIMO" : "MUNICIPIO";
  const char* code_name = in_row ? "CODMIMO" : "CODMUNI";
  auto get = [&](const char* n) { return c.name == n ? c.value : in_row ? c.row->get(n) : var(c.s, n); };
  auto put = [&](const char* n, Value v) {
    if (c.name == n) c.value = v;
    if (in_row) c.row->set(n, v);
    else if (c.s.vars().has(n)) c.set(n, v);
  };
  std::string state = letter(get(uf_name));
  if (!state.empty() && !rules::known_state(state)) {
    FieldContext pick(c.s, c.ui, uf_name, Value(state));
    const auto chosen = geral(pick, PickKind::State);
    const std::string picked = chosen ? trim(chosen->text()) : "";
    // A state still unknown after the list is refused.
    if (!rules::known_state(picked)) return CheckResult::refuse();
    state = picked;
    put(uf_name, Value(state));
  }
  if (state.empty()) return CheckResult::keep(c.value);
  if (state == rules::kAbroad) {
    if (!in_row) {
      for (auto [field_name, table, kind] :
           {std::tuple{"CODPAIS", table::Countries, PickKind::Country}, std::tuple{"CODEMB", table::Embassies, PickKind::Consulate}}) {
        const std::string code = var_text(c.s, field_name);
        if (code.empty() || !code_text(c.s, table, Value(code))) {
          FieldContext pick(c.s, c.ui, field_name, Value(code));
          if (auto chosen = geral(pick, kind)) put(field_name, Value(trim(chosen->text())));
        }
        c.changed.push_back(field_name);
      }
    }
    put(city_name, Value(rules::abroad_municipality()));
    put(code_name, Value(std::string(rules::kAbroadCode)));
    return CheckResult::keep(c.value);
  }
  if (mode == 1) {
    put("CODPAIS", Value("   "));
    put("CODEMB", Value("   "));
  }
  const std::string name = trim(text_of(get(city_name)));
  if (auto found = name.empty() ? std::nullopt : municipality(c.s, name, state)) {
    put(city_name, Value(found->first));
    put(code_name, Value(found->second));
    return CheckResult::keep(c.value);
  }
  FieldContext pick(c.s, c.ui, city_name, Value(name), Value(), c.row);
  const auto chosen = geral(pick, in_row ? PickKind::AssetMunicipality : PickKind::Municipality, state);
  for (const std::string& v : pick.changed) c.changed.push_back(v);
  if (chosen) {
    if (c.name == city_name) c.value = in_row ? c.row->get(city_name) : var(c.s, city_name);
  } else {
    // No municipality found nor chosen: no code of another one stays.
    put(code_name, Value("    "));
  }
  return CheckResult::keep(c.value);
}

// ---- Occupation -------------------------------------------------------------------------------

struct Coded {
  int table;
  PickKind pick;
  const char* code;
  const char* text;
  int code_width, text_width;
};

// NAT_OCU and VERPROF: the code or the description sought; an exact row
// sets both, else the list; nothing chosen blanks both.
CheckResult coded_search(FieldContext& c, const Coded& k) {
  const std::string typed = trim(text_of(c.value));
  if (typed.empty()) return CheckResult::accept();
  const bool by_code = Vars::normalize(c.name) == k.code;
  WorkAreas& wa = c.s.part<WorkAreas>();
  if (!wa.area(k.table)) (void)abertura(c.s, k.table);
  Area* a = wa.area(k.table);
  bool found = false;
  if (a && a->order_count() >= (by_code ? 1u : 2u) && a->set_order(by_code ? 1 : 2).ok() &&
      a->seek(Value(by_code ? typed : cp850::upper(typed)), true).ok() && !a->eof()) {
    auto code = a->get(k.code);
    auto text = a->get(k.text);
    if (code.ok() && text.ok()) {
      const bool exact = by_code ? trim(code->text()) == typed : cp850::upper(trim(text->text())) == cp850::upper(typed);
      if (exact) {
        c.set(k.code, *code);
        c.set(k.text, *text);
        found = true;
      }
    }
  }
  if (!found && !geral(c, k.pick)) {
    c.set(k.code, Value(blanks(k.code_width)));
    c.set(k.text, Value(blanks(k.text_width)));
  }
  return CheckResult::keep(var(c.s, c.name));
}

CheckResult nat_ocu(FieldContext& c) {
  CheckResult r = coded_search(c, {table::OccupationNatures, PickKind::Nature, "CODAT", "DESCRAT", 2, 58});
  if (var_text(c.s, "CODAT") == rules::kNoOccupation) {
    c.ui.notice({S("O código "_cp) + var_text(c.s, "CODAT") + S(" não tem a ocupação principal"_cp)});
    c.set("CDPRO", Value(blanks(3)));
    c.set("OCUPACAO", Value(blanks(69)));
  }
  return r;
}

CheckResult verprof(FieldContext& c) {
  if (trim(text_of(c.value)).empty())
    return CheckResult::of(!(Vars::normalize(c.name) == "CDPRO" && var_text(c.s, "CODAT") == rules::kNoOccupation));
  return coded_search(c, {table::Occupations, PickKind::Occupation, "CDPRO", "OCUPACAO", 3, 69});
}

// ---- Age and birthday -------------------------------------------------------------------------

CheckResult dizanos(FieldContext& c) {
  const Date birth = date_of(c.value);
  const rules::Age age = rules::age_at_year_end(birth);
  c.ui.draw(c.window_row + 2, c.window_col + 63, age.shown ? transform(Value(Decimal(age.years)), "999") : blanks(3));
  c.ui.draw(c.window_row + 2, c.window_col + 71, age.shown ? transform(Value(Decimal(age.months)), "99") : blanks(2));
  const rules::Birthday b = rules::birthday_notice(birth, c.s.clock().today());
  if (!b.text.empty()) c.ui.draw(c.window_row + 1, c.window_col + 54, b.text, b.attention);
  return CheckResult::accept();
}

// ---- Spouse --------------------------------------------------------------------------------------

void spouse_cleared(FieldContext& c) {
  for (const std::string& v : clear_spouse_values(c.s)) c.changed.push_back(v);
}

CheckResult cpf_conju(FieldContext& c) {
  const int mode = c.arg(0, 2);
  if (mode == 1) return CheckResult::accept();
  const std::string cpf = TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value));
  const IdVerdict v = check_cpf(cpf, false);
  if (!v.accepted) {
    if (!v.message.empty()) c.ui.notice(v.message);
    return CheckResult::refuse();
  }
  if (!cpf.empty()) c.set("CPFCONJU", Value(cpf));
  if (mode == 3 && cpf.empty()) spouse_cleared(c);
  return CheckResult::accept();
}

CheckResult busca_conju(FieldContext& c) {
  const std::string a = letter(c.value);
  if (a == "S") {
    // Fetching the spouse's values comes with the spouse's balance.
    c.ui.not_available();
    c.set("I9_4", Value("N"));
    return CheckResult::keep(Value("N"));
  }
  if (a == "N") {
    // Values typed by hand (I9_5 "S") stay; only fetched ones go.
    if (var_text(c.s, "I9_5") != "S") spouse_cleared(c);
    return CheckResult::accept();
  }
  c.ui.notice({S("Digite (S)im ou (N)ão caso deseje transportar automáticamente os"_cp),
               S("valores da declaração do Conjuge. Lembre-se que só deve ser res-"_cp),
               S("pondido com S na declaração do conjuge contiver bens em comum. "_cp)});
  return CheckResult::refuse();
}

CheckResult prenc_manu(FieldContext& c) {
  const std::string a = letter(c.value);
  if (a == "N") {
    spouse_cleared(c);
    return CheckResult::accept();
  }
  if (a != "S") {
    yes_no_refusal(c);
    return CheckResult::refuse();
  }
  if (var_text(c.s, "CONJUNTA") == "S") {
    if (!c.ui.ask({S("Na página de cadastro está marcado que a declaração é conjunta "_cp),
                   S("portanto não é permitido adicionar valores como fosse ela seja "_cp),
                   S("em separado. Deseja que o programa retire a marca? "_cp)})) {
      c.set("I9_5", Value("N"));
      return CheckResult::keep(Value("N"));
    }
    c.set("CONJUNTA", Value("N"));
  }
  c.ui.notice({S("Atenção! Somente deve-se marcar valores aqui se essa    "_cp),
               S("declaração for a que contiver os bens em comuns do casal."_cp),
               S("Isso feito errado é motivo para glosar uma declaração!   "_cp)});
  c.set("CONJPAD", Value("S"));
  return CheckResult::accept();
}

CheckResult soma_conj(FieldContext& c) {
  if (c.name.size() >= 5 && c.name.starts_with("I13_") && c.name.ends_with("C") && c.value.type() == Type::N)
    c.s.vars().set(c.name, c.value);  // the value just typed counts
  const Decimal r = rules::spouse_result(var_num(c.s, "I13_1C"), var_num(c.s, "I13_2C"), var_num(c.s, "I13_3C"),
                                         var_num(c.s, "I13_4C"), var_num(c.s, "I13_5C"));
  for (const char* f : {"I9_2", "I9_3", "I13_43"})
    if (c.s.vars().has(f)) c.set(f, Value(r));
  return CheckResult::accept();
}

// ---- Rural activity --------------------------------------------------------------------------------

CheckResult muda_atv(FieldContext& c) {
  if (!yes_or_no(c, inform_yes_no())) return CheckResult::refuse();
  const std::string wanted = letter(c.value);
  // The activity the rural copies hold, not the one the field showed: a
  // switch and back within one read compares with what is loaded.
  const std::string loaded = loaded_activity(c.s);
  if (wanted == loaded) return CheckResult::accept();
  const std::string cpf = var_text(c.s, "CPF");
  const char* waiting = "Aguardando outro terminal carregar dados...";
  // All or nothing: nothing is saved or reloaded until every table can be had.
  if (Status st = rural_tables_free(c.s, waiting); !st.ok()) {
    if (st.code() != StatusCode::Busy) (void)report_status(c.s, st);
    return CheckResult::refuse();
  }
  // A declaration locked against changes is never written: its copies are
  // only reloaded.
  const int locking = static_cast<int>(var_num(c.s, "STATRAVA").to_int64());
  const bool locked = locking != 0 && var_num(c.s, "ESTATUS") == Decimal(locking);
  if (!loaded.empty() && !locked)
    for (int n = table::RuralResult; n <= table::RuralCashBook; ++n)
      if (!salva_parc(c.s, n)) return CheckResult::refuse();
  if (Status st = reload_rural(c.s, cpf, wanted, waiting); !st.ok()) {
    // The folder holds what the copies held (saved just now): they are
    // loaded again as they were, and the user told.
    if (st.code() != StatusCode::Busy) (void)report_status(c.s, st);
    if (!loaded.empty() && loaded_activity(c.s) != loaded)
      if (Status back = reload_rural(c.s, cpf, loaded, waiting); !back.ok()) (void)report_status(c.s, back);
    return CheckResult::refuse();
  }
  if (const auto* rural_summary = find_part(c.s, part::kRuralSummary)) (*rural_summary)(c.s);
  return CheckResult::accept();
}

// ---- Status ----------------------------------------------------------------------------------------

CheckResult ve_stat(FieldContext& c) {
  const int mode = c.arg(0, 1);
  std::optional<std::string> text = code_text(c.s, table::Statuses, Value(num_of(c.value)));
  if (mode == 1 && !text) {
    if (auto chosen = geral(c, PickKind::Status)) {
      c.value = *chosen;
      text = code_text(c.s, table::Statuses, *chosen);
    }
  }
  std::string shown = text ? *text : "";
  shown.resize(13, ' ');
  if (mode == 1 || mode == 2) c.ui.draw(c.window_row + 1, c.window_col + 27, shown);
  if (mode >= 3) return CheckResult::keep(Value(shown));
  return CheckResult::keep(c.value);
}

// ---- When-conditions --------------------------------------------------------------------------------

bool final_estate(Session& s) { return var_text(s, "DECFINAL") == "S"; }
bool departure(Session& s) { return var_text(s, "DECSAIDA") == "S"; }

CheckResult info_vazia(FieldContext& c) {
  // INFO_VAZIA(which) looks at the field's value; INFO_VAZIA(NAME, which) at
  // the variable named (I9_4 is read only once CPFCONJU is filled).
  const bool named = c.args.size() >= 2;
  const Value value = named ? var(c.s, trim(c.args[0])) : c.value;
  const bool filled = !value.is_empty() && !(value.is_text() && trim(value.text()).empty());
  switch (named ? c.arg(1, 1) : c.arg(0, 1)) {
    case 2: {
      const std::string f = var_text(c.s, "DECFINAL");
      if (f == "N") c.set("DECJUDI", Value(" "));
      return CheckResult::of(!f.empty() && f != "N");
    }
    case 3: return CheckResult::of(filled && !departure(c.s));
    case 4: return CheckResult::of(filled && !final_estate(c.s));
    default: return CheckResult::of(filled);
  }
}

}  // namespace

void register_entry_checks(Session& s) {
  Checks& k = checks(s);
  k.add("TES_COD", tes_cod);
  k.add("TES_PAIS", tes_pais);
  k.add("TES_MES", tes_mes);
  k.add("VEJA_ANO", tes_mes);
  k.add("CONF_DEP", conf_dep);
  k.add("VE_RELDEP", [](FieldContext& c) { return ve_reldep(c, c.arg(0, 1)); });
  k.add("VERCPFDEPE", vercpfdepe);
  k.add("VE_LETRSN", ve_letrsn);
  k.add("TEMRURAL", temrural);
  k.add("VE_RETIF", ve_retif);
  k.add("VE_CONJUN", ve_conjun);
  k.add("ESIMOUNAO", [](FieldContext& c) { return CheckResult::of(yes_or_no(c, inform_yes_no())); });
  k.add("VEMORTE", vemorte);
  k.add("VESEFINAL", vesefinal);
  k.add("VESESAIDA", vesesaida);
  k.add("FAZCONF", fazconf);
  k.add("VENROREC", venrorec);
  k.add("VAL_DATDEC", [](FieldContext& c) {
    const Date decision = Vars::normalize(c.name) == "DATADECIS" ? date_of(c.value) : var_date(c.s, "DATADECIS");
    return date_refusal(c, rules::decision_date(decision, var_date(c.s, "DATAPARTI")));
  });
  k.add("ANO_CERTO", [](FieldContext& c) {
    return date_refusal(c, rules::departure_date(date_of(c.value), c.arg(0, 1), var_date(c.s, "DATASAIDA")));
  });
  k.add("VELOGRA", velogra);
  k.add("VESIGLA", [](FieldContext& c) { return CheckResult::of(rules::known_state(letter(c.value))); });
  k.add("VEESTADO", veestado);
  k.add("EXTERI", [](FieldContext& c) { return CheckResult::of(var_text(c.s, "UF") != rules::kAbroad); });
  k.add("NAT_OCU", nat_ocu);
  k.add("VERPROF", verprof);
  k.add("VE_OCUP", [](FieldContext& c) {
    if (var_text(c.s, "CODAT") == rules::kNoOccupation) {
      c.set("CDPRO", Value(blanks(3)));
      c.set("OCUPACAO", Value(blanks(69)));
      return CheckResult::refuse();
    }
    return CheckResult::of(!final_estate(c.s));
  });
  k.add("VE_OCUP1", [](FieldContext& c) {
    if (c.arg(0, 1) == 1) return CheckResult::of(var_text(c.s, "CODAT").empty());
    return CheckResult::of(var_text(c.s, "CDPRO").empty() && var_text(c.s, "CODAT") != rules::kNoOccupation);
  });
  k.add("DIZANOS", dizanos);
  k.add("CPF_CONJU", cpf_conju);
  k.add("BUSCA_CONJU", busca_conju);
  k.add("INFO_VAZIA", info_vazia);
  k.add("INF_VAZ", [](FieldContext& c) {
    return CheckResult::of(!var_text(c.s, "CPFCONJU").empty() && var_text(c.s, "I9_4") != "S");
  });
  k.add("PRENC_MANU", prenc_manu);
  k.add("PMANU", [](FieldContext& c) { return CheckResult::of(var_text(c.s, "I9_5") == "S"); });
  k.add("SOMA_CONJ", soma_conj);
  k.add("MUDA_ATV", muda_atv);
  k.add("VE_STAT", ve_stat);
  k.add("VE_ESPO", [](FieldContext& c) {
    return CheckResult::of(c.arg(0, 1) == 1 ? !final_estate(c.s) : !final_estate(c.s) && !departure(c.s));
  });
  k.add("SE_RETIFI", [](FieldContext& c) { return CheckResult::of(var_text(c.s, "RETIFICA") == "S"); });
  k.add("GERAL", [](FieldContext& c) {
    if (auto kind = pick_for(c.name, c.arg(0))) {
      std::string state = var_text(c.s, "UF");
      if (*kind == PickKind::AssetMunicipality && c.row) state = letter(c.row->get("UFIMO"));
      if (auto chosen = geral(c, *kind, state)) return CheckResult::keep(*chosen);
    }
    return CheckResult::accept();
  });
  k.add("GERAL2", [](FieldContext& c) {
    geral2(c);
    return CheckResult::accept();
  });
  // The identifier checks of the session.
  auto id = [](IdVerdict v, FieldContext& c) {
    if (!v.message.empty()) c.ui.notice(v.message);
    return CheckResult::of(v.accepted);
  };
  k.add("VAL_CPF", [id](FieldContext& c) { return id(check_cpf(TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value)), c.arg(0) == 1), c); });
  k.add("VAL_CGC", [id](FieldContext& c) { return id(check_cnpj(TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value)), c.arg(0) == 1), c); });
  k.add("VAL_NIT", [id](FieldContext& c) { return id(check_nit(text_of(c.value)), c); });
  k.add("CPFCGC", [id](FieldContext& c) { return id(check_cpf_or_cnpj(text_of(c.value), c.arg(0) == 1), c); });
  k.add("POEPONTO", [](FieldContext& c) {
    const IdKind kind = c.arg(0) == 1 ? payment_id_kind(int_of(field(c, "I6_3"))) : IdKind::ByLength;
    return CheckResult::keep(Value(POEPONTO(text_of(c.value), kind)));
  });
  // List 4's code cell on entry: alimony needs its recipient first.
  k.add("PAYMENT_CODE_ENTRY", [](FieldContext& c) {
    const int code = int_of(field(c, "I6_3"));
    if (code >= 30 && code <= 34 && var_num(c.s, "DESPALIM").is_zero()) {
      c.ui.notice({"Para lancar a pensao precisa antes cadastrar o alimentando"});
      return CheckResult::refuse();
    }
    return CheckResult::accept();
  });
  // List 4's beneficiary number: punctuated by the payment's code, then a
  // NIT for a domestic employee (code 50), else a CPF or CNPJ.
  k.add("PAYEE_ID", [](FieldContext& c) {
    const int code = int_of(field(c, "I6_3"));
    const std::string shown = POEPONTO(text_of(c.value), payment_id_kind(code));
    const IdVerdict v = code == 50 ? check_nit(shown) : check_cpf_or_cnpj(shown, false);
    if (!v.message.empty()) c.ui.notice(v.message);
    if (!v.accepted) return CheckResult::refuse();
    return CheckResult::keep(Value(shown));
  });
  // The dependent's (or alimony recipient's) CPF of an income row: the CPF
  // check's message is shown but does not refuse; the cell takes the CPF
  // found or chosen, else the last one found while the list is open.
  k.add("CPF_DEPENDENTE", [](FieldContext& c) {
    const std::string cpf = TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value));
    if (!cpf.empty())
      if (const IdVerdict v = check_cpf(cpf, false); !v.message.empty()) c.ui.notice(v.message);
    (void)ve_reldep(c, c.arg(0, 1));
    const std::string found = var_text(c.s, "M_CPFDEPEN");
    return CheckResult::keep(Value(found.empty() ? cpf : found));
  });
  // List 20's steps on entry: the receipt date asked for; no alimony, no
  // alimony CPF (the cell is passed over).
  k.add("DATA_RECEBIMENTO", [](FieldContext& c) {
    if (c.value.type() == Type::D && c.value.date().is_empty()) c.ui.notice({"Deve ser informado a data do recebimento!"});
    return CheckResult::accept();
  });
  k.add("HA_PENSAO", [](FieldContext& c) {
    return CheckResult::of(c.row && c.row->get("I1_12").type() == Type::N && c.row->get("I1_12").number().sign() > 0);
  });
  // The folder list: "S" makes the row the folder in hand.
  k.add("SELEC_PASTA", [](FieldContext& c) {
    const std::string a = letter(c.value);
    if (a.empty() || a == "N") return CheckResult::accept();
    if (a != "S") {
      c.ui.notice({S("Digite (S)im ou (N)ão "_cp)});
      return CheckResult::refuse();
    }
    if (!c.row) return CheckResult::accept();
    if (c.row->is_new()) c.row->set("SELEC", Value("S"));  // the row first, then its selection
    (void)c.row->get("SELEC");                             // the list's table stands on the row
    return trocasim(c.s, 1) ? CheckResult::keep(Value("S")) : CheckResult::refuse();
  });
  k.add("DIRETOR_PASTA", [](FieldContext& c) {
    const std::string folder = trim(text_of(c.value));
    if (folder.empty()) {
      c.ui.notice({S("É necessário preencher o nome do diretório"_cp)});
      return CheckResult::refuse();
    }
    return CheckResult::of(cri_ndir(c.s, folder, " KORVEX"));
  });
  // Checks and steps of subsystems still to come: they keep the value.
  register_heir_checks(s);
  k.add("F_TROCA", [](FieldContext& c) {
    // The value into the current row's field (the record added first on the empty row).
    if (c.row) c.row->set(c.name, c.value);
    return CheckResult::accept();
  });
  for (const char* name : {"FI7_T", "FI8_T", "MOSTRA_CONJUGE", "INFO_CONJU", "TRAZVALCONJ", "FI10_1", "VE_SALDO",
                           "MOS_BALAN"})
    k.add_pending(name, "assets balance");
  for (const char* name : {"CALCRUR", "VAL_COD", "VAL_PART", "CALUCRO", "TES_SIT", "OPTOU20", "ERRO", "SOMA_RUR",
                           "SOMA_DIV", "SOMAREC"})
    k.add_pending(name, "rural activity");
  k.add_pending("CONFERE", "pre-submission check");
}

}  // namespace kx
