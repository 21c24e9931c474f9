/*
 * Connects the session's variables and work copies to the domain computation. figures_of and
 * put_figures move figures between typed session variables and a Figures value, and session_rows
 * collects the income, dependent and payment rows of the work copies. calc runs the part of the
 * computation asked for and stores the figures back. Its Summary case also writes changed row
 * values into the work copies, shows the notices and draws advice and figures on the result
 * screen. result_view runs screen 7, and install_computation registers it with the calc, donation
 * and balanco hooks.
 */
#include "tax/calc.h"

#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/core/vars.h"
#include "entry/check_ui.h"
#include "shell/dollar_converter.h"
#include "platform/ui/ui_hotkeys.h"
#include "entry/screens.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "shell/program.h"
#include "tax/result_screen.h"
#include "shell/declaration.h"
#include "store/field_values.h"
#include "store/notices.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "domain/computation.h"
#include "tax/donation.h"
#include "tax/summary_layout.h"

namespace kx::tax {

namespace {

// A missing variable, or one of another type, reads as absent; for Type::C any text type
// qualifies.
const Value* typed(const Vars& v, std::string_view name, Type t) {
  if (!v.has(name)) return nullptr;
  const Value& x = v.get(name);
  if (x.type() == t || (t == Type::C && x.is_text())) return &x;
  return nullptr;
}

// The numeric field is truncated to an integer through to_int64.
int whole(Area& a, std::string_view field) { return static_cast<int>(number_field(a, field).to_int64()); }

// Reads every row of `a` in record order with its filter lifted, then puts
// the filter, order and record pointer back.
template <class Each>
void each_row(Area& a, Each each) {
  // The filter, order, record number and end-of-file state are saved first, because the walk below
  // changes all four.
  const Area::Filter filter = a.filter();
  const std::size_t order = a.order();
  const std::uint32_t at = a.recno();
  const bool was_eof = a.eof();
  a.set_filter(nullptr);
  // Order 0 walks in record order; when it cannot be set, no row is read but the state is still
  // restored.
  if (a.set_order(0).ok())
    for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) each(a);
  a.set_filter(filter);
  (void)a.set_order(order);
  // When the pointer was at end of file or on record 0, or the record can't be reached again,
  // go_bottom and then skip leave it at end of file.
  if (was_eof || at == 0 || !a.go_to(at).ok()) (void)a.go_bottom(), (void)a.skip();
}

// Null when that table's work copy is not open.
Area* work_copy(Session& s, int table) { return s.part<WorkAreas>().area(table::work_copy(table)); }

}  // namespace

Figures figures_of(const Vars& v) {
  Figures f;
  // Each name is read only from a variable of the matching type; any other figure keeps its
  // default in Figures.
  for (int i = 0; i < static_cast<int>(Num::Count); ++i) {
    const Num n = static_cast<Num>(i);
    if (const Value* x = typed(v, name_of(n), Type::N)) f[n] = x->number();
  }
  for (int i = 0; i < static_cast<int>(Txt::Count); ++i)
    if (const Value* x = typed(v, name_of(static_cast<Txt>(i)), Type::C)) f[static_cast<Txt>(i)] = rtrim(x->text());
  for (int i = 0; i < static_cast<int>(Dat::Count); ++i)
    if (const Value* x = typed(v, name_of(static_cast<Dat>(i)), Type::D)) f[static_cast<Dat>(i)] = x->date();
  return f;
}

void put_figures(Vars& v, const Figures& f) {
  for (int i = 0; i < static_cast<int>(Num::Count); ++i) {
    const Num n = static_cast<Num>(i);
    // Only variables already declared with the right type are written, so no new variables appear;
    // dates are never written back.
    if (typed(v, name_of(n), Type::N)) v.set(name_of(n), Value(f[n]));
  }
  for (int i = 0; i < static_cast<int>(Txt::Count); ++i) {
    const Txt t = static_cast<Txt>(i);
    // A text variable is rewritten only when its trimmed content differs, so a value that only
    // differs in padding is left as stored.
    if (typed(v, name_of(t), Type::C) && rtrim(v.get(name_of(t)).text()) != f[t]) v.set(name_of(t), Value(f[t]));
  }
}

