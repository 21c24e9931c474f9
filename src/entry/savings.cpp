// Savings and other income (list 13, work copy of table 14): the rows that
// the summary's descriptions name, and the transfer of the six totals into
// the summary (FCALPOUPA).
#include "entry/savings.h"
#include "platform/core/var_reads.h"

#include "entry/check_ui.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {

// The work copy of the savings table. When it is not open, every function here does nothing, and
// savings_totals() returns zeros.
Area* savings_area(Session& s) { return s.part<WorkAreas>().area(table::work_copy(table::Savings)); }


}  // namespace

// Order matters: indices 3, 4 and 5 (OUTNT, OUTTR, OUTDP) are the columns that prepare_savings()
// pairs with the three descriptions.
const std::array<SavingsColumn, 6>& savings_columns() {
  static const std::array<SavingsColumn, 6> c = {{
      {"POUPANCA", "I3_08", S("Já existe valor lançado na Poupanca! Zera o valor?"_cp)},
      {"APLICACAO", "I4_04", S("Já existe valor lançado na Aplicação! Zera o valor?"_cp)},
      {"PREJU", "PREJVEN1", S("Já existe valor lançado no Prejuizo! Zera o valor?"_cp)},
      {"OUTNT", "I3_24", S("Já existe valor lançado em Outros não Trib! Zera o valor?"_cp)},
      {"OUTTR", "I4_05", S("Já existe valor lançado em Outros Trib! Zera o valor?"_cp)},
      {"OUTDP", "I4_09", S("Já existe valor lançado em Outros Trib do Dependente! Zera o valor?"_cp)},
  }};
  return c;
}

// Splits on commas and trims each item before an exact comparison. For example, "FGTS" against "A,
// FGTS ,B" matches at the second item. A blank description never matches, and a list without
// commas is compared whole.
bool names_item(std::string_view description, std::string_view items) {
  const std::string wanted = trim(description);
  if (wanted.empty()) return false;
  while (true) {
    const auto comma = items.find(',');
    if (trim(items.substr(0, comma)) == wanted) return true;
    if (comma == std::string_view::npos) return false;
    items.remove_prefix(comma + 1);
  }
}

std::array<Decimal, 6> savings_totals(Session& s) {
  std::array<Decimal, 6> t{};
  Area* a = savings_area(s);
  if (!a) return t;
  // Walks every row from the top and stops at the first failing move, so the totals cover the rows
  // read up to that point.
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    for (std::size_t i = 0; i < 6; ++i) t[i] += number_field(*a, savings_columns()[i].field);
  return t;
}

void prepare_savings(Session& s, CheckUi& ui) {
  Area* a = savings_area(s);
  if (!a) return;
  // The descriptions of the summary, each with the column whose amount it names.
  const struct {
    const char* var;
    std::size_t column;  // OUTNT, OUTTR, OUTDP
  } described[] = {{"I3_OUTI", 3}, {"I4_05D", 4}, {"I4_09D", 5}};
  // One flag per summary description, set when any row answers for it.
  bool matched[3] = {false, false, false};
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
    const std::string d = trim(text_field(*a, "DESCRICAO"));
    for (int i = 0; i < 3; ++i)
      // A row answers for a description only when it is one of its items and
      // has an amount in that description's column.
      if (names_item(d, var_text(s, described[i].var)) &&
          number_field(*a, savings_columns()[described[i].column].field).sign() > 0)
        matched[i] = true;
    // Warned once for every such row, since fcalpoupa() counts a row only as exempt when OUTNT has
    // an amount.
    if (number_field(*a, "OUTNT").sign() > 0 && number_field(*a, "OUTTR").sign() > 0)
      ui.notice({"Use uma linha para o Tributado e outra para o Isento"});
  }
  for (int i = 0; i < 3; ++i) {
    const std::string d = var_text(s, described[i].var);
    const SavingsColumn& c = savings_columns()[described[i].column];
    // Adds nothing for a description that a row already answers for, for an empty description, or
    // when no record can be added.
    if (matched[i] || d.empty() || !add_rec_in(s, a, 2).ok()) continue;
    // The new row takes the whole summary description (cut to 26 characters) and the summary's
    // current amount in that description's column.
    Status st = a->replace({{"CPF", Value(var_text(s, "CPF"))}, {"DESCRICAO", Value(d.substr(0, 26))},
                            {std::string(c.field), Value(var_number(s, c.summary))}});
    (void)a->unlock();
    if (!st.ok()) (void)report_status(s, st);
  }
}

bool fcalpoupa(Session& s, CheckUi& ui, int mode) {
  const std::array<Decimal, 6> totals = savings_totals(s);
  Vars& v = s.vars();
  bool any_zero = false;
  for (const Decimal& t : totals) any_zero = any_zero || t.is_zero();
  if (any_zero)
    for (std::size_t i = 0; i < 6; ++i) {
      const SavingsColumn& c = savings_columns()[i];
      // Only a positive summary value whose column total is zero is a candidate for clearing.
      if (var_number(s, c.summary).sign() <= 0 || !totals[i].is_zero()) continue;
      // When the answer is no, the values cleared earlier in this loop stay at zero, and no totals
      // or descriptions are transferred.
      if (mode == 0 && !ui.ask({c.question})) return false;  // this value and the later ones stay
      // Cleared to 0 with two decimals.
      v.set(c.summary, Value(Decimal::of(0, 2)));
    }
  for (std::size_t i = 0; i < 6; ++i)
    if (v.has(savings_columns()[i].summary)) v.set(savings_columns()[i].summary, Value(totals[i]));
  // The descriptions again, from the rows in table order.
  std::string exempt, taxed, dependents;
  // Joins with a bare comma and skips empty descriptions, so names_item() can split the result
  // again.
  auto join = [](std::string& to, const std::string& d) {
    if (d.empty()) return;
    if (!to.empty()) to += ",";
    to += d;
  };
  if (Area* a = savings_area(s))
    for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
      const std::string d = trim(text_field(*a, "DESCRICAO"));
      // Each row feeds at most one description: exempt if it has OUTNT, else taxed, else
      // dependents. A row with both OUTNT and OUTTR counts only as exempt.
      if (number_field(*a, "OUTNT").sign() > 0) join(exempt, d);
      else if (number_field(*a, "OUTTR").sign() > 0) join(taxed, d);
      else if (number_field(*a, "OUTDP").sign() > 0) join(dependents, d);
    }
  for (auto [name, value] : {std::pair{"I3_OUTI", &exempt}, {"I4_05D", &taxed}, {"I4_09D", &dependents}}) {
    // Padded or cut to exactly 60 characters. For example, "A,B" becomes "A,B" followed by 57
    // spaces.
    value->resize(60, ' ');
    if (v.has(name)) v.set(name, Value(*value));
  }
  return true;
}

}  // namespace kx
