// The checks of the contributor's own screens: the address (street type,
// state and municipality), the occupation, the age shown beside the birth
// date, the spouse's values, the rural activity loaded, the status.
#include <optional>
#include <tuple>
#include <utility>

#include "entry/field_check_parts.h"
#include "entry/field_rules.h"
#include "entry/lookups.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "store/declaration_copy.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx::field_checks {

using namespace kx::literals;

namespace {

// ---- Address ---------------------------------------------------------------------------------

CheckResult velogra(FieldContext& c) {
  // The typed street type is trimmed and upper-cased before any lookup, so "rua " and "RUA" seek
  // the same row. An empty field is accepted without a lookup.
  const std::string typed = cp850::upper(trim(text_of(c.value)));
  if (typed.empty()) return CheckResult::accept();
  WorkAreas& wa = c.s.part<WorkAreas>();
  // When the street-name table is neither open nor can be opened, the typed value is accepted as
  // it stands rather than refused.
  if (!wa.area(table::StreetNames) && !abertura(c.s, table::StreetNames).ok()) return CheckResult::accept();
  Area* a = wa.area(table::StreetNames);
  // The seek on order 1 may stop on a neighbouring row, so the stored name is compared again
  // below. The table's spelling is kept only for an exact, case-insensitive match.
  if (a && a->order_count() > 0 && a->set_order(1).ok() && a->seek(Value(typed), true).ok() && !a->eof()) {
    auto v = a->get("NOMELOGRA");
    if (v.ok() && cp850::upper(trim(v->text())) == typed) return CheckResult::keep(Value(rtrim(v->text())));
  }
  // Without an exact row, the pick list's choice replaces the field, with trailing blanks removed.
  // With nothing chosen, the typed text is accepted unchanged.
  if (auto chosen = geral(c, PickKind::StreetType)) return CheckResult::keep(Value(rtrim(chosen->text())));
  return CheckResult::accept();
}

// The municipality of `name` in `state` (capitals of name + state), nearest
// match; its name and code when the match is exact.
std::optional<std::pair<std::string, std::string>> municipality(Session& s, const std::string& name,
                                                                const std::string& state) {
  // With no area, no index or a failed set_order, no municipality is reported, and the caller
  // falls back to the pick list.
  Area* a = reference_area(s, table::Municipalities);
  if (!a || a->order_count() == 0 || !a->set_order(1).ok()) return std::nullopt;
  std::string key = cp850::upper(name);
  // The upper-cased name is padded or cut to 30 characters before the state is appended. For
  // example, "Lins" in "SP" seeks "LINS", then 26 blanks, then "SP".
  key.resize(30, ' ');
  if (!a->seek(Value(key + state), true).ok() || a->eof()) return std::nullopt;
  auto n = a->get("NOMEMUNI");
  auto u = a->get("UNIFED");
  auto code = a->get("NROMUNI");
  if (!n.ok() || !u.ok() || !code.ok()) return std::nullopt;
  // The seek can stop on the nearest row, so the trimmed name (compared case-insensitively) and
  // the state are both checked again. A near neighbour is never returned.
  if (cp850::upper(trim(n->text())) != cp850::upper(trim(name)) || trim(u->text()) != state) return std::nullopt;
  return std::pair{rtrim(n->text()), trim(code->text())};
}

CheckResult veestado(FieldContext& c) {
  // Mode 1, the default, works on the session's UF, MUNICIPIO and CODMUNI. Any other mode with a
  // list row works on the row's UFIMO, MUNICIMO and CODMIMO instead.
  const int mode = c.arg(0, 1);
  const bool in_row = mode != 1 && c.row;
  const char* uf_name = in_row ? "UFIMO" : "UF";
  const char* city_name = in_row ? "MUNICIMO" : "MUNICIPIO";
  const char* code_name = in_row ? "CODMIMO" : "CODMUNI";
  // The field being read is taken from the context's value, because that value is not stored yet.
  // put mirrors this by also updating c.value when it writes that field.
  auto get = [&](const char* n) { return c.name == n ? c.value : in_row ? c.row->get(n) : var(c.s, n); };
  auto put = [&](const char* n, Value v) {
    if (c.name == n) c.value = v;
    // Outside a row, only variables the session already has are set and noted for redrawing. A
    // screen without such a variable gets none.
    if (in_row) c.row->set(n, v);
    else if (c.s.vars().has(n)) c.set(n, v);
  };
  std::string state = letter(get(uf_name));
  // An unknown state opens the state list in a context of its own. A choice that is still not a
  // known state refuses, and a known one is written back through put.
  if (!state.empty() && !rules::known_state(state)) {
    FieldContext pick(c.s, c.ui, uf_name, Value(state));
    const auto chosen = geral(pick, PickKind::State);
    const std::string picked = chosen ? trim(chosen->text()) : "";
    // A state still unknown after the list is refused.
    if (!rules::known_state(picked)) return CheckResult::refuse();
    state = picked;
    put(uf_name, Value(state));
  }
  // With no state there is nothing to look up, so the value is kept.
  if (state.empty()) return CheckResult::keep(c.value);
  if (state == rules::kAbroad) {
    if (!in_row) {
      // On the screen (not in a row), an abroad state checks the country and consulate codes in
      // their tables. An empty or unknown code opens its list. Both are noted for redrawing
      // whether or not they changed.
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
    // Abroad, the municipality and its code take the fixed abroad values, both on the screen and
    // in a row.
    put(city_name, Value(rules::abroad_municipality()));
    put(code_name, Value(std::string(rules::kAbroadCode)));
    return CheckResult::keep(c.value);
  }
  // In mode 1, a domestic state blanks the country and consulate codes to three spaces, so codes
  // from an earlier abroad answer do not stay.
  if (mode == 1) {
    put("CODPAIS", Value("   "));
    put("CODEMB", Value("   "));
  }
  const std::string name = trim(text_of(get(city_name)));
  // An exact municipality in the state sets the table's spelling and its code. An empty name skips
  // the lookup and goes straight to the list.
  if (auto found = name.empty() ? std::nullopt : municipality(c.s, name, state)) {
    put(city_name, Value(found->first));
    put(code_name, Value(found->second));
    return CheckResult::keep(c.value);
  }
  // The list is given the current row so that a choice can be written into it. The variables it
  // changed are passed on to the caller for redrawing.
  FieldContext pick(c.s, c.ui, city_name, Value(name), Value(), c.row);
  const auto chosen = geral(pick, in_row ? PickKind::AssetMunicipality : PickKind::Municipality, state);
  for (const std::string& v : pick.changed) c.changed.push_back(v);
  if (chosen) {
    // The list writes its choice to the row or variable, not to this context, so the field's own
    // value is read back from there.
    if (c.name == city_name) c.value = in_row ? c.row->get(city_name) : var(c.s, city_name);
  } else {
    // No municipality found nor chosen: no code of another one stays.
    put(code_name, Value("    "));
  }
  return CheckResult::keep(c.value);
}

// ---- Occupation -------------------------------------------------------------------------------

struct Coded {
  // The table searched; when it is not open, it is opened on demand.
  int table;
  PickKind pick;
  // code and text are field names used twice: to read the table row, and as the session variables
  // set from it.
  const char* code;
  const char* text;
  std::string_view table_name;  // in the refusal: "... não consta da tabela de " + this
};

// NAT_OCU and VERPROF: the code or the description sought; an exact row
// sets both, else the list.  Nothing chosen (or no list to choose from)
// refuses what was typed with a word, the fields as they were.
CheckResult coded_search(FieldContext& c, const Coded& k) {
  // An empty code or description is accepted without searching.
  const std::string typed = trim(text_of(c.value));
  if (typed.empty()) return CheckResult::accept();
  // The field being read decides the search. A code is sought on index 1 as typed; a description
  // is sought on index 2 upper-cased. The table must have at least that many indexes.
  const bool by_code = Vars::normalize(c.name) == k.code;
  WorkAreas& wa = c.s.part<WorkAreas>();
  // A failed opening is ignored here, and the missing area then leads to the pick list.
  if (!wa.area(k.table)) (void)abertura(c.s, k.table);
  Area* a = wa.area(k.table);
  bool found = false;
  if (a && a->order_count() >= (by_code ? 1u : 2u) && a->set_order(by_code ? 1 : 2).ok() &&
      a->seek(Value(by_code ? typed : cp850::upper(typed)), true).ok() && !a->eof()) {
    auto code = a->get(k.code);
    auto text = a->get(k.text);
    if (code.ok() && text.ok()) {
      // The seek can stop near the key, so only an exact match counts: the trimmed code equal to
      // the typed code, or the description equal ignoring case.
      const bool exact = by_code ? trim(code->text()) == typed : cp850::upper(trim(text->text())) == cp850::upper(typed);
      if (exact) {
        // Both variables are set, so typing the code fills in the description, and typing the
        // description fills in the code.
        c.set(k.code, *code);
        c.set(k.text, *text);
        found = true;
      }
    }
  }
  // The list gets the field's own context. When nothing is chosen, the notice prefixes "Código "
  // only if the code was the field typed.
  if (!found && !geral(c, k.pick)) {
    const std::string what = (by_code ? S("Código "_cp) : std::string()) + typed;
    c.ui.notice({what + S(" não consta da tabela de "_cp) + std::string(k.table_name)});
    return CheckResult::refuse();
  }
  // The value kept is read back from the session variable, so the field shows the stored spelling
  // rather than what was typed.
  return CheckResult::keep(var(c.s, c.name));
}

CheckResult nat_ocu(FieldContext& c) {
  CheckResult r =
      coded_search(c, {table::OccupationNatures, PickKind::Nature, "CODAT", "DESCRAT", "naturezas da ocupação"_cp});
  // An accepted nature equal to the no-occupation code shows a notice. It also blanks the
  // occupation code to 3 spaces and its text to 69.
  if (r.accepted() && var_text(c.s, "CODAT") == rules::kNoOccupation) {
    c.ui.notice({S("O código "_cp) + var_text(c.s, "CODAT") + S(" não tem a ocupação principal"_cp)});
    c.set("CDPRO", Value(blanks(3)));
    c.set("OCUPACAO", Value(blanks(69)));
  }
  return r;
}

CheckResult verprof(FieldContext& c) {
  // An empty field is accepted, except CDPRO while CODAT holds the no-occupation code, which is
  // refused.
  if (trim(text_of(c.value)).empty())
    return CheckResult::of(!(Vars::normalize(c.name) == "CDPRO" && var_text(c.s, "CODAT") == rules::kNoOccupation));
  return coded_search(c, {table::Occupations, PickKind::Occupation, "CDPRO", "OCUPACAO", "ocupações"_cp});
}

// ---- Age and birthday -------------------------------------------------------------------------

CheckResult dizanos(FieldContext& c) {
  const Date birth = date_of(c.value);
  const rules::Age age = rules::age_at_year_end(birth);
  // The age is drawn two rows below the window's origin: years at column 63 through "999", months
  // at column 71 through "99". When the rule says not to show the age, blanks of the same widths
  // overwrite any earlier one.
  c.ui.draw(c.window_row + 2, c.window_col + 63, age.shown ? transform(Value(Decimal(age.years)), "999") : blanks(3));
  c.ui.draw(c.window_row + 2, c.window_col + 71, age.shown ? transform(Value(Decimal(age.months)), "99") : blanks(2));
  // The birthday notice is measured against the session clock's today and drawn one row down at
  // column 54. An empty text draws nothing.
  const rules::Birthday b = rules::birthday_notice(birth, c.s.clock().today());
  if (!b.text.empty()) c.ui.draw(c.window_row + 1, c.window_col + 54, b.text, b.attention);
  return CheckResult::accept();
}

// ---- Spouse --------------------------------------------------------------------------------------

void spouse_cleared(FieldContext& c) {
  // Every variable the clearing touched is noted for redrawing.
  for (const std::string& v : clear_spouse_values(c.s)) c.changed.push_back(v);
}

CheckResult cpf_conju(FieldContext& c) {
  // The mode defaults to 2. Mode 1 accepts anything without checking the CPF.
  const int mode = c.arg(0, 2);
  if (mode == 1) return CheckResult::accept();
  // The CPF is taken as TIRA_PONTO returns it, and a result of a single blank counts as empty.
  const std::string cpf = TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value));
  const IdVerdict v = check_cpf(cpf, false);
  if (!v.accepted) {
    if (!v.message.empty()) c.ui.notice(v.message);
    return CheckResult::refuse();
  }
  // Only a non-empty CPF is written back to CPFCONJU, in its stripped form. In mode 3, an empty
  // one clears the spouse's values instead.
  if (!cpf.empty()) c.set("CPFCONJU", Value(cpf));
  if (mode == 3 && cpf.empty()) spouse_cleared(c);
  return CheckResult::accept();
}