IncomeRow income_row(Area& a) {
  IncomeRow r;
  const std::string kind = text_field(a, "I1_1");
  // An empty kind field becomes a blank.
  r.kind = kind.empty() ? ' ' : kind[0];
  // Only these I1_ field numbers are read; the other slots of v keep their defaults.
  for (int k : {4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28})
    r.v[static_cast<std::size_t>(k)] = number_field(a, "I1_" + std::to_string(k));
  r.payer = text_field(a, "I1_3");
  r.dependent = text_field(a, "I1_8");
  r.holder = text_field(a, "I1_11");
  r.at_source = text_field(a, "TIPOCR");
  r.received = date_field(a, "DT_LC");
  return r;
}

PersonRow person_row(Area& a) {
  return PersonRow{whole(a, "CODIDEPEN"), whole(a, "NRODEPEN"), text_field(a, "CPFDEPEN"), date_field(a, "DATADEPEN")};
}

PaymentRow payment_row(Area& a) {
  return PaymentRow{whole(a, "I6_3"), number_field(a, "I6_4"), number_field(a, "I6_5"), whole(a, "I6_6")};
}

Rows session_rows(Session& s) {
  Rows rows;
  // A work copy that isn't open adds no rows of its kind.
  if (Area* a = work_copy(s, table::Incomes)) each_row(*a, [&](Area& x) { rows.incomes.push_back(income_row(x)); });
  if (Area* a = work_copy(s, table::Dependents)) each_row(*a, [&](Area& x) { rows.persons.push_back(person_row(x)); });
  if (Area* a = work_copy(s, table::Payments)) each_row(*a, [&](Area& x) { rows.payments.push_back(payment_row(x)); });
  return rows;
}

namespace {

// What the computation changed in the rows goes into the work copies: the
// donations' non-deductible parts and the persons' new numbers.
void write_rows(Session& s, const Rows& before, const Rows& after) {
  auto write = [&](int table, auto changed) {
    Area* a = work_copy(s, table);
    if (!a) return;
    std::size_t i = 0;
    std::vector<std::uint32_t> recnos;
    // Record numbers are collected in the same unfiltered record order session_rows used, so index
    // i names the record of row i.
    each_row(*a, [&](Area& x) { recnos.push_back(x.recno()); });
    const std::uint32_t at = a->recno();
    for (i = 0; i < recnos.size(); ++i) {
      auto values = changed(i);
      // An empty list means the row is unchanged.
      if (values.empty()) continue;
      // A record that can't be reached or locked is skipped without a message; a failed replace is
      // reported, and the unlock is done either way.
      if (!a->go_to(recnos[i]).ok() || !a->lock_record().ok()) continue;
      if (Status st = a->replace(values); !st.ok()) (void)report_status(s, st);
      (void)a->unlock();
    }
    // at is 0 when no record was current; otherwise the old pointer is restored, or the top if
    // that fails.
    if (at && !a->go_to(at).ok()) (void)a->go_top();
  };
  write(table::Payments, [&](std::size_t i) {
    std::vector<std::pair<std::string, Value>> v;
    // Only a changed I6_5 part is written for a payment.
    if (i < after.payments.size() && after.payments[i].part != before.payments[i].part)
      v.emplace_back("I6_5", Value(after.payments[i].part));
    return v;
  });
  write(table::Dependents, [&](std::size_t i) {
    std::vector<std::pair<std::string, Value>> v;
    if (i < after.persons.size() && after.persons[i].number != before.persons[i].number)
      v.emplace_back("NRODEPEN", Value(after.persons[i].number));
    return v;
  });
}

// Without these two variables calc and balanco do nothing.
bool in_session(Session& s) { return s.vars().has("I13_01") && s.vars().has("NBASEAN1"); }

}  // namespace

