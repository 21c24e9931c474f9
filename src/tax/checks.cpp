// The computation's field checks and steps in the entry layer's registry:
// the limits applied while typing and the result screen's decisions.
#include "entry/check_ui.h"
#include "entry/checks.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "tax/calc.h"
#include "domain/computation.h"
#include "tax/limits.h"
#include "tax/result_screen.h"

namespace kx::tax {

namespace {

CheckResult keep(const Value& v) { return CheckResult::keep(v); }

std::string text_of(const Value& v) { return v.is_text() ? trim(v.text()) : std::string(); }

}  // namespace

void register_tax_checks(Session& s) {
  Checks& k = checks(s);
  k.add("LIMIT3", [](FieldContext& c) {
    // The holder's rows, or the row's dependent.
    std::string cpf = text_of(c.s.vars().has("CPF") ? c.s.vars().get("CPF") : Value());
    if (c.row && text_of(c.row->get("I1_1")) == "D") cpf = text_of(c.row->get("I1_8"));
    return keep(limit3(c.s, c.value, c.arg(0, 1), cpf));
  });
  k.add("LIMIT2", [](FieldContext& c) { return keep(limit2(c.s, c.value)); });
  k.add("FDOAPAG", [](FieldContext& c) { return keep(fdoapag(c.s, c.value)); });
  k.add("FCONFNDEDU", [](FieldContext& c) { return keep(fconfndedu(c.s, c.value)); });
  k.add("CALC_RAA", [](FieldContext& c) { return CheckResult::of(calc_raa(c.s, c.arg(0, 1) == 1, c.arg(1, 0) == 1)); });
  k.add("RAA_OPCAO", [](FieldContext& c) { return CheckResult::of(raa_option(c.s, c.value)); });
  k.add("FI13_32", [](FieldContext& c) {
    // The tax paid abroad: kept within its limit, then the balance again.
    Figures f = figures_of(c.s.vars());
    const Rows rows = session_rows(c.s);
    Notices told;
    const ForeignLimit l = foreign_limit(f, rows.payments, c.value.type() == Type::N ? c.value.number() : Decimal(),
                                         &told);
    for (const auto& lines : told.messages) c.ui.notice(lines);
    c.set("I13_32", Value(l.kept));
    calc(c.s, CalcWhat::Summary, CalcShow::Figures);
    return keep(Value(l.kept));
  });
  // Line 32 is typed only with income from abroad.
  k.add("HA_EXTERIOR", [](FieldContext& c) {
    const Figures f = figures_of(c.s.vars());
    return CheckResult::of((f[line(49)] + f[line(50)]).sign() > 0);
  });
  k.add("VE_QUOT", [](FieldContext& c) { return CheckResult::of(ve_quot(c.s)); });
  k.add("VE_DEBIT", [](FieldContext& c) { return CheckResult::of(ve_debit(c.s)); });
  k.add("QUALBAN", [](FieldContext& c) {
    (void)qualban(c.s, c.value);
    return keep(c.s.vars().has("BANCO") && c.name == "BANCO" ? c.s.vars().get("BANCO") : c.value);
  });
  k.add("CONF_PADR", [](FieldContext& c) {
    const Value before = c.read_with;
    c.s.vars().set("USAPADRAO", c.value);
    const bool ok = conf_padr(c.s);
    // The other layout is drawn only when the model changed.
    c.repaint = ok && !(c.s.vars().get("USAPADRAO") == before);
    return ok ? keep(c.s.vars().get("USAPADRAO")) : CheckResult::refuse();
  });
  k.add("VIRA_COMP", [](FieldContext& c) {
    bool switched = false;
    const bool ok = vira_comp(c.s, c.value, &switched);
    c.repaint = switched;
    return CheckResult::of(ok);
  });
  k.add("MUDA", [](FieldContext& c) {
    c.repaint = muda(c.s);
    return CheckResult::accept();
  });
  k.add("PREJ_RUR", [](FieldContext& c) {
    prej_rur(c.s);
    return CheckResult::accept();
  });
  k.add("FAZINVER", [](FieldContext& c) { return CheckResult::of(fazinver(c.s, c.value) != SimulatorAnswer::Refused); });
  k.add("SIMUL", [](FieldContext& c) {
    const int kind = c.arg(0, 1);
    if (c.value.type() == Type::N) c.s.vars().set(kind == 1 ? "NSDEDUCAO" : "NSIMPOSTO", c.value);
    const bool ok = simul(c.s, kind);
    c.changed.push_back(kind == 1 ? "NSIMPOSTO" : "NSRECEITA");
    return CheckResult::of(ok);
  });
  k.add("CSIMPLES", [](FieldContext& c) {
    csimples(c.s, c.arg(0, 1), c.arg(1, 0));
    return CheckResult::accept();
  });
  // The computation as a step after a field (CALC(what, show)) and the totals.
  k.add("CALC", [](FieldContext& c) {
    calc(c.s, static_cast<CalcWhat>(c.arg(0, 7)), static_cast<CalcShow>(c.arg(1, 1)));
    return CheckResult::accept();
  });
  for (const char* name : {"FI1_T", "NRODP", "FDE_TUDO", "BALANCO"})
    k.add(name, [](FieldContext& c) {
      calc(c.s, CalcWhat::Summary);
      return CheckResult::accept();
    });
  k.add("SOMA_TRIBENAO", [](FieldContext& c) {
    calc(c.s, CalcWhat::ExemptTotals, static_cast<CalcShow>(c.arg(0, 0)));
    return CheckResult::accept();
  });
}

}  // namespace kx::tax
