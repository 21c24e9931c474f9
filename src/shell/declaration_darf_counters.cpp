// The DARF counters of a save (SALVATUDO step 2): how many payment slips
// the contributor has and their total, per kind (self-assessment, capital
// gains, variable income, quotas), as the contributor list shows them.
// The rows of the work copies of tables 12 and 14 read here, counted by the
// domain's pure rules (domain/darf_counters.h).
#include "domain/darf_counters.h"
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

// Months 1-12 of the fields `prefix` + "01".."12" of the current row.
MonthValues months(Area& a, const std::string& prefix) {
  MonthValues out{};
  for (int m = 1; m <= 12; ++m) out[static_cast<std::size_t>(m)] = num(a, prefix + nn(m));
  return out;
}

void put(Vars& v, const SlipCount& c, const char* nr, const char* df) {
  if (v.has(nr)) v.set(nr, Value(c.count));
  if (v.has(df)) v.set(df, Value(c.total));
}

// The self-assessment: every month whose corrected amount (column 7) is due.
void self_assessment(Session& s, Area& w) {
  std::vector<MonthValues> rows;
  for (Status st = w.go_top(); st.ok() && !w.eof(); st = w.skip()) rows.push_back(months(w, "I2_7"));
  put(vars(s), self_assessment_slips(rows), "NRCLEAO", "DFCLEAO");
}

// Capital gains and variable income, from the rows of the gains copy.
void gain_counters(Session& s, Area& w) {
  std::vector<GainRow> rows;
  for (Status st = w.go_top(); st.ok() && !w.eof(); st = w.skip()) {
    GainRow r;
    r.variable_income = num(w, "TIPO_BEM") == Decimal(4);
    if (r.variable_income) {
      r.line = num(w, "RVAR_NRO");
      r.day_trade = !field_text(w, "DAY_TRADE").empty();
      r.monthly = months(w, "REC_MES");
    } else {
      r.due = months(w, "IMP_DEV");
      r.paid = months(w, "IMP_PAG");
    }
    rows.push_back(std::move(r));
  }
  const GainSlips slips = gain_slips(rows);
  put(vars(s), slips.gains, "NRGCAPIT", "DFGCAPIT");
  put(vars(s), slips.variable_income, "NRRVARIV", "DFRVARIV");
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