void calc(Session& s, CalcWhat what, CalcShow show) {
  if (!in_session(s)) return;
  Vars& v = s.vars();
  Figures f = figures_of(v);
  switch (what) {
    case CalcWhat::MonthlyHolder:
    case CalcWhat::MonthlyDependents:
      // The monthly self-assessment comes with the monthly table; until
      // then its lines stay as stored.
      return;
    case CalcWhat::ExemptTotals:
      exempt_totals(f);
      break;
    case CalcWhat::PaymentTotals: {
      const Rows rows = session_rows(s);
      payment_totals(f, rows.payments);
      // JA_CALC is set only when the session declares it.
      if (v.has("JA_CALC")) v.set("JA_CALC", Value(true));
      break;
    }
    case CalcWhat::ExemptGainLine:
      exempt_gain_line(f);
      break;
    case CalcWhat::Line09:
      f[line(9)] = f[Num::CARNEINSS] + f[Num::CARNEDEPEN] + f[Num::NPREVTIT] + f[Num::NPREVDEP];
      break;
    case CalcWhat::Summary: {
      const Rows before = session_rows(s);
      // compute changes a copy of the rows, so write_rows can compare it with before and write
      // only the differences.
      Rows rows = before;
      const Outcome out = compute(f, rows, s.clock().today());
      write_rows(s, before, rows);
      put_figures(v, f);
      if (v.has("JA_CALC")) v.set("JA_CALC", Value(true));
      for (const auto& lines : out.notices.messages) check_ui(s).notice(lines);
      // The result screen counts as open only when TELA is numeric and equals 7.
      const bool result_screen = v.has("TELA") && v.get("TELA").type() == Type::N && v.n("TELA") == Decimal(7);
      // The complete model always gets the simplified-model advice; the simplified model gets the
      // complete-model advice only on the result screen and when show asks for output.
      if (!f.simplified()) {
        draw_advice(s, false, out.notices.advise_simplified);
      } else if (result_screen && show != CalcShow::Nothing) {
        draw_advice(s, true, out.notices.advise_complete);
      }
      if (result_screen && show == CalcShow::Figures) draw_summary(s, f, false);
      // Summary returns here because put_figures was already called above.
      return;
    }
  }
  put_figures(v, f);
}

void balanco(Session& s) {
  if (!in_session(s)) return;
  // Both flags are cleared first, so a full Summary runs from an uncomputed state.
  for (auto flag : {"LEAO_CAL", "JA_CALC"})
    if (s.vars().has(flag)) s.vars().set(flag, Value(false));
  calc(s, CalcWhat::Summary);
}

