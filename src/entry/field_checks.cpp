// The field checks and when-conditions of the declaration's screens and
// lists, registered by name.  Each shows what its rule (field_rules.h) says
// through the check's UI and changes the session's variables or the list
// row it is given.  This file holds the codes, countries and persons, the
// yes/no answers, the receipts and dates, the when-conditions and the
// registration of every check of the layer; the contributor's screens and
// the list cells have files of their own (field_check_parts.h).
#include <algorithm>

#include "entry/field_check_parts.h"
#include "entry/field_rules.h"
#include "entry/lookups.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

// Called at the end of register_entry_checks, after this layer's rows have been added.
void register_heir_checks(Session& s);

namespace field_checks {

using namespace kx::literals;

namespace {

std::vector<rules::Person> persons(Session& s) {
  std::vector<rules::Person> out;
  // Persons come from the work copy of the dependents table. Without that area, the list is empty.
  Area* a = s.part<WorkAreas>().area(table::work_copy(table::Dependents));
  if (!a) return out;
  // The record number is saved and restored after the scan, so the caller's position is not moved.
  // A record number of 0 is not restored.
  const std::uint32_t at = a->recno();
  // A field that cannot be read yields an empty Value, which int_of and text_of turn into 0 and
  // "".
  auto get = [&](const char* f) { auto v = a->get(f); return v.ok() ? std::move(v).value() : Value(); };
  // The scan stops at end of file or at the first failing move, returning the persons read so far.
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    out.push_back({int_of(get("CODIDEPEN")), int_of(get("NRODEPEN")), rtrim(text_of(get("NOMEDEPEN"))),
                   trim(text_of(get("CPFDEPEN")))});
  if (at) (void)a->go_to(at);
  return out;
}

// A code sought in its table: found, its text is shown and the code kept;
// otherwise the pick list's choice (0 when none).
CheckResult lookup(FieldContext& c, int table, PickKind pick) {
  // A code found in its table is shown as a notice and kept. Otherwise the list's choice is kept.
  // With nothing chosen, a numeric field drops to 0 and any other to "". This lookup never
  // refuses.
  if (auto text = code_text(c.s, table, c.value)) {
    c.ui.notice({*text});
    return CheckResult::keep(c.value);
  }
  if (auto chosen = geral(c, pick)) return CheckResult::keep(*chosen);
  return CheckResult::keep(c.value.type() == Type::N ? Value(Decimal(0)) : Value(""));
}

// ---- Codes, countries, birth dates, persons -------------------------------------------

CheckResult tes_cod(FieldContext& c) {
  // The binding's first argument selects the table. An argument not listed accepts without any
  // lookup.
  switch (c.arg(0)) {
    case 3:
      // When OPCIR_1 is 42, the code goes through rules::alimony_code with a notice, and the table
      // is not consulted.
      if (int_of(var(c.s, "OPCIR_1")) == 42) {
        c.ui.notice(rules::alimony_notice());
        return CheckResult::keep(Value(Decimal(rules::alimony_code(int_of(c.value)))));
      }
      return lookup(c, table::DependentCodes, PickKind::DependentCode);
    case 4: {
      const int code = int_of(c.value);
      // Codes 30 to 34 need a nonzero DESPALIM first; otherwise a notice is shown and the code is
      // reset to 0.
      if (code >= 30 && code <= 34 && var_num(c.s, "DESPALIM").is_zero()) {
        c.ui.notice({S("Para lançar a pensão precisa antes cadastrar o alimentando"_cp)});
        return CheckResult::keep(Value(Decimal(0)));
      }
      // JA_CALC is set to false, when the session has it, before the lookup; this write is not
      // noted for redrawing.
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
      // The list gets a fresh context holding only the name and value, so the variables it changes
      // are not passed on to the caller.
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
  // Argument 1 is the abroad mark: blank and S are accepted, and anything else is replaced by a
  // single blank with a notice.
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
  // The country code is trimmed before the lookup. A known code shows the country's name and is
  // accepted.
  if (auto name = code_text(c.s, table::Countries, Value(trim(text_of(c.value))))) {
    c.ui.notice({*name});
    return CheckResult::accept();
  }
  // Argument 2 uses the asset-country list, and any other argument the general country list. With
  // nothing chosen, the field is left empty.
  const auto chosen = geral(c, c.arg(0) == 2 ? PickKind::AssetCountry : PickKind::Country);
  return CheckResult::keep(chosen ? *chosen : Value(""));
}

CheckResult tes_mes(FieldContext& c) {
  // A non-date or an empty date is accepted without a notice.
  if (c.value.type() != Type::D || c.value.date().is_empty()) return CheckResult::accept();
  // The dependent code comes from the list row when there is one, else from the session variable.
  const auto lines = rules::birth_notice(int_of(field(c, "CODIDEPEN")), c.value.date());
  if (!lines.empty()) c.ui.notice(lines);
  return CheckResult::accept();
}

CheckResult conf_dep(FieldContext& c) {
  const int code = int_of(field(c, "I6_3"));
  const rules::PersonVerdict v = rules::person_number(code, int_of(c.value), persons(c.s));
  // pass_over refuses without showing any notice.
  if (v.pass_over) return CheckResult::refuse();
  if (!v.notice.empty()) c.ui.notice(v.notice);
  // A recipient found fills the row's I6_1 with the name and I6_2 with the CPF punctuated by
  // POEPONTO. Outside a row, nothing is filled in.
  if (v.recipient && c.row) {
    c.row->set("I6_1", Value(v.recipient->name));
    c.row->set("I6_2", Value(POEPONTO(v.recipient->cpf)));
  }
  return CheckResult::of(v.accepted);
}

}  // namespace

// VE_RELDEP: the typed CPF among the persons of the kind (1 dependents, 2
// alimony recipients), else the list; M_CPFDEPEN takes the one found.
CheckResult ve_reldep(FieldContext& c, int kind) {
  // As in CPF_CONJU, a stripped CPF of a single blank counts as empty, and an empty CPF goes
  // straight to the list.
  const std::string cpf = TIRA_PONTO(text_of(c.value)) == " " ? "" : TIRA_PONTO(text_of(c.value));
  // M_CPFDEPEN is declared when the session lacks it, so the CPF found is kept either way.
  auto remember = [&](const std::string& found) {
    if (c.s.vars().has("M_CPFDEPEN")) c.s.vars().set("M_CPFDEPEN", Value(found));
    else c.s.vars().declare("M_CPFDEPEN", Value(found));
  };
  if (!cpf.empty()) {
    // Kind 2 matches only codes 98 and 99, and any other kind only codes below 98. The CPF is
    // compared with the trimmed stored one.
    for (const rules::Person& p : persons(c.s))
      if ((kind == 2 ? p.code >= 98 && p.code <= 99 : p.code < 98) && p.cpf == cpf) {
        remember(cpf);
        return CheckResult::accept();
      }
    c.ui.notice({S("CPF digitado não consta na relação dos "_cp) + (kind == 2 ? "alimentandos" : "dependentes")});
  }
  // The list works in a copy of the context with the same row, and the variables it changed are
  // passed on. The result is always accepted, whether or not something was chosen.
  FieldContext pick_ctx(c.s, c.ui, c.name, c.value, c.read_with, c.row);
  if (auto chosen = geral(pick_ctx, PickKind::DependentCpf, "", kind)) remember(trim(chosen->text()));
  for (const std::string& v : pick_ctx.changed) c.changed.push_back(v);
  return CheckResult::accept();
}

namespace {

CheckResult vercpfdepe(FieldContext& c) {
  // A CPF that check_cpf refuses is refused with its message, if any. An accepted one goes on to
  // the lookup among dependents (kind 1).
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
  // An empty answer is accepted along with S and N.
  if (a.empty() || a == "S" || a == "N") return CheckResult::accept();
  yes_no_refusal(c);
  return CheckResult::refuse();
}

CheckResult temrural(FieldContext& c) {
  CheckResult r = ve_letrsn(c);
  // Answering N blanks ATV_BRASIL to one space, when the session has it.
  if (r.accepted() && letter(c.value) == "N" && c.s.vars().has("ATV_BRASIL")) c.set("ATV_BRASIL", Value(" "));
  return r;
}

CheckResult ve_retif(FieldContext& c) {
  CheckResult r = ve_letrsn(c);
  // A rectification with a current receipt moves RECIBOATU into NRORECIBO and blanks RECIBOATU to
  // 12 spaces. With RECIBOATU empty, nothing moves.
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
  // Any non-empty answer while I9_2 is positive is kept as "N" with a notice. For example, with
  // I9_2 at 100, a typed "S" becomes "N". An empty answer is still accepted.
  if (!a.empty() && var_num(c.s, "I9_2").sign() > 0) {
    c.ui.notice({S("Existe(m) rendimento(s) lançado(s) como a declaração fosse "_cp),
                 S("em separado, portanto não pode-se marcar aqui como  "_cp),
                 S("a declaração em conjunto. Se for o caso retire antes"_cp), S("valor preenchido na informação do conjugue.         "_cp)});
    return CheckResult::keep(Value("N"));
  }
  return CheckResult::accept();
}

CheckResult vemorte(FieldContext& c) {
  if (!yes_or_no(c, inform_yes_no())) return CheckResult::refuse();
  // Answering N blanks the widowhood mark and the companion's CPF and name to their field widths.
  if (letter(c.value) == "N") {
    c.set("INVCONJ", Value(" "));
    c.set("CPFCOMPA", Value(blanks(11)));
    c.set("NOMCOMPA", Value(blanks(40)));
  }
  return CheckResult::accept();
}

CheckResult vesefinal(FieldContext& c) {
  const std::string a = letter(c.value);
  // Trimmed letters are compared, so confirming the same answer is not a change, and nothing below
  // is cleared or repainted.
  const bool changed = a != letter(c.read_with);
  if (c.arg(0) == 2) {
    if (!yes_or_no(c, {S("Informe com 'S'(Sim) ou 'N'(Nao) se foi judicial."_cp)})) return CheckResult::refuse();
    // The opposite letter is drawn nine rows down at column 33: a typed "S" draws "N", and
    // anything else draws "S".
    c.ui.draw(c.window_row + 9, c.window_col + 33, a == "S" ? "N" : "S");
    if (changed) {
      // A changed answer asks for a repaint and resets the occupation, e-mail, title, departure
      // date and both flags. A QTD_QUOTA above 1 drops to 1.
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
  // An empty DECJUDI becomes "S" on every valid answer, whether or not it changed.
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
  // S clears DECFINAL and USAPADRAO to "N" and sets QTD_QUOTA to 1. N empties both the departure
  // and departure-notice dates.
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
  // S is accepted after only a not-available notice, and A is accepted with a notice. Any other
  // answer but N is refused.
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
  // A receipt the rule completes is kept in its completed form; otherwise it is accepted as typed.
  if (v.completed) return CheckResult::keep(Value(*v.completed));
  return CheckResult::accept();
}

CheckResult date_refusal(FieldContext& c, const std::vector<std::string>& lines) {
  // The date rules report problems as lines: none accepts, while any line refuses with all of them
  // shown.
  if (lines.empty()) return CheckResult::accept();
  c.ui.notice(lines);
  return CheckResult::refuse();
}

// ---- When-conditions --------------------------------------------------------------------------------

bool final_estate(Session& s) { return var_text(s, "DECFINAL") == "S"; }
bool departure(Session& s) { return var_text(s, "DECSAIDA") == "S"; }

CheckResult info_vazia(FieldContext& c) {
  // INFO_VAZIA(which) looks at the field's value; INFO_VAZIA(NAME, which) at
  // the variable named (I9_4 is read only once CPFCONJU is filled).
  const bool named = c.args.size() >= 2;
  // With two or more arguments, the first, trimmed, names the variable whose value is tested.
  const Value value = named ? var(c.s, trim(c.args[0])) : c.value;
  // Filled means not empty and, for text, not all blanks.
  const bool filled = !value.is_empty() && !(value.is_text() && trim(value.text()).empty());
  // The case number is the second argument when a name is given, else the first, defaulting to 1
  // either way.
  switch (named ? c.arg(1, 1) : c.arg(0, 1)) {
    case 2: {
      const std::string f = var_text(c.s, "DECFINAL");
      // Case 2 ignores the value tested. An "N" in DECFINAL also blanks DECJUDI and skips the
      // field, as an empty DECFINAL does; any other letter reads it.
      if (f == "N") c.set("DECJUDI", Value(" "));
      return CheckResult::of(!f.empty() && f != "N");
    }
    case 3: return CheckResult::of(filled && !departure(c.s));
    case 4: return CheckResult::of(filled && !final_estate(c.s));
    default: return CheckResult::of(filled);
  }
}

CheckResult val_datdec(FieldContext& c) {
  // While DATADECIS itself is being read, its typed value is used, since the variable still holds
  // the old one.
  const Date decision = Vars::normalize(c.name) == "DATADECIS" ? date_of(c.value) : var_date(c.s, "DATADECIS");
  return date_refusal(c, rules::decision_date(decision, var_date(c.s, "DATAPARTI")));
}
CheckResult ano_certo(FieldContext& c) {
  return date_refusal(c, rules::departure_date(date_of(c.value), c.arg(0, 1), var_date(c.s, "DATASAIDA")));
}
CheckResult ve_reldep_of_kind(FieldContext& c) { return ve_reldep(c, c.arg(0, 1)); }
CheckResult esimounao(FieldContext& c) { return CheckResult::of(yes_or_no(c, inform_yes_no())); }
CheckResult vesigla(FieldContext& c) { return CheckResult::of(rules::known_state(letter(c.value))); }
CheckResult exteri(FieldContext& c) { return CheckResult::of(var_text(c.s, "UF") != rules::kAbroad); }
CheckResult ve_ocup(FieldContext& c) {
  // The no-occupation code blanks CDPRO and OCUPACAO and skips the field. Otherwise the field is
  // read unless the declaration is a final estate.
  if (var_text(c.s, "CODAT") == rules::kNoOccupation) {
    c.set("CDPRO", Value(blanks(3)));
    c.set("OCUPACAO", Value(blanks(69)));
    return CheckResult::refuse();
  }
  return CheckResult::of(!final_estate(c.s));
}
CheckResult ve_ocup1(FieldContext& c) {
  // Argument 1 reads the field only while CODAT is empty. Any other argument reads it while CDPRO
  // is empty and CODAT is not the no-occupation code.
  if (c.arg(0, 1) == 1) return CheckResult::of(var_text(c.s, "CODAT").empty());
  return CheckResult::of(var_text(c.s, "CDPRO").empty() && var_text(c.s, "CODAT") != rules::kNoOccupation);
}
CheckResult inf_vaz(FieldContext& c) {
  return CheckResult::of(!var_text(c.s, "CPFCONJU").empty() && var_text(c.s, "I9_4") != "S");
}
CheckResult pmanu(FieldContext& c) { return CheckResult::of(var_text(c.s, "I9_5") == "S"); }
CheckResult ve_espo(FieldContext& c) {
  // Argument 1 is blocked only by a final estate declaration. Any other argument is also blocked
  // by a departure declaration.
  return CheckResult::of(c.arg(0, 1) == 1 ? !final_estate(c.s) : !final_estate(c.s) && !departure(c.s));
}
CheckResult se_retifi(FieldContext& c) { return CheckResult::of(var_text(c.s, "RETIFICA") == "S"); }

// ---- Pick lists ---------------------------------------------------------------------------------------

CheckResult geral_check(FieldContext& c) {
  // pick_for chooses the list from the field name and argument; no list means accept. The state
  // comes from UF, except for an asset municipality in a row, which uses the row's UFIMO.
  if (auto kind = pick_for(c.name, c.arg(0))) {
    std::string state = var_text(c.s, "UF");
    if (*kind == PickKind::AssetMunicipality && c.row) state = letter(c.row->get("UFIMO"));
    if (auto chosen = geral(c, *kind, state)) return CheckResult::keep(*chosen);
  }
  return CheckResult::accept();
}
CheckResult geral2_check(FieldContext& c) {
  // Whatever geral2 did, the field is accepted.
  geral2(c);
  return CheckResult::accept();
}

}  // namespace

// This single-line notice is shared by the yes/no checks of both files.
std::vector<std::string> inform_yes_no() { return {S("Informe com (S) Sim ou (N) Não ."_cp)}; }

std::span<const NamedCheck> declaration_checks() {
  static constexpr NamedCheck kChecks[] = {
      {"TES_COD", tes_cod},
      {"TES_PAIS", tes_pais},
      {"TES_MES", tes_mes},
      {"VEJA_ANO", tes_mes},
      {"CONF_DEP", conf_dep},
      {"VE_RELDEP", ve_reldep_of_kind},
      {"VERCPFDEPE", vercpfdepe},
      {"VE_LETRSN", ve_letrsn},
      {"TEMRURAL", temrural},
      {"VE_RETIF", ve_retif},
      {"VE_CONJUN", ve_conjun},
      {"ESIMOUNAO", esimounao},
      {"VEMORTE", vemorte},
      {"VESEFINAL", vesefinal},
      {"VESESAIDA", vesesaida},
      {"FAZCONF", fazconf},
      {"VENROREC", venrorec},
      {"VAL_DATDEC", val_datdec},
      {"ANO_CERTO", ano_certo},
      {"VESIGLA", vesigla},
      {"EXTERI", exteri},
      {"VE_OCUP", ve_ocup},
      {"VE_OCUP1", ve_ocup1},
      {"INFO_VAZIA", info_vazia},
      {"INF_VAZ", inf_vaz},
      {"PMANU", pmanu},
      {"VE_ESPO", ve_espo},
      {"SE_RETIFI", se_retifi},
      {"GERAL", geral_check},
      {"GERAL2", geral2_check},
  };
  return kChecks;
}

}  // namespace field_checks

void register_entry_checks(Session& s) {
  Checks& k = checks(s);
  // The three files' rows are added in order, each function pointer becoming the CheckFn stored
  // under its name.
  for (auto rows : {field_checks::declaration_checks(), field_checks::contributor_checks(), field_checks::cell_checks()})
    for (const field_checks::NamedCheck& row : rows) k.add(row.name, row.check);
  register_heir_checks(s);
  // Checks and steps of subsystems still to come: they keep the value.
  for (const char* name : {"FI7_T", "FI8_T", "MOSTRA_CONJUGE", "INFO_CONJU", "TRAZVALCONJ", "FI10_1", "VE_SALDO",
                           "MOS_BALAN"})
    k.add_pending(name, "assets balance");
  for (const char* name : {"CALCRUR", "VAL_COD", "VAL_PART", "CALUCRO", "TES_SIT", "OPTOU20", "ERRO", "SOMA_RUR",
                           "SOMA_DIV", "SOMAREC"})
    k.add_pending(name, "rural activity");
  // Pending names are registered after the built ones, so each of them keeps the field's value
  // when run.
  k.add_pending("CONFERE", "pre-submission check");
}

}  // namespace kx
