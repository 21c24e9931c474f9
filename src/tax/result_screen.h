// What the user decides on the declaration's result (screen 7): the model,
// the quota count, the automatic debit and bank, and the what-if figures.
// The screen's read cycle calls these as its fields' checks and
// when-conditions; each shows its messages through the window layer.
#pragma once

#include <string>

namespace kx {
class Session;
class Value;
}  // namespace kx

namespace kx::tax {

// CSIMPLES(1, show): the simplified summary recomputed (and drawn when
// `show` is 1); CSIMPLES(2): only the quotas recounted.
void csimples(Session& s, int what, int show);

// MUDA (Ctrl+S): the model switched; false when refused (final estate or
// departure, with its message, or the switch to the simplified model not
// confirmed).  The read is to be abandoned when true.
bool muda(Session& s);
// VIRA_COMP: the answer to " Mudar para o completo"; false refuses it.
// `switched` tells whether the model changed.
bool vira_comp(Session& s, const Value& answer, bool* switched = nullptr);
// CONF_PADR: the check of USAPADRAO on the complete layout.
bool conf_padr(Session& s);
// PREJ_RUR: a prior rural loss being compensated keeps the complete model
// unless the user lets it go.
void prej_rur(Session& s);

// VE_QUOT: whether the quota count can be typed.
bool ve_quot(Session& s);
// VE_DEBIT: whether DEBITAUT can be typed (cleared when not).
bool ve_debit(Session& s);
// The check of DEBITAUT: "S", "N" or blank.
bool debit_answer(Session& s, const Value& answer);
// QUALBAN: the bank number is looked up in table 55 (only banks that debit
// when the quotas are debited); not found, the list is offered.  Always
// accepted; the number chosen from the list, if any, replaces BANCO.
bool qualban(Session& s, const Value& number);

// SIMUL(kind): 1 the balance with the extra deduction NSDEDUCAO; 2 and 3
// the income for the wanted balance NSIMPOSTO into NSRECEITA.  False when
// the wanted refund exceeds the tax paid (with its message).
bool simul(Session& s, int kind);
// FAZINVER: "S" opens the simulator (true), "N" leaves it closed; another
// letter is refused with its message.
enum class SimulatorAnswer { Open, Closed, Refused };
SimulatorAnswer fazinver(Session& s, const Value& answer);

}  // namespace kx::tax