namespace {

bool final_or_departure(Session& s) { return var_text(s, "DECFINAL") == "S" || var_text(s, "DECSAIDA") == "S"; }

bool simplified_model(Session& s) { return var_text(s, "USAPADRAO") == "S"; }

// The "Simulador" of the complete model: a deduction's effect and the
// income a wanted balance needs, read until Esc.
int simulator(Session& s) {
  Console& con = s.part<Console>();
  const ScreenDecl* d = screen_decl(s, 7, 79);
  // Without a declaration for screen 7 at column 79 the simulator counts as left with Esc.
  if (!d) return key::Esc;
  const SavedArea under = con.screen().save(Rect{d->top, d->left, d->bottom, d->right});
  paint_screen(s, *d);
  int k = key::Esc;
  const bool simplified = simplified_model(s);
  for (;;) {
    const ScreenRead r = read_screen(s, *d);
    k = r.last_key;
    // Left, or the model switched under it (Ctrl+S): the screen is drawn again.
    if (r.switched || k == key::Esc || simplified_model(s) != simplified) break;
  }
  con.screen().restore(under);
  return k;
}

// Screen 7: the summary of the model in force with its fields read over it;
// Ctrl+S switches the model and draws the other layout; the simulator of the
// complete model opens from its question; Esc leaves (closing the simulator
// first when it is open), as Tab, Shift+Tab, PgUp and a screen switch do.
int result_view(Session& s) {
  Vars& v = s.vars();
  Console& con = s.part<Console>();
  // The whole 25-line screen is saved and restored on leaving.
  const SavedArea under = con.screen().save(Rect{0, 0, 24, 79});
  v.set("CCALCINV", Value("S"));
  // A final or departure declaration is forced to the complete model.
  if (final_or_departure(s)) v.set("USAPADRAO", Value("N"));
  for (const char* n : {"NSRECEITA", "NSDEDUCAO", "NSIMPOSTO"}) v.set(n, Value(Decimal(0)));
  v.set("TROCOU", Value(false));
  v.set("LINVER", Value(false));
  // The bindings below go on the "result" hotkey set pushed here.
  auto keys = s.part<HotKeys>().push("result");
  keys.bind(19, [&s](HotKeyContext& c) {  // Ctrl+S: the other model; the read is abandoned
    if (muda(s)) {
      c.end_read = true;
      c.drop_edit = true;
    }
  });
  keys.bind(key::CtrlEnter, [&s](HotKeyContext& c) {  // on the supplementary tax: the dollar converter
    // Only acts on I13_31 with a numeric value; a converted amount replaces the field's value.
    if (c.field != "I13_31" || !c.value || c.value->type() != Type::N) return;
    if (auto reais = dollar_converter(s, c.value->number(), 1)) c.put = Value(*reais);
  });
  int k = key::Esc;
  // start is the field index the next read begins at; 0 is the first field.
  int start = 0;
  for (;;) {
    const bool simplified = simplified_model(s);
    write_help_text(s, "");
    con.screen().fill(Rect{1, 0, 23, 79}, ' ', colour_var(s, "COR_SAY"));  // nothing of the screen before
    if (simplified) {
      v.set("NUSACOMP", Value("N"));
      const Figures f = figures_of(v);
      // A positive I4R_04 or I5_08 makes the simplified discount a disadvantage, so a notice and a
      // warning line are shown.
      const bool rural_loss = f[Num::I4R_04].sign() > 0 || f[Num::I5_08].sign() > 0;
      if (rural_loss)
        check_ui(s).notice({std::string("Com prejuízo a compensar na Atividade Rural NÃO é vantajoso utilizar o desconto padrão."_cp)});
      calc(s, CalcWhat::Summary);
      draw_summary(s, figures_of(v), true);
      csimples(s, 1, 1);  // the lines and the advice of the simplified summary
      if (rural_loss)
        con.screen().write(24, 28, "ATENÇÃO! É mais vantajoso usar o formulário completo"_cp, colour_var(s, "CORATEN"));
    } else {
      calc(s, CalcWhat::Summary);
      draw_summary(s, figures_of(v), true);
      // This second call draws the figures and advice, but only when TELA is 7.
      calc(s, CalcWhat::Summary, CalcShow::Figures);
    }
    const ScreenDecl* d = screen_decl(s, 7, 71);
    // The labels and values of screen 7's read are painted over the summary drawn above.
    for (const ScreenLabel& l : d->labels) con.screen().write(d->top + l.row, d->left + l.col, l.text, colour_var(s, "COR_SAY"));
    draw_screen_values(s, *d);
    const ScreenRead r = read_screen(s, *d, start);
    // Reset after use, so only a repaint in the same model resumes past the first field.
    start = 0;
    k = r.last_key;
    if (r.switched) break;
    // A check that asked for a repaint in the same model goes on after its field.
    if (r.repaint && simplified_model(s) == simplified) start = r.resume;
    if (k == key::Tab || k == key::ShiftTab || k == key::PgUp || k == key::Esc) break;
    // The simulator opens from its question answered "S".
    if (!simplified && simplified_model(s) == simplified && k != key::PgDn && !r.repaint &&
        static_cast<std::size_t>(r.resume) == d->fields.size() && s.vars().get("CCALCINV").is_text() &&
        trim(s.vars().get("CCALCINV").text()) == "S") {
      // When the simulator is left by another key and TECLAMUDA is true, the view ends as if Esc
      // were pressed.
      if (simulator(s) != key::Esc && s.vars().get("TECLAMUDA").logical()) {
        k = key::Esc;
        break;
      }
    }
  }
  con.screen().restore(under);
  // Leaving with Esc recomputes, so the variables hold the summary of the model last chosen.
  if (k == key::Esc) calc(s, CalcWhat::Summary);
  return k;
}

}  // namespace

void install_computation(Session& s) {
  DeclarationParts& parts = s.part<DeclarationParts>();
  // Screen 7 is the computation's; the others stay with whoever shows them.
  const auto* earlier = parts.find(part::kScreen);
  // The earlier screen hook is captured, so screens other than 7 still reach it; with none, a
  // not-available box is shown and Esc returned.
  parts.add(part::kScreen, [before = earlier ? *earlier : nullptr](Session& x, int screen) {
    if (screen == 7) return result_view(x);
    if (before) return before(x, screen);
    mens(x, msg::kFramedQuietBox, not_available_text());
    return static_cast<int>(key::Esc);
  });
  parts.add(part::kCalc, [](Session& x, CalcWhat what, CalcShow show) { calc(x, what, show); });
  parts.add(part::kDonation, direct_donation);
  parts.add(part::kBalanco, balanco);
  // The tax checks are registered after all the hooks.
  register_tax_checks(s);
}

}  // namespace kx::tax
