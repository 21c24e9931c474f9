// The DARF counters of a save (SALVATUDO step 2): how many payment slips
// the contributor has and their total, per kind (self-assessment, capital
// gains, variable income, quotas), as the contributor list shows them.
// Read from the work copies of tables 12 and 14 and the session's values.
#include "shell/declaration_internal.h"
#include "store/catalog_fields.h"
#include "store/tables.h"
#include "store/xbase/area.h"

namespace kx::declaration_detail {
namespace {

Decimal num(Area& a, const std::string& f) {
  auto x = a.get(f);
  return x.ok() && x->type() == Type::N ? x->number() : Decimal(0);
}

// The self-assessment: every month whose corrected amount (column 7) is due.
void self_assessment(Session& s, Area& w) {
  Vars& v = vars(s);
  int count = 0;
  Decimal total;
  for (Status st = w.go_top(); st.ok() && !w.eof(); st = w.skip())
    for (int m = 1; m <= 12; ++m)
      if (const Decimal d = num(w, "I2_7" + nn(m)); d.sign() > 0) {
        ++count;
        total += d;
      }
  if (v.has("NRCLEAO")) v.set("NRCLEAO", Value(count));
  if (v.has("DFCLEAO")) v.set("DFCLEAO", Value(total));
}

// Capital gains: per month, the tax due less the tax paid of every
// operation; months with something to pay, or -1 when there were
// operations and none.
// Variable income: line 25 of a sheet adds its monthly value, lines 26
// and above without a sheet subtract theirs.
void gain_counters(Session& s, Area& w) {
  Vars& v = vars(s);
  Decimal gain[13], variable[13];
  bool gains = false, variables = false;
  for (Status st = w.go_top(); st.ok() && !w.eof(); st = w.skip()) {
    if (num(w, "TIPO_BEM") != Decimal(4)) {
      gains = true;
      for (int m = 1; m <= 12; ++m) gain[m] += num(w, "IMP_DEV" + nn(m)) - num(w, "IMP_PAG" + nn(m));
      continue;
    }
    const Decimal line = num(w, "RVAR_NRO");
    const int sign = line == Decimal(25) ? 1 : line >= Decimal(26) && field_text(w, "DAY_TRADE").empty() ? -1 : 0;
    if (sign == 0) continue;
    variables = true;
    for (int m = 1; m <= 12; ++m)
      variable[m] += sign > 0 ? num(w, "REC_MES" + nn(m)) : -num(w, "REC_MES" + nn(m));
  }
  auto put = [&](const Decimal* month, bool operations, const char* nr, const char* df) {
    int count = 0;
    Decimal total;
    for (int m = 1; m <= 12; ++m)
      if (month[m].sign() > 0) {
        ++count;
        total += month[m];
      }
    if (v.has(nr)) v.set(nr, Value(operations && count == 0 ? -1 : count));
    if (v.has(df)) v.set(df, Value(total));
  };
  put(gain, gains, "NRGCAPIT", "DFGCAPIT");
  put(variable, variables, "NRRVARIV", "DFRVARIV");
}

}  // namespace

void darf_counters(Session& s) {
  Vars& v = vars(s);
  if (Area* w = areas(s).area(table::work_copy(table::MonthlyIncomes))) self_assessment(s, *w);
  if (Area* w = areas(s).area(table::work_copy(table::Gains))) gain_counters(s, *w);
  if (v.has("NRQUOTA") && v.has("QTD_QUOTA")) v.set("NRQUOTA", v.get("QTD_QUOTA"));
  if (v.has("DFQUOTA") && v.has("I13_37")) v.set("DFQUOTA", v.get("I13_37"));
}

}  // namespace kx::declaration_detail
