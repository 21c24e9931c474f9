// The keys of a record list as a table: one row per key the list handles,
// with the condition under which it applies and its action.  A key is looked
// up from the top; the first row for it whose condition holds acts, so a
// key of several rows (F1: the orders, the agenda, a screen) goes to the
// first that applies.  Enter and the characters edit the cell instead.
#include <algorithm>

#include "entry/check_ui.h"
#include "entry/list_editor_parts.h"
#include "entry/savings.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/program.h"
#include "store/field_values.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_format.h"

namespace kx::list_editor {

using namespace kx::literals;

namespace {

// What a key row's condition and action are given; an action returns true
// when the list ends.
using When = bool (*)(const ListRun& r, int k);
using Action = bool (*)(ListRun& r, int k);

struct KeyRow {
  int key;  // the key, or one of the two below
  When when;
  Action act;
};
constexpr int kAnyKey = 1 << 20;      // any key (the session's hot keys)
constexpr int kAuxKey = kAnyKey + 1;  // the key of the list's remembered rows (aux_key)

const ListDecl& list(const ListRun& r) { return r.e.d_; }
const ListColumn& column(const ListRun& r) { return r.e.column(r.g); }
Session& session(const ListRun& r) { return r.e.s_; }

// A screen change asked for: NT the screen, the list left with the key.
bool to_screen(ListRun& r, int k, int screen) {
  session(r).vars().set("TECLAMUDA", Value(true));
  session(r).vars().set("NT", Value(screen));
  r.left_with = k;
  return true;
}

// ---- Conditions

bool always(const ListRun&, int) { return true; }
bool in_declaration(const ListRun& r, int) { return r.in_declaration; }
bool on_finding(const ListRun& r, int) { return list(r).notes && r.in_declaration_session; }
bool opens_savings(const ListRun& r, int) { return list(r).opens_savings; }
bool has_aux_list(const ListRun& r, int) { return list(r).aux_list != 0; }
bool has_detail(const ListRun& r, int) { return list(r).kind && list(r).kind != 'A'; }
bool on_accumulated(const ListRun& r, int) { return list(r).kind == 'A' && r.g.col() == 1; }
bool on_sort_column(const ListRun& r, int) {
  const auto& f = list(r).sort_fields;
  return std::find(f.begin(), f.end(), column(r).field) != f.end();
}
bool on_description_with_text(const ListRun& r, int) {
  return !list(r).description.empty() && column(r).field == list(r).description && r.clipboard &&
         r.clipboard->is_text();
}
// The session's own keys (save, the clock, the index, the calculator); the
// function keys are the list's own (screen keys, or nothing).
bool has_hot_key(const ListRun& r, int k) {
  bool function_key = k == key::F11 || k == key::F12;
  for (int n = 1; n <= 10; ++n) function_key = function_key || k == key::f(n) || k == key::alt_f(n);
  return !function_key && session(r).part<HotKeys>().find(k);
}
bool inserts_several(const ListRun& r, int) { return list(r).insert_several; }
bool has_lines(const ListRun& r, int) { return !list(r).line_field.empty(); }
bool has_orders(const ListRun& r, int) { return list(r).order_keys != 0; }
bool has_third_order(const ListRun& r, int) { return list(r).order_keys >= 3; }
bool marks(const ListRun& r, int) { return !list(r).mark_field.empty(); }
bool has_agenda(const ListRun& r, int) { return list(r).agenda_keys; }

// ---- Actions

bool leave(ListRun& r, int k) {
  r.left_with = k;
  return true;
}

bool delete_key(ListRun& r, int) {
  if (list(r).no_delete) return false;  // Del does nothing
  if (delete_row(r.e, r.g)) {
    r.left_with = key::Esc;
    return true;
  }
  r.g.set_row(std::min(r.g.row(), std::max(1, r.e.rows())));
  if (list(r).savings) {
    ConsoleCheckUi ui(session(r));
    (void)fcalpoupa(session(r), ui, 1);
  }
  return false;
}

bool insert_key(ListRun& r, int) {
  if (!list(r).line_field.empty()) insert_after(r.e, r.g);
  else if (list(r).insert_before) insert_before(r.e, r.g);
  return false;
}

// Alt+U; a screen key that closed the window acts here as pressed on the list.
bool monthly_key(ListRun& r, int) {
  const int k = monthly_values(r.e, r.g, r.in_declaration);
  follow_added(r.e, r.g);
  return k != 0 && press(r, k);
}

// The item of the income screen a finding of the first screen concerns (0: none).
int income_item_of(int code, const std::string& note) {
  if (code == 26 || (code >= 81 && code <= 88))
    return note.find("Titular") != std::string::npos   ? 11
           : note.find("Depende") != std::string::npos ? 12
           : note.find("Acumula") != std::string::npos ? 13
                                                       : 11;
  if (code >= 42 && code <= 45) return 12;
  if (code == 75) return 13;
  if (code > 80) return 11;
  return 0;
}

// Ctrl+Enter on a finding: to the screen it concerns.
bool go_to_finding(ListRun& r, int) {
  Area& a = r.e.a_;
  Session& s = session(r);
  const std::uint32_t at = r.e.current(r.g);
  if (!at || !a.go_to(at).ok()) return false;
  const int page = static_cast<int>(number_field(a, "PAGINA").to_int64());
  if (page == 0) return false;
  if (page == 1) {
    auto o = a.get("OBSERV");
    const int item = income_item_of(static_cast<int>(number_field(a, "CODERR").to_int64()),
                                     o.ok() && o->is_text() ? o->text() : "");
    if (item && s.vars().has("OPCIR_1")) s.vars().set("OPCIR_1", Value(item));
  }
  return to_screen(r, key::Enter, page);
}

// Alt+F6: savings and other income; their totals asked before clearing.
bool savings_key(ListRun& r, int) {
  if (const ListDecl* list13 = list_decl(13))
    if (edita(session(r), *list13) != 0) {
      ConsoleCheckUi ui(session(r));
      (void)fcalpoupa(session(r), ui, 0);
    }
  r.e.load();
  return false;
}

// Ctrl+Enter: a list of remembered rows gives the row to the list that
// opened it; another list remembers the row.
bool take_or_remember(ListRun& r, int k) {
  const std::uint32_t at = r.e.current(r.g);
  if (list(r).takes && r.take) {
    if (at && r.e.a_.go_to(at).ok()) {
      r.take(r.e.a_);
      r.left_with = k;
      return true;
    }
    return false;
  }
  if (list(r).remember_table && at) remember_row(r.e, at);
  return false;
}

// The remembered rows; the one taken becomes a new row here.
bool aux_key(ListRun& r, int) {
  Editor& e = r.e;
  const ListDecl& d = list(r);
  const std::uint32_t at = e.current(r.g);
  const ListDecl* aux = list_decl(d.aux_list);
  if (!aux) return false;
  std::uint32_t added = 0;
  (void)edita(e.s_, *aux, [&](Area& from) {
    Values values;
    for (const auto& [theirs, ours] : d.remember)
      if (auto v = from.get(theirs); v.ok()) values.emplace_back(std::string(ours), *v);
    if (!d.line_field.empty()) {
      Decimal line;
      if (at && e.a_.go_to(at).ok()) line = number_field(e.a_, d.line_field);
      values.emplace_back(std::string(d.line_field), Value(line + Decimal(1)));
    }
    if (!e.add_record()) return;
    added = e.added_;
    (void)put(e, added, values);
  });
  e.load();
  if (added) r.g.set_row(e.row_of(added));
  e.added_ = 0;
  recompute(e.s_);
  return false;
}

bool detail_key(ListRun& r, int) {  // keypad + with Alt reads as Alt+=
  detail_window(r.e, r.g);
  return false;
}

bool accumulated_key(ListRun& r, int) {
  accumulated_window(r.e, r.g);
  return false;
}

// Alt+O: the rows in the order of this column, until the work copy is reopened.
bool sort_key(ListRun& r, int) {
  Area& a = r.e.a_;
  const std::string_view field = column(r).field;
  if (auto i = a.field_index(field)) {
    const auto& f = a.table().header().fields[*i];
    const std::size_t from = 1 + f.offset, width = static_cast<std::size_t>(f.width);
    if (a.add_temp_order("ALT_O " + std::string(field), [from, width](std::string_view rec) {
           return std::string(rec.substr(std::min(from, rec.size()), width));
         }).ok())
      (void)a.set_order(a.order_count());
  }
  r.e.load();
  r.g.set_row(1);
  return false;
}

// Alt+J: the clipboard's text appended to the description, after asking.
bool join_key(ListRun& r, int) {
  const std::uint32_t at = r.e.current(r.g);
  const std::string_view field = column(r).field;
  ConsoleCheckUi ui(session(r));
  if (at && ui.ask({S("Essa opção acrescenta os dado copiados com ALT M"_cp), S(" para o fim dessa descrição.Confirma?"_cp)}) &&
      r.e.a_.go_to(at).ok()) {
    const std::string joined = text_field(r.e.a_, field) + rtrim(r.clipboard->text());
    (void)put(r.e, at, {{std::string(field), Value(joined)}});
  }
  return false;
}

// Alt+M: the cell's value into the clipboard.
bool copy_key(ListRun& r, int) {
  const std::uint32_t at = r.e.current(r.g);
  if (at && r.e.a_.go_to(at).ok())
    if (auto v = r.e.a_.get(column(r).field); v.ok()) r.clipboard = *v;
  return false;
}

// Alt+C: the clipboard into the cell, when of the field's type.
bool paste_key(ListRun& r, int) {
  const Value blank = blank_of(r.e.a_, column(r).field);
  if (r.clipboard && (r.clipboard->type() == blank.type() || (r.clipboard->is_text() && blank.is_text())))
    store_in_cell(r.e, r.g, *r.clipboard);
  follow_added(r.e, r.g);
  return false;
}

// Alt+Z and Alt+X: the assets or the debts on a whole screen.
bool whole_screen_key(ListRun& r, int k) {
  const bool assets = k == key::alt_letter('Z');
  if (session(r).vars().has("OPCIR_1")) session(r).vars().set("OPCIR_1", Value(assets ? 54 : 55));
  return to_screen(r, k, assets ? 22 : 23);
}

bool hot_key(ListRun& r, int k) {
  Area& a = r.e.a_;
  const std::string_view field = column(r).field;
  const std::uint32_t at = r.e.current(r.g);
  std::optional<Value> value;
  if (at && a.go_to(at).ok())
    if (auto v = a.get(field); v.ok()) value = *v;
  HotKeyContext c{session(r).part<Console>(), k, std::string(field), value, std::nullopt, false};
  (*session(r).part<HotKeys>().find(k))(c);
  if (c.put) {
    // The calculator: a number as it is; into a text, after its text.
    Value put = *c.put;
    const Value blank = blank_of(a, field);
    if (blank.is_text() && put.type() == Type::N) {
      std::string t = trim(value && value->is_text() ? value->text() : std::string()) + " " +
                      trim(transform(put, "@EZ 9,999,999,999.99"));
      t.resize(blank.text().size(), ' ');
      put = Value(t);
    }
    if (put.type() == blank.type() || (put.is_text() && blank.is_text())) store_in_cell(r.e, r.g, put);
    follow_added(r.e, r.g);
  }
  if (c.end_read) return leave(r, k);
  return false;
}

bool several_key(ListRun& r, int) {
  insert_several(r.e, r.g);
  return false;
}

bool renumber_key(ListRun& r, int) {
  renumber(r.e, r.g);
  return false;
}

// F1-F3: the table's orders, F1 the second, F2 the first, F3 the third.
bool order_key(ListRun& r, int k) {
  const std::uint32_t at = r.e.current(r.g);
  if (r.e.a_.set_order(k == key::f(1) ? 2 : k == key::f(2) ? 1 : 3).ok()) {
    r.e.load();
    r.g.set_row(at ? std::min(r.e.row_of(at), std::max(1, r.e.rows())) : 1);
  }
  return false;
}

bool mark_key(ListRun& r, int k) {
  mark_all(r.e, k == key::AltEquals);
  r.e.load();
  return false;
}

// F1 the calendar, F2 the birthdays of the month.
bool agenda_key(ListRun& r, int k) {
  const ListHooks& hooks = session(r).part<ListHooks>();
  const auto& hook = k == key::f(1) ? hooks.calendar : hooks.birthdays;
  if (hook) hook(session(r));
  else mens(session(r), msg::kFramedQuietBox, not_available_text());
  r.e.load();
  return false;
}

// F1-F10 and F11: the screen of that number.
bool screen_key(ListRun& r, int k) {
  int screen = 11;
  for (int n = 1; n <= 10; ++n)
    if (k == key::f(n)) screen = n;
  return to_screen(r, k, screen);
}

constexpr KeyRow kKeys[] = {
    {key::Esc, always, leave},
    {key::Tab, always, leave},
    {key::ShiftTab, always, leave},
    {key::Del, always, delete_key},
    {key::Ins, always, insert_key},
    {key::alt_letter('U'), always, monthly_key},
    {key::CtrlEnter, on_finding, go_to_finding},
    {key::alt_f(6), opens_savings, savings_key},
    {key::CtrlEnter, always, take_or_remember},
    {kAuxKey, has_aux_list, aux_key},
    {key::AltEquals, has_detail, detail_key},
    {key::AltEquals, on_accumulated, accumulated_key},
    {key::alt_letter('O'), on_sort_column, sort_key},
    {key::alt_letter('J'), on_description_with_text, join_key},
    {key::alt_letter('M'), always, copy_key},
    {key::alt_letter('C'), always, paste_key},
    {key::alt_letter('Z'), in_declaration, whole_screen_key},
    {key::alt_letter('X'), in_declaration, whole_screen_key},
    {kAnyKey, has_hot_key, hot_key},
    {key::alt_letter('L'), inserts_several, several_key},
    {key::alt_letter('R'), has_lines, renumber_key},
    {key::f(1), has_orders, order_key},
    {key::f(2), has_orders, order_key},
    {key::f(3), has_third_order, order_key},
    {key::AltEquals, marks, mark_key},
    {key::AltMinus, marks, mark_key},
    {key::f(1), has_agenda, agenda_key},
    {key::f(2), has_agenda, agenda_key},
    {key::f(1), in_declaration, screen_key},
    {key::f(2), in_declaration, screen_key},
    {key::f(3), in_declaration, screen_key},
    {key::f(4), in_declaration, screen_key},
    {key::f(5), in_declaration, screen_key},
    {key::f(6), in_declaration, screen_key},
    {key::f(7), in_declaration, screen_key},
    {key::f(8), in_declaration, screen_key},
    {key::f(9), in_declaration, screen_key},
    {key::f(10), in_declaration, screen_key},
    {key::F11, in_declaration, screen_key},
};

bool is_for(const KeyRow& row, const ListRun& r, int k) {
  return row.key == k || row.key == kAnyKey || (row.key == kAuxKey && k == list(r).aux_key);
}

}  // namespace

bool press(ListRun& r, int k) {
  for (const KeyRow& row : kKeys)
    if (is_for(row, r, k) && row.when(r, k)) return row.act(r, k);
  return false;
}

}  // namespace kx::list_editor
