// The cell editor of a record list (DOGET): a cell read with its picture,
// its on-entry step and its checks run on the row's record (added on the
// empty row for them to stand on, and gone again when the value is
// refused), the value written and the cursor moved as the edit ended (one
// row up or down after Up, Down, PgUp or PgDn).  A screen key, Tab or
// Shift+Tab ends the cell as leaving it would and then acts on the list.
#include <algorithm>

#include "entry/check_ui.h"
#include "entry/list_editor_parts.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_format.h"

namespace kx::list_editor {

std::optional<Value> read_number(Session& s, int row, int col, const std::string& picture, NumberShape shape,
                                 Value start, int first_key, const std::vector<int>& end_keys, int* ended) {
  Value typed = std::move(start);
  GetField f;
  f.name = "NUMERO";
  f.row = row;
  f.col = col;
  f.picture = picture;
  f.shape = shape;
  f.get = [&typed] { return typed; };
  f.set = [&typed](const Value& v) { typed = v; };
  std::vector<GetField> fields{f};
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.first_key = first_key;
  opts.end_keys = end_keys;
  const int last = read_fields(s.part<Console>(), fields, opts).last_key;
  if (ended) *ended = last;
  if (last == key::Esc) return std::nullopt;
  return typed;
}

CheckResult run_checks(Session& s, CheckUi& ui, std::string_view bindings, const std::string& field, Value value,
                       const Value& read_with, ListRow& row) {
  CheckResult last = CheckResult::accept();
  while (!bindings.empty()) {
    const auto semi = bindings.find(';');
    const std::string_view one = bindings.substr(0, semi);
    FieldContext c(s, ui, field, value, read_with, &row);
    const CheckResult r = checks(s).run(one, c);
    if (!r.accepted()) return r;
    if (r.kind == CheckResult::Kind::Keep) {
      value = r.value;
      last = r;
    }
    if (semi == std::string_view::npos) break;
    bindings.remove_prefix(semi + 1);
  }
  return last;
}

std::optional<NumberShape> shape_of(Area& a, std::string_view field) {
  auto i = a.field_index(field);
  if (!i) return std::nullopt;
  const dbf::FieldDef& f = a.table().header().fields[*i];
  if (f.type != 'N') return std::nullopt;
  return NumberShape{f.width, f.decimals};
}

Value blank_of(Area& a, std::string_view field) {
  auto i = a.field_index(field);
  if (!i) return Value("");
  const dbf::FieldDef& f = a.table().header().fields[*i];
  if (f.type == 'N') return Value(Decimal(0));
  if (f.type == 'D') return Value(Date());
  if (f.type == 'L') return Value(false);
  return Value(std::string(static_cast<std::size_t>(f.width), ' '));
}

namespace {

// The keys that end a cell's read and then act on the list: the function
// keys (screens, orders, the agenda) and the Alt+function keys (the lists
// of remembered rows, the savings).
const std::vector<int>& cell_end_keys() {
  static const std::vector<int> keys = [] {
    std::vector<int> k{key::F11, key::F12};
    for (int n = 1; n <= 10; ++n) {
      k.push_back(key::f(n));
      k.push_back(key::alt_f(n));
    }
    return k;
  }();
  return keys;
}

bool ends_cell(int k) {
  const auto& keys = cell_end_keys();
  return k == key::Tab || k == key::ShiftTab || std::find(keys.begin(), keys.end(), k) != keys.end();
}

// The checks of one edit of a cell: what the on-entry step told is not
// told again the first time the cell is left (the person number's notice
// about 0 is read once, before the number is typed).
class CellUi final : public CheckUi {
 public:
  explicit CellUi(CheckUi& ui) : ui_(ui) {}
  void notice(const std::vector<std::string>& lines) override {
    if (entering_) {
      told_.push_back(lines);
    } else if (auto it = std::find(told_.begin(), told_.end(), lines); it != told_.end()) {
      told_.erase(it);
      return;
    }
    ui_.notice(lines);
  }
  bool ask(const std::vector<std::string>& lines) override { return ui_.ask(lines); }
  bool pick(PickRequest& request) override { return ui_.pick(request); }
  void draw(int row, int col, const std::string& text, bool attention) override { ui_.draw(row, col, text, attention); }
  void not_available() override { ui_.not_available(); }
  // The on-entry step is over: what follows are the checks of leaving.
  void entered() { entering_ = false; }

