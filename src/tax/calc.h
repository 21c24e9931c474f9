// The computation in a declaration session: CALC and BALANCO over the
// session's variables and the terminal's work copies, showing what the
// computation tells through the window layer.
#pragma once

#include "domain/figures.h"
#include "shell/declaration_parts.h"

namespace kx {
class Area;
class Session;
class Vars;
}  // namespace kx

namespace kx::tax {

// The figures from the session variables of their names (a name the
// session lacks reads as blank) and back.
Figures figures_of(const Vars& v);
void put_figures(Vars& v, const Figures& f);

// One row of the current record of a table of incomes, persons or payments.
IncomeRow income_row(Area& a);
PersonRow person_row(Area& a);
PaymentRow payment_row(Area& a);

// The rows of work copies 22, 23 and 26 (each read whole, its filter and
// record pointer put back).
Rows session_rows(Session& s);

// CALC(what, show): the part of the computation `what` names (the monthly
// self-assessment keeps its lines as stored until the monthly table comes).
// When the result screen is the screen open (TELA 7), `show` Figures draws
// its values and advice, Advice the advice alone.
void calc(Session& s, CalcWhat what, CalcShow show = CalcShow::Nothing);
// BALANCO: the whole summary recomputed when a declaration is opened.
void balanco(Session& s);

// Fills the declaration session's computation hooks and registers the
// computation's field checks (limits, model, quotas, simulator).
void install_computation(Session& s);
void register_tax_checks(Session& s);

}  // namespace kx::tax
