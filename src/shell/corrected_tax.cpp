/*
 * Builds the correction list from the contributor master and shows it: the function refuses to run
 * before May of the declaration year or with an outdated SELIC table, then accumulates the SELIC
 * percentage into a multiplying factor. The corrections area is emptied and refilled with one row
 * per master row whose IMPPGRE is not zero, each row also giving a display line. Once the
 * corrections area is open, every exit closes it again.
 */
#include "shell/corrected_tax.h"

#include <algorithm>

#include "domain/tax_year.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/picture.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_pick_list.h"
#include "platform/ui/windows.h"
#include "store/field_values.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/selic.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

// Both amount columns of each display line use this one fixed-width picture, so they stay aligned.
std::string money(const Decimal& d) { return transform(Value(d), "@E 999,999,999.99"); }

}  // namespace

void impcorrig(Session& s) {
  const Date today = s.clock().today();
  if (today.year() < declaration_year()) {
    mens(s, msg::kBox, S("Funçao só utilizavel após mês de Maio de "_cp) + std::to_string(declaration_year()));
    return;
  }
  if (today.year() == declaration_year() && today.month() < 5) {
    mens(s, msg::kBox, S("Funçao só utilizavel após mês de Maio"_cp));
    return;
  }
  auto months = read_selic(s);
  if (!months.ok()) {
    report_status(s, months.status());
    return;
  }
  // The last month with a rate typed: a month created ahead without one
  // does not make the table current.
  std::string last;
  for (const SelicMonth& m : *months)
    if (!m.rate.is_zero()) last = m.anomes;
  if (last < year_month(today)) {
    (void)avisosn(s, {S("Atenção! A tabela da selic não está atualizada."_cp), "Atualize-a para o calculo ser correto!"}, AskKind::Ok);
    return;
  }
  // Quotas after the first: from April of the delivery year to this month
  // (a month between without its rate stops the list as an outdated table does).
  const SelicPercent selic =
      achajuro(*months, selic_first_month(2, tax_year().quota_due[0]), year_month(today), today);
  // An unknown result names the first month lacking a rate.
  if (!selic.known()) {
    (void)avisosn(s, {S("Atenção! A tabela da selic não está atualizada."_cp), "Atualize-a para o calculo ser correto!",
                      "Falta a Selic de " + selic.lacking}, AskKind::Ok);
    return;
  }
  const Decimal pct = selic.percent;
  // The percentage becomes a multiplier, divided to 10 places; for example, 5.25 gives 1.0525.
  const Decimal factor = Decimal(1) + *Decimal::div(pct, Decimal(100), 10);
  WorkAreas& wa = s.part<WorkAreas>();
  if (Status st = abertura(s, table::Corrections); !st.ok()) {
    if (st.code() == StatusCode::Busy) mens(s, msg::kBox, S("Opção sendo usada em outro terminal"_cp));
    else report_status(s, st);
    return;
  }
  Area* list = wa.area(table::Corrections);
  Area* master = wa.area(table::Contributors);
  // If the master was not already open, it is opened here; a failure closes the corrections area
  // just opened.
  if (!master) {
    if (Status st = abertura(s, table::Contributors); !st.ok()) {
      report_status(s, st);
      (void)wa.close(table::Corrections);
      return;
    }
    master = wa.area(table::Contributors);
  }
  // Zap drops the previous run's rows. A missing area yields a NotFound status, so the loop is
  // skipped and the status is reported.
  Status st = list ? list->zap() : Status(StatusCode::NotFound, "open", "IMPCORRIG");
  std::vector<std::string> lines;
  if (st.ok() && master) {
    const std::uint32_t at = master->recno();
    for (st = master->go_top(); st.ok() && !master->eof(); st = master->skip()) {
      const Decimal due = number_field(*master, "IMPPGRE");
      if (due.is_zero()) continue;
      const std::string name = text_field(*master, "NOMECONTR");
      const int quotas = std::max<int>(1, static_cast<int>(number_field(*master, "QTD_QUOTA").to_int64()));
      std::vector<std::pair<std::string, Value>> row{{"CPF", Value(text_field(*master, "CPF"))}, {"NOMECONTR", Value(name)},
                                                     {"IMPPGRE", Value(due)}, {"QTD_QUOTA", Value(quotas)}};
      Decimal corrected;
      // A negative amount is a refund, stored as positive and corrected whole. To pay: 900 in 3
      // quotas gives quota 300.00, corrected to 315.75 with factor 1.0525.
      if (due.sign() < 0) {
        row.emplace_back("RESTITU", Value(-due));
        corrected = Decimal::mul(-due, factor, 2);
      } else {
        const Decimal quota = *Decimal::div(due, Decimal(quotas), 2);
        row.emplace_back("IMPOSTO", Value(quota));
        corrected = Decimal::mul(quota, factor, 2);
      }
      row.emplace_back("CORRIGI", Value(corrected));
      if (st = list->append_blank(); !st.ok()) break;
      if (st = list->replace(row); !st.ok()) break;
      // The name is cut to 34 characters and padded to 35, so the amounts start in the same column
      // on every line.
      std::string line = name.substr(0, 34);
      line.resize(35, ' ');
      lines.push_back(line + money(due) + " " + money(corrected));
    }
    if (at > 0) (void)master->go_to(at);
  }
  // Written rows are flushed only when the whole walk succeeded.
  if (st.ok() && list) st = list->flush();
  if (!st.ok()) {
    report_status(s, st);
    (void)wa.close(table::Corrections);
    return;
  }
  if (lines.empty()) {
    mens(s, msg::kBox, "Nenhum contribuinte com imposto a pagar ou a restituir");
  } else {
    Windows& w = s.part<Windows>();
    w.define(12, static_cast<int>(s.vars().n("COR_TEL1").to_int64()), static_cast<int>(s.vars().n("COR_TEL2").to_int64()),
             static_cast<int>(s.vars().n("COR_TEL2").to_int64()), 3, 4, 16, 75, 2);
    w.open(12);
    w.write_at(12, 0, 2, S(" Imposto a pagar (1 quota) ou a restituir, corrigido pela SELIC ("_cp) +
                             pct.to_string() + "%) ");
    PickListOptions opts;
    opts.area = Rect{4, 5, 15, 74};
    (void)pick_list(console_of(s), lines, opts);
    w.close(12);
  }
  (void)wa.close(table::Corrections);
}

}  // namespace kx