CheckResult busca_conju(FieldContext& c) {
  const std::string a = letter(c.value);
  // "S" is not served here: the user is told it is not available, I9_4 becomes "N", and the field
  // keeps "N".
  if (a == "S") {
    // Fetching the spouse's values comes with the spouse's balance.
    c.ui.not_available();
    c.set("I9_4", Value("N"));
    return CheckResult::keep(Value("N"));
  }
  if (a == "N") {
    // Values typed by hand (I9_5 "S") stay; only fetched ones go.
    if (var_text(c.s, "I9_5") != "S") spouse_cleared(c);
    // Any answer other than S or N gets the explanation below and is refused.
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
  // Anything but S or N is refused with the yes/no notice.
  if (a != "S") {
    yes_no_refusal(c);
    return CheckResult::refuse();
  }
  // A declaration marked joint needs the user's consent to drop the mark. Declining sets I9_5 to
  // "N" and keeps "N" in the field.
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
  // Accepting S always shows the warning and sets CONJPAD to "S".
  c.set("CONJPAD", Value("S"));
  return CheckResult::accept();
}

CheckResult soma_conj(FieldContext& c) {
  // A number typed into an I13_…C field is stored first, so the sum below sees it rather than the
  // old value. This write goes straight to the variables and is not noted for redrawing.
  if (c.name.size() >= 5 && c.name.starts_with("I13_") && c.name.ends_with("C") && c.value.type() == Type::N)
    c.s.vars().set(c.name, c.value);  // the value just typed counts
  // Missing or non-numeric I13_nC variables enter the rule as num_of's default Decimal.
  const Decimal r = rules::spouse_result(var_num(c.s, "I13_1C"), var_num(c.s, "I13_2C"), var_num(c.s, "I13_3C"),
                                         var_num(c.s, "I13_4C"), var_num(c.s, "I13_5C"));
  // The result goes to each of I9_2, I9_3 and I13_43 that the session has, each noted for
  // redrawing.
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
  // Choosing the activity already loaded accepts without saving or reloading anything.
  if (wanted == loaded) return CheckResult::accept();
  const std::string cpf = var_text(c.s, "CPF");
  const char* waiting = "Aguardando outro Terminal carregar dados...";
  // All or nothing: nothing is saved or reloaded until every table can be had.
  if (Status st = rural_tables_free(c.s, waiting); !st.ok()) {
    // Any status but Busy is reported; either way the switch is refused before anything is
    // written.
    if (st.code() != StatusCode::Busy) (void)report_status(c.s, st);
    return CheckResult::refuse();
  }
  // A declaration locked against changes is never written: its copies are
  // only reloaded.
  const int locking = static_cast<int>(var_num(c.s, "STATRAVA").to_int64());
  // The declaration counts as locked when STATRAVA is nonzero and ESTATUS equals it. For example,
  // STATRAVA 5 with ESTATUS 5 is locked, but ESTATUS 4 is not.
  const bool locked = locking != 0 && var_num(c.s, "ESTATUS") == Decimal(locking);
  // The loaded copies are saved table by table, from RuralResult to RuralCashBook in number order.
  // The first failing save refuses the switch, and the tables after it are not saved.
  if (!loaded.empty() && !locked)
    for (int n = table::RuralResult; n <= table::RuralCashBook; ++n)
      if (!salva_parc(c.s, n)) return CheckResult::refuse();
  if (Status st = reload_rural(c.s, cpf, wanted, waiting); !st.ok()) {
    // The folder holds what the copies held (saved just now): they are
    // loaded again as they were, and the user told.
    if (st.code() != StatusCode::Busy) (void)report_status(c.s, st);
    // The old activity is reloaded only when one was loaded and the copies no longer hold it. A
    // failing reload is reported as well.
    if (!loaded.empty() && loaded_activity(c.s) != loaded)
      if (Status back = reload_rural(c.s, cpf, loaded, waiting); !back.ok()) (void)report_status(c.s, back);
    return CheckResult::refuse();
  }
  // After a successful switch, the rural summary part, when the session has one, is run.
  if (const auto* rural_summary = find_part(c.s, part::kRuralSummary)) (*rural_summary)(c.s);
  return CheckResult::accept();
}

// ---- Status ----------------------------------------------------------------------------------------

CheckResult ve_stat(FieldContext& c) {
  const int mode = c.arg(0, 1);
  // The status is sought as a number, so a non-numeric value is looked up as the default Decimal.
  std::optional<std::string> text = code_text(c.s, table::Statuses, Value(num_of(c.value)));
  // Only mode 1 opens the list for an unknown code. The choice replaces the field, and its text is
  // looked up again.
  if (mode == 1 && !text) {
    if (auto chosen = geral(c, PickKind::Status)) {
      c.value = *chosen;
      text = code_text(c.s, table::Statuses, *chosen);
    }
  }
  std::string shown = text ? *text : "";
  // The text is padded or cut to 13 characters, so a short text fully overwrites a longer one
  // drawn earlier.
  shown.resize(13, ' ');
  // Modes 1 and 2 draw the text one row down at column 27. Modes 3 and above return the padded
  // text as the field's value instead of the code.
  if (mode == 1 || mode == 2) c.ui.draw(c.window_row + 1, c.window_col + 27, shown);
  if (mode >= 3) return CheckResult::keep(Value(shown));
  return CheckResult::keep(c.value);
}

}  // namespace

std::span<const NamedCheck> contributor_checks() {
  // These names are what register_entry_checks adds to the registry and what bindings refer to.
  static constexpr NamedCheck kChecks[] = {
      {"VELOGRA", velogra},       {"VEESTADO", veestado},       {"NAT_OCU", nat_ocu},     {"VERPROF", verprof},
      {"DIZANOS", dizanos},       {"CPF_CONJU", cpf_conju},     {"BUSCA_CONJU", busca_conju},
      {"PRENC_MANU", prenc_manu}, {"SOMA_CONJ", soma_conj},     {"MUDA_ATV", muda_atv},   {"VE_STAT", ve_stat},
  };
  return kChecks;
}

}  // namespace kx::field_checks
