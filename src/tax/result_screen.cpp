/*
 * Holds the checks and when-conditions of the result screen's fields, each working only on session
 * variables by name and showing its messages through check_ui. A model switch runs muda, which
 * flips USAPADRAO and then runs conf_padr. conf_padr may put "N" back when a rural loss is not let
 * go, so muda compares the model before and after to learn whether the switch held. The checks
 * recompute through calc, and csimples(2) re-splits only the quotas. qualban reorders the bank
 * table's area for one seek and restores the order afterwards.
 */
#include "tax/result_screen.h"
#include "platform/core/var_reads.h"

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/lookups.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_pick_list.h"
#include "platform/ui/windows.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "tax/calc.h"
#include "domain/computation.h"
#include "tax/summary_layout.h"

namespace kx::tax {

using namespace kx::literals;

namespace {

// A value that is not text counts as a blank answer, so each check treats it like an empty field.
std::string letter(const Value& v) { return v.is_text() ? trim(v.text()) : std::string(); }
// Writes only a variable that already exists, so these helpers never create a variable and a
// missing name is skipped without notice.
void set(Session& s, std::string_view name, Value v) {
  if (s.vars().has(name)) s.vars().set(name, std::move(v));
}
bool yes(Session& s, const std::vector<std::string>& lines) { return check_ui(s).ask(lines); }
void tell(Session& s, const std::vector<std::string>& lines) { check_ui(s).notice(lines); }

}  // namespace

// Any `what` but 2 is a full summary computation. 2 splits the quotas of the current figures on
// today's date and writes the figures back before each collected notice is shown.
void csimples(Session& s, int what, int show) {
  if (what != 2) {
    calc(s, CalcWhat::Summary, static_cast<CalcShow>(show));
    return;
  }
  Figures f = figures_of(s.vars());
  Notices n;
  split_quotas(f, s.clock().today(), &n);
  put_figures(s.vars(), f);
  for (const auto& lines : n.messages) tell(s, lines);
}

// Final estate and departure are refused before USAPADRAO is touched, so a refusal leaves the
// model as it was.
bool muda(Session& s) {
  if (var_text(s, "DECFINAL") == "S") {
    tell(s, {S("A declaração final de espólio só pode ser uma completa"_cp)});
    return false;
  }
  if (var_text(s, "DECSAIDA") == "S") {
    tell(s, {S("A declaração de saida só pode ser uma completa"_cp)});
    return false;
  }
  // Any value but "S" counts as "N": a blank model switches to "S".
  const std::string before = var_text(s, "USAPADRAO") == "S" ? "S" : "N";
  set(s, "USAPADRAO", Value(before == "S" ? "N" : "S"));
  (void)conf_padr(s);
  // Refused on the way (a rural loss kept): nothing switched.
  const bool switched = (var_text(s, "USAPADRAO") == "S" ? "S" : "N") != before;
  // TROCOU is set only when the model really changed, never cleared here.
  if (switched) set(s, "TROCOU", Value(true));
  return switched;
}

// `switched` is cleared first, so it stays false on "N" and on a refused letter. "S" is accepted
// even when muda refused, because its message has already been shown.
bool vira_comp(Session& s, const Value& answer, bool* switched) {
  const std::string a = letter(answer);
  if (switched) *switched = false;
  if (a == "N") return true;
  if (a == "S") {
    const bool done = muda(s);
    if (switched) *switched = done;
    return true;
  }
  tell(s, {S("Informe com S (sim) ou N (não) !"_cp)});
  return false;
}

// A prior loss of zero or less has nothing to compensate. Declining puts USAPADRAO back to "N",
// which muda then reads as no switch.
void prej_rur(Session& s) {
  if (var_number(s, "I4R_04").sign() <= 0) return;
  if (!yes(s, {S("Atenção! Esse contribuinte esta compensando prejuízo na Atividade Rural"_cp),
               S("e não pode optar pela declaração simplificada se desejar compensar."_cp),
               S("Se mudar para simplificada o programa ira zerar o prejuízo anterior"_cp),
               "  Muda mesmo assim para o simples?"})) {
    set(s, "USAPADRAO", Value("N"));
    return;
  }
  // The prior loss is let go; the rural result follows it once the rural
  // activity's own computation is there.
  set(s, "I4R_04", Value(Decimal::of(0, 2)));
}

// A blank model is taken as "S" and written back. "N" recomputes and accepts, and any other letter
// is refused without computing.
bool conf_padr(Session& s) {
  std::string model = var_text(s, "USAPADRAO");
  if (model.empty()) {
    model = "S";
    set(s, "USAPADRAO", Value(model));
  }
  if (model == "N") {
    calc(s, CalcWhat::Summary);
    return true;
  }
  if (model != "S") {
    tell(s, {S("Informe com S (sim) ou N (não) !"_cp)});
    return false;
  }
  // A current rural loss (I4R_03 below zero) must be confirmed before the simplified model is
  // kept. This comes before prej_rur and calc, so a refusal computes nothing.
  if (var_number(s, "I4R_03").sign() < 0 &&
      !yes(s, {S("Atenção! Esse contribuinte esta com prejuízo na Atividade Rural"_cp),
               S("ao optar pela declaração simplificada ele NÃO poderá compensar"_cp),
               S("esse prejuízo no próximo ano. Muda mesmo assim para o simples?"_cp)})) {
    set(s, "USAPADRAO", Value("N"));
    return false;
  }
  prej_rur(s);
  // Runs after prej_rur so the summary sees I4R_04 zeroed. The whole layout is redrawn only when
  // TELA holds the number 7.
  calc(s, CalcWhat::Summary);
  // The result drawn whole in the model now in force.
  if (s.vars().has("TELA") && s.vars().get("TELA").type() == Type::N && s.vars().n("TELA") == Decimal(7))
    draw_summary(s, figures_of(s.vars()), true);
  return true;
}

bool ve_quot(Session& s) {
  const Figures f = figures_of(s.vars());
  return !f.final_estate() && !f.departure() && !f[line(36)].is_zero();
}

// When debit is not allowed, DEBITAUT is blanked so a stale "S" cannot survive.
bool ve_debit(Session& s) {
  if (debit_allowed(figures_of(s.vars()), s.clock().today())) return true;
  set(s, "DEBITAUT", Value(""));
  return false;
}

bool debit_answer(Session& s, const Value& answer) {
  const std::string a = letter(answer);
  if (a.empty() || a == "S" || a == "N") return true;
  tell(s, {"Digite S de sim ou N de nao"});
  return false;
}

// A blank number is accepted without a lookup, as is any number when the bank table cannot be
// opened or has no index.
bool qualban(Session& s, const Value& number) {
  const std::string wanted = letter(number);
  if (wanted.empty()) return true;
  // With tax to pay by automatic debit only the banks that debit count.
  const bool debit_only = var_number(s, "I13_36").sign() > 0 && var_text(s, "DEBITAUT") == "S";
  if (!abertura(s, table::Banks).ok()) return true;
  Area* a = s.part<WorkAreas>().area(table::Banks);
  if (!a || a->order_count() == 0) return true;
  // The area's order is saved here and restored after the seek, whatever its result.
  const std::size_t kept = a->order();
  bool found = false;
  if (a->set_order(1).ok() && a->seek(Value(wanted)).ok() && a->found() && !a->eof()) {
    auto num = a->get("NUMBAN");
    auto ok = a->get("OK");
    // The number itself, not a longer one beginning with it.
    found = num.ok() && num->is_text() && trim(num->text()) == wanted &&
            (!debit_only || (ok.ok() && ok->is_text() && trim(ok->text()) == "S"));
  }
  (void)a->set_order(kept);
  // Not found: the explanation is shown, then the pick list is offered, limited to banks with OK
  // "S" when debit_only holds. The check accepts either way.
  if (found) return true;
  tell(s, {S("A maioria dos bancos estão autorizados a receber os depósitos da"_cp),
           S("da restituição, porém para o débito automático são poucos.      "_cp),
           S(" A lista mostrada é a mesma relação do programa Receita Federal"_cp),
           S("Se o código do banco não estiver nessa relação não será aceito  "_cp),
           S(" quando enviado para o programa da receita.          "_cp)});
  FieldContext pick(s, check_ui(s), "BANCO", number);
  std::function<bool(Area&)> debits;
  if (debit_only)
    debits = [](Area& x) {
      auto ok = x.get("OK");
      return ok.ok() && ok->is_text() && trim(ok->text()) == "S";
    };
  (void)geral(pick, PickKind::Bank, "", 1, debits);  // a choice becomes BANCO
  return true;
}

// Kind 1 writes the balance with the extra deduction into NSIMPOSTO. Kind 2 inverts the simplified
// model and any other kind the complete one, and the result goes to NSRECEITA.
bool simul(Session& s, int kind) {
  const Figures f = figures_of(s.vars());
  const Rows rows = session_rows(s);
  if (kind == 1) {
    set(s, "NSIMPOSTO", Value(simulate_deduction(f, rows.payments, var_number(s, "NSDEDUCAO"))));
    return true;
  }
  const Decimal wanted = var_number(s, "NSIMPOSTO");
  const std::optional<Decimal> income =
      kind == 2 ? simulate_income_simplified(f, wanted) : simulate_income_complete(f, rows.payments, wanted);
  if (!income) {
    tell(s, {(kind == 2 ? S("O valor máximo de restituição de imposto é R$"_cp)
                        : S("O valor máximo da restituição de imposto é R$"_cp)) +
             transform(Value(f[line(35)]), "@Ez 99,999,999.99")});
    return false;
  }
  set(s, "NSRECEITA", Value(*income));
  return true;
}

// "S" also sets LINVER. A blank answer is refused like any other letter.
SimulatorAnswer fazinver(Session& s, const Value& answer) {
  const std::string a = letter(answer);
  if (a == "S") {
    set(s, "LINVER", Value(true));
    return SimulatorAnswer::Open;
  }
  if (a == "N") return SimulatorAnswer::Closed;
  tell(s, {"Digite S (sim) ou N (nao) se deseja simular   ", "o imposto devido colocando novo abatimento ou ",
           S("fazer um cálculo inverso informando o imposto"_cp)});
  return SimulatorAnswer::Refused;
}

}  // namespace kx::tax