 private:
  CheckUi& ui_;
  bool entering_ = true;
  std::vector<std::vector<std::string>> told_;
};

// A record added for a value that was then refused holds nothing: it goes
// (a deletion that failed is told: the blank row stays in the list).
void drop_added(Editor& e, std::uint32_t recno) {
  if (!recno || !e.a_.go_to(recno).ok() || !rec_lock_in(e.s_, &e.a_, 2).ok()) return;
  const Status st = e.a_.delete_record();
  (void)e.a_.unlock();  // the deletion's failure is told next
  (void)report_status(e.s_, st);
}

// An asset's or debt's description edited after Enter: its first 511
// characters shown below the row while it is typed.
std::optional<SavedArea> show_description(Editor& e, const Rect& cell, const Value& before) {
  Console& con = e.s_.part<Console>();
  const bool debts = e.d_.description == "I8_2";
  int top = cell.top + (debts && e.d_.number == 6 ? 6 : 5);
  if (top + 8 > 21) top -= debts ? 7 : 11;
  top = std::max(1, top);
  const Rect box{top, 2, top + 8, 77};
  std::optional<SavedArea> under = con.screen().save(box);
  const Attr colour = colour_var(e.s_, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  const std::string description = rtrim(before.text()).substr(0, 511);
  for (int line = 0; line < 7 && static_cast<std::size_t>(line) * 74 < description.size(); ++line)
    con.screen().write(top + 1 + line, 3, description.substr(static_cast<std::size_t>(line) * 74, 74), colour);
  return under;
}

// DOGET: edits the current cell; returns the key the edit ended with (0
// when nothing was edited).
int edit_cell(Editor& e, Grid& g, int first_key) {
  Session& s = e.s_;
  const ListColumn& col = e.column(g);
  ConsoleCheckUi console_ui(s);
  CellUi ui(console_ui);
  e.editing_ = e.current(g);
  EditorRow row(e);
  if (col.locked) {
    ui.notice({std::string(col.check)});
    return 0;
  }
  const Value before = e.editing_ ? row.get(col.field) : blank_of(e.a_, col.field);
  if (!col.on_entry.empty()) {
    FieldContext c(s, ui, std::string(col.field), before, before, &row);
    if (!checks(s).run(col.on_entry, c).accepted()) {  // the cell is passed over
      e.passed_over_ = true;
      return key::Right;
    }
  }
  ui.entered();
  Value typed = before;
  const Rect cell = g.cell_rect();
  GetField f;
  f.name = std::string(col.field);
  f.row = cell.top;
  f.col = cell.left;
  const bool text = col.picture.starts_with("@S") || col.picture.starts_with("@s");
  f.picture = text ? "@S" + std::to_string(col.width) : std::string(col.picture);
  f.shape = shape_of(e.a_, col.field);
  f.get = [&typed] { return typed; };
  f.set = [&typed](const Value& v) { typed = v; };
  std::uint32_t created = 0;  // a record added on the empty row for the checks to stand on
  f.valid = [&](const Value& v) {
    if (col.check.empty()) return ValidResult::accept();
    // The checks work on the row's record: on the empty row it is added
    // first, and goes again when the value is refused.
    if (!e.editing_ && !v.is_empty() && !(v.is_text() && trim(v.text()).empty())) {
      if (!e.add_record()) return ValidResult::refuse();
      e.editing_ = created = e.added_;
    }
    if (e.editing_) (void)e.a_.go_to(e.editing_);
    const CheckResult r = run_checks(s, ui, col.check, std::string(col.field), v, before, row);
    if (!r.accepted()) {
      if (created) {
        drop_added(e, created);
        e.editing_ = created = 0;
        e.added_ = 0;
      }
      return ValidResult::refuse();
    }
    if (r.kind == CheckResult::Kind::Keep) return ValidResult::replace(r.value);
    return ValidResult::accept();
  };
  std::vector<GetField> fields{f};
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_SAY");
  opts.first_key = first_key;
  opts.up_exits = true;
  opts.end_keys = cell_end_keys();
  Console& con = s.part<Console>();
  std::optional<SavedArea> shown_under;
  if (first_key == 0 && !e.d_.description.empty() && col.field == e.d_.description && before.is_text())
    shown_under = show_description(e, cell, before);
  const ReadResult r = read_fields(con, fields, opts);
  if (shown_under) con.screen().restore(*shown_under);
  if (r.last_key == key::Esc) {
    if (created) {
      drop_added(e, created);
      e.added_ = 0;
    }
    return key::Esc;
  }
  const bool changed = !(typed == before);
  if (changed) {
    // The first write from the empty row adds the record.
    if (!e.editing_) {
      if (!e.add_record()) return 0;
      e.editing_ = e.added_;
    }
    if (!e.write(e.editing_, col.field, typed)) {
      e.load();
      return 0;
    }
  }
  if ((changed || e.added_) && col.total)
    recompute(s);
  return r.last_key;
}

}  // namespace

int edit_and_move(Editor& e, Grid& grid, int k) {
  e.passed_over_ = false;
  const bool appending = grid.on_append_row();
  const int ended = edit_cell(e, grid, key::is_printable(k) ? k : 0);
  follow_added(e, grid);
  // EXITKEY: Enter goes on to the next column, or from the wrap column to
  // the first column of the next row; PgUp and PgDn move one row, except
  // from the empty row (where the new record, if any, stays current).
  if (ended == key::PgUp || ended == key::PgDn) {
    if (!appending) (void)grid.move(ended == key::PgUp ? key::Up : key::Down);
  } else if (ended == key::Enter || key::is_printable(ended)) {
    if (grid.col() >= e.d_.wrap || grid.col() >= static_cast<int>(e.d_.columns.size())) {
      if (e.d_.wrap <= static_cast<int>(e.d_.columns.size())) {
        grid.set_col(e.d_.frozen + 1);
        (void)grid.move(key::Down);
      }
    } else {
      (void)grid.move(key::Right);
    }
  } else if (ended == key::Up || ended == key::Down) {
    (void)grid.move(ended);
  } else if (ended == key::Right) {
    // A cell passed over by its on-entry step: a character that was to
    // start its edit starts the next cell's instead.
    const bool passed = e.passed_over_;
    if (grid.move(key::Right) && passed && key::is_printable(k)) return k;
  } else if (ends_cell(ended)) {
    return ended;  // the list acts on it at once
  }
  return 0;
}

void store_in_cell(Editor& e, Grid& g, Value v) {
  Session& s = e.s_;
  const ListColumn& col = e.column(g);
  if (col.locked) return;
  ConsoleCheckUi ui(s);
  e.editing_ = e.current(g);
  EditorRow row(e);
  const Value before = e.editing_ ? row.get(col.field) : blank_of(e.a_, col.field);
  if (!col.on_entry.empty()) {
    FieldContext c(s, ui, std::string(col.field), before, before, &row);
    if (!checks(s).run(col.on_entry, c).accepted()) return;
  }
  std::uint32_t created = 0;
  if (!e.editing_) {
    if (!e.add_record()) return;
    e.editing_ = created = e.added_;
  }
  if (!col.check.empty()) {
    (void)e.a_.go_to(e.editing_);
    const CheckResult r = run_checks(s, ui, col.check, std::string(col.field), v, before, row);
    if (!r.accepted()) {
      if (created) {
        drop_added(e, created);
        e.added_ = 0;
      }
      return;
    }
    if (r.kind == CheckResult::Kind::Keep) v = r.value;
  }
  if (!e.write(e.editing_, col.field, v)) return;
  if (col.total)
    recompute(s);
}

}  // namespace kx::list_editor
