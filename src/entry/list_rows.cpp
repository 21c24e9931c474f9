// The row operations of a record list: deleting a row (after the questions,
// the rows that follow it go through the store's declaration rows),
// inserting rows after, several, or before the current one, numbering the
// items or lines again, marking every row, and remembering a row in its
// shared table.
#include <algorithm>

#include "entry/check_ui.h"
#include "entry/list_editor_parts.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"
#include "store/declaration_rows.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_format.h"
#include "store/xbase/work_areas.h"

namespace kx::list_editor {

using namespace kx::literals;

namespace {

// A record with the contributor's CPF and `values` (no defaults).
std::uint32_t append(Editor& e, Values values) {
  if (!add_rec_in(e.s_, &e.a_, 2).ok()) return 0;
  values.emplace_back("CPF", Value(var_text(e.s_, "CPF")));
  Status st = e.a_.replace(values);
  (void)e.a_.unlock();
  if (!st.ok()) (void)report_status(e.s_, st);
  return st.ok() ? e.a_.recno() : 0;
}

// A person's removal: his income rows go only after a second question
// (when he has any).  A write that failed is told and he stays.
enum class Removal { Done, Refused, Failed };
Removal remove_person(Editor& e, CheckUi& ui, const RowLock& lock) {
  WorkAreas& wa = e.s_.part<WorkAreas>();
  const PersonRows person = person_rows(wa, e.a_);
  if (person.has_income() &&
      !ui.ask({S("Esse dependente tem rendimentos recebido de "_cp) + (person.company ? "PJ e PF  " : S("P.Física "_cp)),
               S("que também serão retirados. Exclui mesmo assim? "_cp)}))
    return Removal::Refused;
  const RemovedRows removed = remove_person_rows(wa, person, lock);
  return report_status(e.s_, removed.failed) ? Removal::Done : Removal::Failed;
}

}  // namespace

bool put(Editor& e, std::uint32_t recno, const Values& values) {
  if (!e.a_.go_to(recno).ok() || !rec_lock_in(e.s_, &e.a_, 2).ok()) return false;
  Status st = e.a_.replace(values);
  (void)e.a_.unlock();
  if (!st.ok()) (void)report_status(e.s_, st);
  return st.ok();
}

// Del: the row goes after "Confirma a Exclusão dessa linha?"; a person takes
// his income rows and payments with him, an asset or an heir his shares.
// Returns true when the list is to end (a refused deletion of a person with income).
bool delete_row(Editor& e, Grid& g) {
  Session& s = e.s_;
  const std::uint32_t recno = e.current(g);
  if (!recno || !e.a_.go_to(recno).ok() || !rec_lock_in(s, &e.a_, 2).ok()) return false;
  ConsoleCheckUi ui(s);
  if (!ui.ask({S("Confirma a Exclusão dessa linha?"_cp)})) {
    (void)e.a_.unlock();
    return false;
  }
  const RowLock lock = [&s](Area& a) { return rec_lock_in(s, &a, 2).ok(); };
  // The rows that follow it go first; one that could not be written keeps
  // the row itself (told), so nothing is left pointing at a row gone.
  const auto kept = [&](bool list_ends) {
    (void)e.a_.go_to(recno);
    (void)e.a_.unlock();
    return list_ends;
  };
  if (e.d_.persons) {
    const Removal r = remove_person(e, ui, lock);
    if (r != Removal::Done) return kept(r == Removal::Refused);
    (void)e.a_.go_to(recno);
  }
  if (const std::optional<SharesOwner> owner = shares_owner(e.a_, e.d_.persons)) {
    const Result<int> shares = remove_shares(s.part<WorkAreas>(), *owner, lock);
    if (!report_status(s, shares.ok() ? Status() : shares.status())) return kept(false);
    (void)e.a_.go_to(recno);
  }
  const Status st = e.a_.delete_record();
  (void)e.a_.unlock();  // the deletion's failure is told next
  if (!report_status(s, st)) return kept(false);
  if (e.d_.persons)
    if (const Result<int> n = renumber_persons(e.a_, lock); !n.ok()) (void)report_status(s, n.status());
  e.load();
  recompute(s);
  return false;
}

// Ins on a numbered list: a row after the current one, the rows after it
// numbered on from it in tens (10, 20, 30 with Ins on 20: 10, 20, 21, 31).
void insert_after(Editor& e, Grid& g) {
  const std::uint32_t at = e.current(g);
  ConsoleCheckUi ui(e.s_);
  if (!at || !ui.ask({S("Insere uma linha após esse Item?"_cp)})) return;
  (void)e.a_.go_to(at);
  const Decimal line = number_field(e.a_, e.d_.line_field) + Decimal(1);
  const std::uint32_t added = append(e, {{std::string(e.d_.line_field), Value(line)}});
  if (!added) return;
  e.load();
  const std::vector<std::uint32_t> rows = e.recnos_;
  auto me = std::find(rows.begin(), rows.end(), added);
  Decimal next = line;
  for (auto it = me == rows.end() ? rows.end() : me + 1; it != rows.end(); ++it) {
    next += Decimal(10);
    (void)put(e, *it, {{std::string(e.d_.line_field), Value(next)}});
  }
  e.load();
  g.set_row(e.row_of(added));
}

// Alt+L: n rows after the current one, numbered current + 1 .. + n.
void insert_several(Editor& e, Grid& g) {
  const std::uint32_t at = e.current(g);
  if (!at) return;
  Session& s = e.s_;
  Console& con = s.part<Console>();
  const int row = std::min(g.cell_rect().top + 1, 23);
  const SavedArea under = con.screen().save(Rect{row, 20, row, 52});
  con.screen().write(row, 20, S("Insere    linhas após esse Item."_cp), colour_var(s, "COR_SAY"));
  const std::optional<Value> count = read_number(s, row, 28, "@Z 9", NumberShape{1, 0}, Value(Decimal(0)));
  con.screen().restore(under);
  if (!count) return;
  (void)e.a_.go_to(at);
  const Decimal line = e.d_.line_field.empty() ? Decimal() : number_field(e.a_, e.d_.line_field);
  const int n = static_cast<int>(count->number().to_int64());
  for (int i = 1; i <= n; ++i)
    if (!append(e, e.d_.line_field.empty() ? Values{}
                                           : Values{{std::string(e.d_.line_field), Value(line + Decimal(i))}}))
      break;  // told by append; the rest are not tried
  e.load();
  g.set_row(e.row_of(at));
}

// Alt+R: the items (or lines) after the current row numbered on from it.
void renumber(Editor& e, Grid& g) {
  const std::uint32_t at = e.current(g);
  if (!at) return;
  ConsoleCheckUi ui(e.s_);
  const std::string_view field = e.column(g).field;
  const bool items = field == e.d_.item_field, lines = field == e.d_.line_field;
  if (!items && !lines) {
    ui.notice({"Posicione o cursor sobre a coluna Item ou Linha"});
    return;
  }
  if (!ui.ask({items ? S("Reorganiza os nros dos Bens/dividas após esse Item?"_cp)
                     : S("Reorganiza os nros das Linhas após esse Item?"_cp)}))
    return;
  (void)e.a_.go_to(at);
  const Decimal start = number_field(e.a_, field);
  if (items && start.is_zero()) {
    ui.notice({S("Só é possível reorganizar a partir de um Item diferente de 0"_cp)});
    return;
  }
  const std::vector<std::uint32_t> rows = e.recnos_;
  Decimal next = start;
  for (auto it = std::find(rows.begin(), rows.end(), at); it != rows.end(); ++it) {
    if (*it == at || !e.a_.go_to(*it).ok() || number_field(e.a_, field).is_zero()) continue;
    next += Decimal(items ? 1 : 10);
    (void)put(e, *it, {{std::string(field), Value(next)}});
  }
  e.load();
  g.set_row(e.row_of(at));
}

// Ins on lists 1 and 2: an empty row before the current one; every later
// record (of any kind, in record order) takes over the one before it.
void insert_before(Editor& e, Grid& g) {
  const std::uint32_t at = e.current(g);
  ConsoleCheckUi ui(e.s_);
  if (!at || !ui.ask({S("Insere uma linha ANTES desse Item?"_cp)})) return;
  Area& a = e.a_;
  const std::size_t order = a.order();
  (void)a.set_order(0);
  Values kind;
  if (e.d_.kind) kind.emplace_back("I1_1", Value(std::string(1, e.d_.kind)));
  const std::uint32_t last = append(e, kind);
  if (!last) {
    (void)a.set_order(order);
    return;
  }
  // The live records from the current one to the new last one, in record order.
  std::vector<std::uint32_t> live;
  for (Status st = a.go_to(at); st.ok() && !a.eof(); st = a.skip()) live.push_back(a.recno());
  for (std::size_t i = live.size() - 1; i > 0; --i) {
    // Every field of the record before, taken over as it is.
    if (!a.go_to(live[i - 1]).ok()) break;
    Values values;
    for (const auto& f : a.table().header().fields)
      if (auto v = a.get(f.name); v.ok()) values.emplace_back(f.name, *v);
    if (!put(e, live[i], values)) break;
  }
  // The current record emptied but for the contributor and the kind.
  Values blank;
  for (const auto& f : a.table().header().fields)
    if (f.name != "CPF" && f.name != "I1_1") blank.emplace_back(f.name, blank_of(a, f.name));
  (void)put(e, at, blank);
  (void)a.set_order(order);
  e.load();
  g.set_row(e.row_of(at));
}

// Alt+= and Alt+-: every row of the list marked "S" (only rows where one of
// the list's counts is above 1, when it names them) or blanked, the whole
// table locked for the change so that no other terminal marks meanwhile.
void mark_all(Editor& e, bool mark) {
  Area& a = e.a_;
  if (!fil_lock_in(e.s_, &a).ok()) return;
  for (std::uint32_t r : e.recnos_) {
    if (!a.go_to(r).ok()) continue;
    bool take = true;
    if (mark && !e.d_.mark_above_one.empty()) {
      take = false;
      for (std::string_view f : e.d_.mark_above_one) take = take || number_field(a, f) > Decimal(1);
    }
    if (!take) continue;
    if (Status st = a.replace(e.d_.mark_field, Value(mark ? "S" : " ")); !st.ok()) {
      (void)report_status(e.s_, st);
      break;
    }
  }
  (void)a.unlock();
}

// Ctrl+Enter: the row kept in the shared table of remembered rows, unless
// one with the same first value (its key, at the stored width) is there.
void remember_row(Editor& e, std::uint32_t at) {
  Session& s = e.s_;
  const ListDecl& d = e.d_;
  if (!e.a_.go_to(at).ok()) return;
  Values values;
  for (const auto& [theirs, ours] : d.remember)
    if (auto v = e.a_.get(ours); v.ok()) values.emplace_back(std::string(theirs), *v);
  if (values.empty()) return;
  WorkAreas& wa = s.part<WorkAreas>();
  if (!wa.area(d.remember_table) && !abertura(s, d.remember_table).ok()) return;
  Area* aux = wa.area(d.remember_table);
  if (!aux) return;
  const std::string key = rtrim(values[0].second.is_text() ? values[0].second.text() : std::string());
  if (key.empty()) return;
  for (Status st = aux->go_top(); st.ok() && !aux->eof(); st = aux->skip()) {
    auto v = aux->get(values[0].first);
    if (v.ok() && v->is_text() && rtrim(v->text()) == key.substr(0, v->text().size())) return;
  }
  if (!add_rec_in(s, aux, 2).ok()) return;
  Status st = aux->replace(values);
  (void)aux->unlock();
  if (!st.ok()) (void)report_status(s, st);
}

}  // namespace kx::list_editor
