/*
 * Converts between reais and dollars at the month's rate, taken from the session list TAB_DOLAR.
 * It also runs an editable window of three fields (reais, month, dollars) in which accepting any
 * field recomputes the other amount and redraws all three. The window's values live in session
 * variables that are declared on entry and released on exit.
 */
#include "shell/dollar_converter.h"

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

// Month m reads entry m - 1 of TAB_DOLAR; a month below 1 or past the list's end gives a rate of
// 0.
Decimal rate(Session& s, int month) {
  const auto& rates = s.vars().list("TAB_DOLAR");
  if (month < 1 || month > static_cast<int>(rates.size())) return Decimal(0);
  return rates[static_cast<std::size_t>(month - 1)].number();
}

}  // namespace

Decimal dollars_of(Session& s, const Decimal& reais, int month) {
  // When Decimal::div gives no value, the result is 0. At a rate of 5.00, 100.00 reais give 20.00
  // dollars.
  const auto d = Decimal::div(reais, rate(s, month), 2);
  return d ? *d : Decimal(0);
}

Decimal reais_of(Session& s, const Decimal& dollars, int month) { return Decimal::mul(dollars, rate(s, month), 2); }

std::optional<Decimal> dollar_converter(Session& s, const Decimal& reais, int month) {
  Vars& v = s.vars();
  v.declare("CONV_REAL", Value(reais));
  // The month shown is set to 1 when it is outside 1 to 12.
  v.declare("CONV_MES", Value(month < 1 || month > 12 ? 1 : month));
  v.declare("CONV_DOLAR", Value(dollars_of(s, reais, month)));
  Windows& w = s.part<Windows>();
  w.define(12, static_cast<int>(v.n("COR_TEL1").to_int64()), static_cast<int>(v.n("COR_TEL2").to_int64()),
           static_cast<int>(v.n("COR_TEL2").to_int64()), 8, 22, 13, 58, 2);
  w.open(12);
  w.write_at(12, 0, 2, std::string(" Conversor do dólar "_cp));
  w.write_at(12, 1, 2, "Reais  :");
  w.write_at(12, 2, 2, std::string("Mês    :"_cp));
  w.write_at(12, 3, 2, std::string("Dólares:"_cp));
  auto month_now = [&] { return static_cast<int>(v.n("CONV_MES").to_int64()); };
  std::vector<GetField> fields{var_field(v, "CONV_REAL", 9, 33, "@E 999,999,999.99", NumberShape{12, 2}),
                               var_field(v, "CONV_MES", 10, 33, "99", NumberShape{2, 0}),
                               var_field(v, "CONV_DOLAR", 11, 33, "@E 999,999,999.99", NumberShape{12, 2})};
  // Accepting reais recomputes dollars at the month now in CONV_MES, while accepting dollars
  // recomputes reais instead, so the amount entered last wins.
  fields[0].on_accept = [&](const Value& x) {
    v.set("CONV_DOLAR", Value(dollars_of(s, x.number(), month_now())));
    draw_fields(console_of(s), fields, colour_var(s, "COR_1_CLI"));
  };
  fields[1].valid = [](const Value& x) { return ValidResult::of(x.number() >= Decimal(1) && x.number() <= Decimal(12)); };
  fields[1].on_accept = [&](const Value&) {
    v.set("CONV_DOLAR", Value(dollars_of(s, v.n("CONV_REAL"), month_now())));
    draw_fields(console_of(s), fields, colour_var(s, "COR_1_CLI"));
  };
  fields[2].on_accept = [&](const Value& x) {
    v.set("CONV_REAL", Value(reais_of(s, x.number(), month_now())));
    draw_fields(console_of(s), fields, colour_var(s, "COR_1_CLI"));
  };
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_1_CLI");
  draw_fields(console_of(s), fields, opts.shown_colour);
  const bool esc = read_fields(console_of(s), fields, opts).last_key == key::Esc;
  // The reais are read before the variables are released, and Esc discards them.
  const Decimal chosen = v.n("CONV_REAL");
  w.close(12);
  for (const char* name : {"CONV_REAL", "CONV_MES", "CONV_DOLAR"}) v.release(name);
  if (esc) return std::nullopt;
  return chosen;
}

}  // namespace kx
