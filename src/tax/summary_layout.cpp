#include "tax/summary_layout.h"

#include "entry/screens.h"

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"

namespace kx::tax {

using namespace kx::literals;

void draw_summary(Session& s, const Figures& f, bool whole) {
  // The layout of the model in force is the result screen's catalogue entry:
  // its labels, numbers and values, drawn from the session's variables
  // (which hold `f`: the computation puts its figures before drawing).
  if (const ScreenDecl* d = screen_decl(7, 71, f.simplified() ? 1 : 2)) {
    if (whole) paint_screen(s, *d);
    else draw_screen_values(s, *d);
  }
  // A balance too small to pay is said so, never offered as payable; the
  // notice goes when the balance changes.
  const std::string not_to_pay = std::string("NÃO PAGAR (saldo < 10,00)"_cp);
  Screen& scr = s.part<Console>().screen();
  if (f[line(36)].sign() > 0 && f[line(36)] < Decimal(10))
    scr.write(24, 2, not_to_pay, colour_var(s, "CORATEN"));
  else if (scr.text(24, 2, static_cast<int>(not_to_pay.size())) == not_to_pay)
    scr.write(24, 2, std::string(not_to_pay.size(), ' '), colour_var(s, "COR_SAY"));
}

void draw_advice(Session& s, bool simplified, bool show) {
  Screen& scr = s.part<Console>().screen();
  const Attr attention = colour_var(s, "CORATEN");
  if (!simplified) {
    // Written by every complete computation; gone when it no longer holds.
    const std::string advice = std::string("ATENÇÃO! É mais vantajoso usar o formulário simples"_cp);
    if (show) scr.write(24, 28, advice, attention);
    else if (scr.text(24, 28, static_cast<int>(advice.size())) == advice)
      scr.write(24, 28, std::string(advice.size(), ' '), colour_var(s, "COR_SAY"));
    return;
  }
  const std::string_view lines4[] = {"  ATENÇAO!!  "_cp, " Melhor opção"_cp, "  Formulario ", "   Completo  "};
  const Attr say = colour_var(s, "COR_SAY");
  for (int i = 0; i < 4; ++i)
    scr.write(10 + i, 64, show ? lines4[i] : std::string_view("             "), show ? attention : say);
}

}  // namespace kx::tax
