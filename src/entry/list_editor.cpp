// EDITA and the browse loop over a work copy: the grid, the empty row, the
// cell editor with its checks, the first write adding the record, deletion.
#include <algorithm>
#include <map>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/field_rules.h"
#include "entry/lists.h"
#include "entry/savings.h"
#include "entry/screens.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_grid.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "shell/main_menu.h"
#include "shell/menu_registry.h"
#include "shell/program.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_format.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {

std::string S(std::string_view cp) { return std::string(cp); }


class Editor;

// The list's current row as the checks see it: the record under the cursor,
// or the empty row, which becomes a record at its first write.
class EditorRow final : public ListRow {
 public:
  explicit EditorRow(Editor& e) : e_(e) {}
  Value get(std::string_view field) const override;
  void set(std::string_view field, const Value& v) override;
  bool is_new() const override;
  void add(const std::vector<std::pair<std::string, Value>>& values) override;

 private:
  Editor& e_;
};

class Editor final : public GridSource {
 public:
  Editor(Session& s, const ListDecl& d, Area& a) : s_(s), d_(d), a_(a) {}

  int rows() const override { return static_cast<int>(recnos_.size()); }
  Value cell(int row, int col) const override {
    const ListColumn& c = d_.columns[static_cast<std::size_t>(col - 1)];
    if (!a_.go_to(recnos_[static_cast<std::size_t>(row - 1)]).ok()) return Value("");
    auto v = a_.get(c.field);
    std::string text = v.ok() ? transform(*v, display_picture(c)) : std::string();
    text.resize(static_cast<std::size_t>(c.width), ' ');
    return Value(text);
  }

  // The rows of the list in the table's order.
  void load() {
    recnos_.clear();
    const std::uint32_t at = a_.recno();
    for (Status st = a_.go_top(); st.ok() && !a_.eof(); st = a_.skip())
      if (belongs()) recnos_.push_back(a_.recno());
    if (at) (void)a_.go_to(at);
  }
  bool belongs() const {
    if (d_.kind) {
      auto k = a_.get("I1_1");
      if (!k.ok() || trim(k->text()) != std::string(1, d_.kind)) return false;
      if (d_.item == 13 || d_.item == 14) {
        auto h = a_.get("I1_11");
        const bool dependent = h.ok() && trim(h->text()) == "N";
        if ((d_.item == 14) != dependent) return false;
      }
    }
    if (!d_.filter_field.empty()) {
      auto f = a_.get(d_.filter_field);
      const Value want = var_value(s_, d_.filter_var);
      if (!f.ok() || !(f->type() == want.type() ? *f == want : false)) return false;
    }
    if (d_.code_to) {
      auto c = a_.get("CODIDEPEN");
      const Decimal code = c.ok() && c->type() == Type::N ? c->number() : Decimal();
      if (code < Decimal(d_.code_from) || code > Decimal(d_.code_to)) return false;
    }
    return true;
  }
  // The record under the cursor (0 on the empty row).
  std::uint32_t current(const Grid& g) const {
    return g.row() >= 1 && g.row() <= rows() ? recnos_[static_cast<std::size_t>(g.row() - 1)] : 0;
  }
  int row_of(std::uint32_t recno) const {
    auto it = std::find(recnos_.begin(), recnos_.end(), recno);
    return it == recnos_.end() ? rows() + 1 : static_cast<int>(it - recnos_.begin()) + 1;
  }

  // ADIC_REG: a record with the list's defaults, locked only for the moment.
  bool add_record() {
    if (!add_rec_in(s_, &a_, 2)) return false;
    std::vector<std::pair<std::string, Value>> v{{"CPF", Value(var_text(s_, "CPF"))}};
    if (d_.kind) {
      v.emplace_back("I1_1", Value(std::string(1, d_.kind)));
      if (d_.kind == 'D') v.emplace_back("I1_8", Value(var_text(s_, "CPFDEPEN")));
      if (d_.item == 13 || d_.item == 14) {
        v.emplace_back("I1_11", Value(d_.item == 14 ? "N" : "S"));
        if (d_.item == 14) v.emplace_back("I1_8", Value(var_text(s_, "CPFDEPEN")));
      }
    }
    if (d_.savings) v.emplace_back("TIPO", Value(var_int(s_, "TELA") == 1 ? "E" : "B"));
    if (d_.item == 45) v.emplace_back("CODIDEPEN", Value(100));
    if (d_.item == 42) v.emplace_back("CODIDEPEN", Value(99));
    // A line number of its own: record number x 10.
    if (!d_.line_field.empty()) v.emplace_back(std::string(d_.line_field), Value(static_cast<std::int64_t>(a_.recno()) * 10));
    std::vector<std::pair<std::string, Value>> known;
    for (auto& x : v)
      if (a_.field_index(x.first)) known.push_back(std::move(x));
    Status st = a_.replace(known);
    (void)a_.unlock();
    if (!st.ok()) {
      (void)report_status(s_, st);
      return false;
    }
    added_ = a_.recno();
    return true;
  }
  // F_TROCA: the value into the current record under its lock; false (and
  // nothing written) when the lock was not had or the write failed.
  bool write(std::uint32_t recno, std::string_view field, const Value& v) {
    if (!a_.go_to(recno).ok() || !rec_lock_in(s_, &a_, 2)) return false;
    Status st = a_.replace(field, v);
    (void)a_.unlock();
    if (!st.ok()) (void)report_status(s_, st);
    return st.ok();
  }

  Session& s_;
  const ListDecl& d_;
  Area& a_;
  std::vector<std::uint32_t> recnos_;
  std::uint32_t editing_ = 0;  // the record of the cell being edited (0: the empty row)
  std::uint32_t added_ = 0;    // set when the empty row became a record
  bool passed_over_ = false;   // the last edit's on-entry step passed its cell over

 private:
  static std::string display_picture(const ListColumn& c) {
    if (c.picture.starts_with("@S") || c.picture.starts_with("@s")) return "";
    return std::string(c.picture);
  }
};

Value EditorRow::get(std::string_view field) const {
  if (!e_.editing_ || !e_.a_.go_to(e_.editing_).ok()) return Value();
  auto v = e_.a_.get(field);
  return v.ok() ? std::move(v).value() : Value();
}
void EditorRow::set(std::string_view field, const Value& v) {
  // The first write from the empty row adds the record.
  if (!e_.editing_) {
    if (!e_.add_record()) return;
    e_.editing_ = e_.added_;
  }
  (void)e_.write(e_.editing_, field, v);
}
bool EditorRow::is_new() const { return e_.editing_ == 0; }
void EditorRow::add(const std::vector<std::pair<std::string, Value>>& values) {
  if (!e_.editing_) {
    if (!e_.add_record()) return;
    e_.editing_ = e_.added_;
  }
  for (const auto& [f, v] : values) (void)e_.write(e_.editing_, f, v);
}

// The summary again after a change of the rows (when the computation is there).
void recompute(Session& s) {
  calc_part(s, CalcWhat::Summary);
  if (const ListHooks& hooks = s.part<ListHooks>(); hooks.redraw) hooks.redraw(s);
}

// After the empty row became a record: the rows again, the cursor on it.
void follow_added(Editor& e, Grid& g) {
  if (!e.added_) return;
  e.load();
  g.set_row(e.row_of(e.added_));
  e.added_ = 0;
}

// One number read at a place of the screen (Esc: nothing).
std::optional<Value> read_number(Session& s, int row, int col, const std::string& picture, NumberShape shape,
                                 Value start, int first_key = 0) {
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
  if (read_fields(s.part<Console>(), fields, opts).last_key == key::Esc) return std::nullopt;
  return typed;
}

// The checks a column names ("A;B"), in turn, the value kept flowing on.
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

// A record added for a value that was then refused holds nothing: it goes.
void drop_added(Editor& e, std::uint32_t recno) {
  if (!recno || !e.a_.go_to(recno).ok() || !rec_lock_in(e.s_, &e.a_, 2)) return;
  (void)e.a_.delete_record();
  (void)e.a_.unlock();
}

// DOGET: edits the current cell; returns the key the edit ended with (0
// when nothing was edited).
int edit_cell(Editor& e, Grid& g, int first_key) {
  Session& s = e.s_;
  const ListColumn& col = e.d_.columns[static_cast<std::size_t>(g.col() - 1)];
  ConsoleCheckUi ui(s);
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
  // An asset's or debt's description edited after Enter: its first 511
  // characters shown below the row while it is typed.
  Console& con = s.part<Console>();
  std::optional<SavedArea> shown_under;
  if (first_key == 0 && !e.d_.description.empty() && col.field == e.d_.description && before.is_text()) {
    const bool debts = e.d_.description == "I8_2";
    int top = cell.top + (debts && e.d_.number == 6 ? 6 : 5);
    if (top + 8 > 21) top -= debts ? 7 : 11;
    top = std::max(1, top);
    const Rect box{top, 2, top + 8, 77};
    shown_under = con.screen().save(box);
    const Attr colour = colour_var(s, "COR_SAY");
    con.screen().fill(box, ' ', colour);
    con.screen().frame(box, colour);
    const std::string description = rtrim(before.text()).substr(0, 511);
    for (int line = 0; line < 7 && static_cast<std::size_t>(line) * 74 < description.size(); ++line)
      con.screen().write(top + 1 + line, 3, description.substr(static_cast<std::size_t>(line) * 74, 74), colour);
  }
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

// Alt+= and Alt+-: every row of the list marked "S" (only rows where one of
// the list's counts is above 1, when it names them) or blanked, the whole
// table locked for the change so that no other terminal marks meanwhile.
void mark_all(Editor& e, bool mark) {
  Area& a = e.a_;
  if (!fil_lock_in(e.s_, &a)) return;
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

// The sums of the list's three value columns over the whole table, drawn on
// the window's bottom edge: the original in the attention colour when it
// differs from the previous year's (not in a rectifying declaration).
void draw_value_totals(Editor& e, Console& con, const Rect& box) {
  const ListDecl& d = e.d_;
  if (d.total_fields.size() != 3) return;
  std::array<Decimal, 3> t{};
  const std::uint32_t at = e.a_.recno();
  for (Status st = e.a_.go_top(); st.ok() && !e.a_.eof(); st = e.a_.skip())
    for (std::size_t i = 0; i < 3; ++i) t[i] = t[i] + number_field(e.a_, d.total_fields[i]);
  if (at) (void)e.a_.go_to(at);
  const Attr plain = colour_var(e.s_, "COR_SAY");
  const char* money = "@Ez 999,999,999.99";
  con.screen().write(box.bottom, 48, transform(Value(t[0]), money), plain);
  con.screen().write(box.bottom, 65, transform(Value(t[1]), money), plain);
  const bool changed = var_text(e.s_, "RETIFICA") != "S" && t[2] != t[0];
  const Attr original = changed ? colour_var(e.s_, "CORATEN") : plain;
  if (changed && t[2].is_zero()) con.screen().write(box.bottom, 31, "0,00", original);
  else con.screen().write(box.bottom, 20, transform(Value(t[2]), money), original);
}

// Del: the row goes after "Confirma a Exclusão dessa linha?"; a person takes
// his income rows and payments with him.
// Returns true when the list is to end (a refused deletion of a person with income).
bool delete_row(Editor& e, Grid& g) {
  Session& s = e.s_;
  const std::uint32_t recno = e.current(g);
  if (!recno || !e.a_.go_to(recno).ok() || !rec_lock_in(s, &e.a_, 2)) return false;
  ConsoleCheckUi ui(s);
  if (!ui.ask({S("Confirma a Exclusão dessa linha?"_cp)})) {
    (void)e.a_.unlock();
    return false;
  }
  if (e.d_.persons) {
    auto num = e.a_.get("NRODEPEN");
    auto cpf = e.a_.get("CPFDEPEN");
    const int number = num.ok() && num->type() == Type::N ? static_cast<int>(num->number().to_int64()) : 0;
    const std::string who = cpf.ok() && cpf->is_text() ? trim(cpf->text()) : "";
    WorkAreas& wa = s.part<WorkAreas>();
    if (!who.empty()) {
      // His income rows (noting whether one is from a company) and his row
      // of the monthly table (which always holds the holder's own).
      std::vector<std::uint32_t> his;
      bool company = false;
      Area* inc = wa.area(table::work_copy(table::Incomes));
      if (inc)
        for (Status st = inc->go_top(); st.ok() && !inc->eof(); st = inc->skip())
          if (inc->get("I1_8").ok() && trim(inc->get("I1_8")->text()) == who) {
            his.push_back(inc->recno());
            const std::string kind = trim(inc->get("I1_1")->text());
            company = company || kind == "J" || kind == "A" || kind == "D";
          }
      std::uint32_t monthly = 0;
      Area* months = wa.area(table::work_copy(table::MonthlyIncomes));
      if (months && months->reccount() > 1)
        for (Status st = months->go_top(); st.ok() && !months->eof(); st = months->skip())
          if (months->get("CPFDEPEN").ok() && trim(months->get("CPFDEPEN")->text()) == who) monthly = months->recno();
      // Asked whenever he has income; any answer but Sim deletes nothing and ends the list.
      if ((!his.empty() || monthly) &&
          !ui.ask({S("Esse dependente tem rendimentos recebido de "_cp) + (company ? "PJ e PF  " : S("P.Física "_cp)),
                   S("que também serão retirados. Exclui mesmo assim? "_cp)})) {
        (void)e.a_.go_to(recno);
        (void)e.a_.unlock();
        return true;
      }
      if (monthly && months->go_to(monthly).ok() && rec_lock_in(s, months, 2)) {
        (void)months->delete_record();
        (void)months->unlock();
      }
      for (std::uint32_t r : his)
        if (inc->go_to(r).ok() && rec_lock_in(s, inc, 2)) {
          (void)inc->delete_record();
          (void)inc->unlock();
        }
    }
    if (Area* pay = wa.area(table::work_copy(table::Payments)); pay && number > 0) {
      // Only payments that carry a person (codes up to 38).
      for (Status st = pay->go_top(); st.ok() && !pay->eof(); st = pay->skip()) {
        auto code = pay->get("I6_3");
        auto n = pay->get("I6_6");
        if (!code.ok() || !n.ok() || code->number() > Decimal(38)) continue;
        const int p = static_cast<int>(n->number().to_int64());
        if (p < number || !rec_lock_in(s, pay, 2)) continue;
        if (p == number) (void)pay->delete_record();
        else (void)pay->replace("I6_6", Value(p - 1));
        (void)pay->unlock();
      }
    }
    (void)e.a_.go_to(recno);
  }
  // An asset's shares go with it, an heir's with him.
  if (Area* shares = s.part<WorkAreas>().area(table::work_copy(table::HeirShares))) {
    const bool asset = e.a_.field_index("I7_6").has_value();
    const bool heir = e.d_.persons && e.a_.get("CODIDEPEN").ok() && e.a_.get("CODIDEPEN")->number() > Decimal(99);
    const Value ref = asset ? *e.a_.get("I7_6") : Value();
    const std::string name = heir ? rtrim(e.a_.get("NOMEDEPEN")->text()) : "";
    const std::string id = heir ? rtrim(e.a_.get("CPFHERDE")->text()) : "";
    if ((asset && !ref.number().is_zero()) || heir) {
      for (Status st = shares->go_top(); st.ok() && !shares->eof(); st = shares->skip()) {
        const bool mine = asset ? shares->get("REFEREN")->number() == ref.number()
                                : rtrim(shares->get("NOMEDEPEN")->text()) == name && rtrim(shares->get("CPFHERDE")->text()) == id;
        if (mine && rec_lock_in(s, shares, 2)) {
          (void)shares->delete_record();
          (void)shares->unlock();
        }
      }
      (void)e.a_.go_to(recno);
    }
  }
  if (Status st = e.a_.delete_record(); !st.ok()) (void)report_status(s, st);
  (void)e.a_.unlock();
  if (e.d_.persons) {
    // Dependents and recipients numbered again from 1, in table order.
    int next = 0;
    for (Status st = e.a_.go_top(); st.ok() && !e.a_.eof(); st = e.a_.skip()) {
      auto c = e.a_.get("CODIDEPEN");
      if (!c.ok() || c->number() > Decimal(99) || !rec_lock_in(s, &e.a_, 2)) continue;
      (void)e.a_.replace("NRODEPEN", Value(++next));
      (void)e.a_.unlock();
    }
  }
  e.load();
  recompute(s);
  return false;
}


// Writes `values` into record `recno` under its lock.
bool put(Editor& e, std::uint32_t recno, const std::vector<std::pair<std::string, Value>>& values) {
  if (!e.a_.go_to(recno).ok() || !rec_lock_in(e.s_, &e.a_, 2)) return false;
  Status st = e.a_.replace(values);
  (void)e.a_.unlock();
  if (!st.ok()) (void)report_status(e.s_, st);
  return st.ok();
}

// A record with the contributor's CPF and `values` (no defaults).
std::uint32_t append(Editor& e, std::vector<std::pair<std::string, Value>> values) {
  if (!add_rec_in(e.s_, &e.a_, 2)) return 0;
  values.emplace_back("CPF", Value(var_text(e.s_, "CPF")));
  Status st = e.a_.replace(values);
  (void)e.a_.unlock();
  if (!st.ok()) (void)report_status(e.s_, st);
  return st.ok() ? e.a_.recno() : 0;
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
    (void)append(e, e.d_.line_field.empty()
                        ? std::vector<std::pair<std::string, Value>>{}
                        : std::vector<std::pair<std::string, Value>>{{std::string(e.d_.line_field), Value(line + Decimal(i))}});
  e.load();
  g.set_row(e.row_of(at));
}

// Alt+R: the items (or lines) after the current row numbered on from it.
void renumber(Editor& e, Grid& g) {
  const std::uint32_t at = e.current(g);
  if (!at) return;
  ConsoleCheckUi ui(e.s_);
  const std::string_view field = e.d_.columns[static_cast<std::size_t>(g.col() - 1)].field;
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
  std::vector<std::pair<std::string, Value>> kind;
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
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& f : a.table().header().fields)
      if (auto v = a.get(f.name); v.ok()) values.emplace_back(f.name, *v);
    if (!put(e, live[i], values)) break;
  }
  // The current record emptied but for the contributor and the kind.
  std::vector<std::pair<std::string, Value>> blank;
  for (const auto& f : a.table().header().fields)
    if (f.name != "CPF" && f.name != "I1_1") blank.emplace_back(f.name, blank_of(a, f.name));
  (void)put(e, at, blank);
  (void)a.set_order(order);
  e.load();
  g.set_row(e.row_of(at));
}

// The monthly-values window (list 7) of an amount cell.
class MonthlySource final : public GridSource {
 public:
  explicit MonthlySource(rules::Monthly& m) : m_(m) {}
  int rows() const override { return 13; }
  Value cell(int row, int col) const override {
    static const char* const names[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    if (col == 1) return Value(row == 13 ? std::string("Totais") : (row < 10 ? "0" : "") + std::to_string(row) + "-" + names[row - 1]);
    const Decimal& d = col == 2 ? m_.real[static_cast<std::size_t>(row)] : m_.second[static_cast<std::size_t>(row)];
    return Value(transform(Value(d), "@Ez 9999,999.99"));
  }

 private:
  rules::Monthly& m_;
};

std::string two(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

void monthly_values(Editor& e, Grid& list) {
  Session& s = e.s_;
  const ListColumn& col = e.d_.columns[static_cast<std::size_t>(list.col() - 1)];
  if (!col.monthly) return;
  Area& a = e.a_;
  e.editing_ = e.current(list);
  // An empty row gets its record only when something is stored on closing.
  const bool income = e.d_.kind != 0;
  const bool payments = col.field == "I6_4";
  rules::Monthly m;
  if (s.vars().has("TAB_DOLAR") && s.vars().is_list("TAB_DOLAR"))
    for (int i = 1; i <= 12 && i <= static_cast<int>(s.vars().list("TAB_DOLAR").size()); ++i)
      if (s.vars().at("TAB_DOLAR", i).type() == Type::N) m.rates[static_cast<std::size_t>(i)] = s.vars().at("TAB_DOLAR", i).number();
  Decimal before;
  if (e.editing_ && a.go_to(e.editing_).ok()) {
    before = number_field(a, col.field);
    m.gps = payments && number_field(a, "I6_3") == Decimal(50);
    if (income || payments)
      for (int i = 1; i <= 12; ++i) m.real[static_cast<std::size_t>(i)] = number_field(a, std::string(col.field) + two(i));
  }
  m.from_real();
  Console& con = s.part<Console>();
  const Rect box{5, 10, 21, 42};
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  con.screen().write(box.bottom, box.left + 2, "Alt B=Busca valor", colour);
  MonthlySource source(m);
  Grid g(Rect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1},
         {GridColumn(S(" Mês "_cp), 6), GridColumn(m.gps ? "   GPS  " : "  REAL  ", 11),
          GridColumn(m.gps ? " Patronal" : "  DOLAR  ", 11)},
         source);
  g.set_frozen(1);
  g.set_col(2);
  ConsoleCheckUi ui(s);
  g.run(con, [&](Grid& grid, int k) {
    if (k == key::Esc || k == key::Tab || k == key::ShiftTab) return Grid::Action::Stop;
    const int month = grid.row();
    if (month > 12 || grid.col() < 2) return Grid::Action::Continue;  // the totals and months are not typed
    Decimal& cell = grid.col() == 2 ? m.real[static_cast<std::size_t>(month)] : m.second[static_cast<std::size_t>(month)];
    if (k == key::alt_letter('B')) {
      // The list cell's value into this month.
      cell = grid.col() == 2 || m.gps ? before
                                      : Decimal::div(before, m.rates[static_cast<std::size_t>(month)].sign() > 0
                                                                 ? m.rates[static_cast<std::size_t>(month)]
                                                                 : Decimal(1),
                                                     10)->truncate(2);
      if (grid.col() == 2) m.from_real();
      else if (m.gps) m.total();  // the employer's part recomputes nothing
      else m.from_second();
      return Grid::Action::Continue;
    }
    if (k != key::Enter && !key::is_printable(k)) return Grid::Action::Continue;
    const Rect r = grid.cell_rect();
    const std::optional<Value> typed =
        read_number(s, r.top, r.left, "@E 9999,999.99", NumberShape{10, 2}, Value(cell), key::is_printable(k) ? k : 0);
    if (!typed || typed->type() != Type::N) return Grid::Action::Continue;
    cell = typed->number();
    if (grid.col() == 2) {
      m.from_real();
    } else if (m.gps) {
      ui.notice({"Digite o valor na outra coluna GPS"});
      m.total();
    } else {
      m.from_second();
    }
    (void)grid.move(key::Down);
    return Grid::Action::Continue;
  });
  con.screen().restore(under);
  // Closing: the months into the record, the total into the cell.
  const Decimal total = m.real[13];
  bool typed = false;
  for (int i = 1; i <= 12; ++i) typed = typed || !m.real[static_cast<std::size_t>(i)].is_zero();
  if (!e.editing_ && (typed || total.sign() > 0)) {
    if (!e.add_record()) return;
    e.editing_ = e.added_;
  }
  if (!e.editing_) return;
  std::vector<std::pair<std::string, Value>> values;
  if (income || payments)
    for (int i = 1; i <= 12; ++i)
      if (a.field_index(std::string(col.field) + two(i)))
        values.emplace_back(std::string(col.field) + two(i), Value(m.real[static_cast<std::size_t>(i)]));
  Decimal cell = total;
  if (payments) cell = m.gps ? m.second[13] : m.real[13];
  if (cell.sign() > 0) values.emplace_back(std::string(col.field), Value(cell));
  (void)put(e, e.editing_, values);
  if (payments && cell.sign() > 0) {
    if (cell != before && s.vars().has("JA_CALC")) s.vars().set("JA_CALC", Value(false));
    // The payment-amount check on the new amount; its result is written.
    EditorRow row(e);
    if (!col.check.empty()) {
      const CheckResult r = run_checks(s, ui, col.check, std::string(col.field), Value(cell), Value(before), row);
      if (r.kind == CheckResult::Kind::Keep) (void)put(e, e.editing_, {{std::string(col.field), r.value}});
    }
  }
  recompute(s);
}

// A value that did not come from typing (a paste, the calculator) goes into
// the current cell as a typed one would: the cell's on-entry step and check
// decide, and a refusal writes nothing.
void store_in_cell(Editor& e, Grid& g, Value v) {
  Session& s = e.s_;
  const ListColumn& col = e.d_.columns[static_cast<std::size_t>(g.col() - 1)];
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

// Ctrl+Enter: the row kept in the shared table of remembered rows, unless
// one with the same first value (its key, at the stored width) is there.
void remember_row(Editor& e, std::uint32_t at) {
  Session& s = e.s_;
  const ListDecl& d = e.d_;
  if (!e.a_.go_to(at).ok()) return;
  std::vector<std::pair<std::string, Value>> values;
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
  if (!add_rec_in(s, aux, 2)) return;
  Status st = aux->replace(values);
  (void)aux->unlock();
  if (!st.ok()) (void)report_status(s, st);
}

// Alt+= on a company-income row: every amount of the row in a window, read
// again and again until Esc, stored when it closes.
void detail_window(Editor& e, Grid& g) {
  Session& s = e.s_;
  const std::uint32_t at = e.current(g);
  ConsoleCheckUi ui(s);
  if (!at || !e.a_.go_to(at).ok() || trim(e.a_.get("I1_2")->text()).empty()) {
    ui.notice({"Preencha o nome da fonte pagadora antes de usar esse recurso!"});
    return;
  }
  const bool dependent = e.d_.kind == 'D';
  const struct {
    int row;
    const char* label;
    const char* field;
    const char* check;
  } rows[] = {{0, dependent ? "CPF dependente" : "", dependent ? "I1_8" : "", dependent ? "VERCPFDEPE" : ""},
              {1, "Rendimentos", "I1_4", ""},       {2, "Previdência", "I1_6", ""},
              {3, "IR na Fonte", "I1_5", ""},       {4, "CNPJ fonte", "I1_3", "CPFCGC"},
              {5, "13ro Sálario", "I1_7", ""},      {6, "Lucro Distr.", "I1_15", ""},
              {7, "Exig. Supensa", "I1_19", ""},    {8, "Depo. Judicial", "I1_20", ""},
              {9, "Sócio ME/EPP", "I1_16", ""},     {10, "75% Moeda Ext.", "I1_13", ""},
              {11, "Bonificação", "I1_14", ""},     {12, "Doacao/Herança", "I1_23", ""},
              {13, "Bolsa Medico", "I1_24", ""},    {14, "Fifa", "I1_25", ""},
              {15, "Divorcio", "I1_26", ""},        {16, "Ação < 20 mil", "I1_27", ""},
              {17, "Ouro < 20 mil", "I1_28", ""},   {18, "Apos. Moléstia", "I1_18", ""},
              {19, "Isento 65 anos", "I1_17", dependent ? "LIMIT3(2)" : "LIMIT3(1)"},
              {20, dependent ? "Outros Isentos" : "", dependent ? "I1_9" : "", ""}};
  const Rect box{3, 24, 3 + (dependent ? 22 : 21), 24 + 31};
  Console& con = s.part<Console>();
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  std::map<std::string, Value> copies, good;  // as typed, and as last accepted (stored on close)
  std::vector<GetField> fields;
  e.editing_ = at;
  EditorRow row(e);
  for (const auto& r : rows) {
    if (!*r.field) continue;
    con.screen().write(box.top + 1 + r.row, box.left + 1, cp850::from_utf8(r.label), colour);
    copies[r.field] = good[r.field] = *e.a_.get(r.field);
    GetField f;
    f.name = r.field;
    f.row = box.top + 1 + r.row;
    f.col = box.left + (std::string_view(r.field) == "I1_3" ? 13 : 17);
    const bool number = copies[r.field].type() == Type::N;
    f.picture = number ? "@Ez 999,999,999.99" : std::string_view(r.field) == "I1_8" ? "@R 999.999.999-99" : "@s18";
    f.shape = shape_of(e.a_, r.field);
    const std::string name = r.field;
    f.get = [&copies, name] { return copies[name]; };
    f.set = [&copies, name](const Value& v) { copies[name] = v; };
    const std::string binding = r.check;
    f.valid = [&, name, binding](const Value& v) {
      Value kept = v;
      if (!binding.empty()) {
        // The exemption's limit works from the income as typed here, and
        // may add its excess to it (shown in row 1).
        if (name == "I1_17") (void)put(e, at, {{"I1_4", good["I1_4"]}});
        (void)e.a_.go_to(at);
        const CheckResult c = run_checks(s, ui, binding, name, v, good[name], row);
        if (name == "I1_17" && e.a_.go_to(at).ok()) copies["I1_4"] = good["I1_4"] = *e.a_.get("I1_4");
        if (!c.accepted()) {
          copies[name] = good[name];
          return ValidResult::refuse();
        }
        if (c.kind == CheckResult::Kind::Keep) kept = c.value;
      }
      good[name] = copies[name] = kept;
      return kept == v ? ValidResult::accept() : ValidResult::replace(kept);
    };
    fields.push_back(std::move(f));
  }
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour;
  for (;;) {
    draw_fields(con, fields, colour);
    if (read_fields(con, fields, opts).last_key == key::Esc) break;
  }
  con.screen().restore(under);
  std::vector<std::pair<std::string, Value>> values(good.begin(), good.end());
  (void)put(e, at, values);
  recompute(s);
}

// Alt+= on the first column of list 20: the accumulated-income row in a
// window, each value written as it is accepted and its tax recomputed.
void accumulated_window(Editor& e, Grid& g) {
  Session& s = e.s_;
  const std::uint32_t at = e.current(g);
  ConsoleCheckUi ui(s);
  if (!at || !e.a_.go_to(at).ok() || trim(e.a_.get("I1_2")->text()).empty()) {
    ui.notice({"Preencha o nome da fonte pagadora antes de usar esse recurso!"});
    return;
  }
  const bool dependent = e.d_.item == 14;
  const Rect box{3, 24, 3 + 12, 24 + 33};
  Console& con = s.part<Console>();
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  const char* labels[] = {dependent ? "CPF dependente" : "", "Rendimentos", "Previdência", "IR na Fonte", "CNPJ fonte",
                          "Pensão Judicial", "CPF Alimentando", "Data recebiment", "Ajuste Anual   Exclusiv Fonte  ",
                          "Quant. de meses", "Imposto Devido "};
  for (int r = 0; r < 11; ++r) con.screen().write(box.top + 1 + r, box.left + 1, cp850::from_utf8(labels[r]), colour);
  e.editing_ = at;
  EditorRow row(e);
  auto value_of = [&](const char* f) {
    (void)e.a_.go_to(at);
    auto v = e.a_.get(f);
    return v.ok() ? std::move(v).value() : Value();
  };
  auto raa = [&](bool strict) {
    (void)e.a_.go_to(at);
    FieldContext c(s, ui, "I1_20", value_of("I1_20"), Value(), &row);
    return checks(s).run(strict ? "CALC_RAA(1,1)" : "CALC_RAA(1,0)", c).accepted();
  };
  std::vector<GetField> fields;
  auto field = [&](int r, int col, const char* name, const char* picture, const char* check, bool tax_after,
                   bool strict) {
    GetField f;
    f.name = name;
    f.row = box.top + 1 + r;
    f.col = box.left + col;
    f.picture = picture;
    f.shape = shape_of(e.a_, name);
    f.get = [&, name] { return value_of(name); };
    f.set = [](const Value&) {};  // written only once accepted
    const std::string binding = check;
    f.valid = [&, name, binding, tax_after, strict](const Value& v) {
      if (!binding.empty()) {
        const CheckResult c = run_checks(s, ui, binding, name, v, value_of(name), row);
        if (!c.accepted()) return ValidResult::refuse();
      }
      if (std::string_view(name) == "DT_LC" && v.type() == Type::D && !v.date().is_empty() && v.date().year() != 2012)
        return ValidResult::refuse();
      const Value before_write = value_of(name);
      (void)put(e, at, {{name, v}});
      if (tax_after && !raa(strict)) {
        (void)put(e, at, {{name, before_write}});
        return ValidResult::refuse();
      }
      return ValidResult::accept();
    };
    fields.push_back(std::move(f));
  };
  if (dependent) field(0, 17, "I1_8", "@R 999.999.999-99", "VERCPFDEPE", false, false);
  field(1, 17, "I1_4", "@Ez 999,999,999.99", "", true, false);
  field(2, 17, "I1_6", "@Ez 999,999,999.99", "", true, false);
  field(3, 17, "I1_5", "@Ez 999,999,999.99", "", false, false);
  field(4, 13, "I1_3", "@s18", "CPFCGC", false, false);
  field(5, 17, "I1_12", "@Ez 999,999,999.99", "", true, false);
  field(6, 17, "I1_22", "@R 999.999.999-99", "", false, false);
  fields.back().when = [&] { return value_of("I1_12").type() == Type::N && value_of("I1_12").number().sign() > 0; };
  field(7, 17, "DT_LC", "@D", "", false, false);
  field(8, 13, "TIPOCR", "@!", "RAA_OPCAO", true, false);
  field(9, 17, "I1_21", "@z 999.9", "", true, true);
  fields.back().when = [&] { return value_of("TIPOCR").is_text() && trim(value_of("TIPOCR").text()) == "N"; };
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour;
  for (;;) {
    draw_fields(con, fields, colour);
    const std::string option = value_of("TIPOCR").is_text() ? trim(value_of("TIPOCR").text()) : "";
    con.screen().write(box.top + 9, box.left + 30, option == "S" ? "N" : option == "N" ? "S" : " ", colour);
    con.screen().write(box.top + 11, box.left + 17,
                       option == "N" ? transform(value_of("I1_20"), "@Ez 999,999,999.99") : std::string(14, ' '), colour);
    if (read_fields(con, fields, opts).last_key == key::Esc) break;
  }
  con.screen().restore(under);
  recompute(s);
}

// The headers that follow the kind of declaration (final estate over departure).
std::string header_of(Session& s, std::string_view h) {
  const bool estate = var_text(s, "DECFINAL") == "S", departure = var_text(s, "DECSAIDA") == "S";
  if (h == "CANOAN") return estate ? " Data Partilha" : "Em 31/12/2011";
  if (h == "CANOBA") return estate ? " Val. Transf. " : departure ? S("Dt.Não Resid."_cp) : "Em 31/12/2012";
  if (h == "CDIVBA") return estate ? " Data Partilha" : departure ? S("Dt.Não Resid."_cp) : "Em 31/12/2012";
  return std::string(h);
}

}  // namespace

int edita(Session& s, const ListDecl& d) { return edita(s, d, {}); }

int edita(Session& s, const ListDecl& given, const std::function<void(Area&)>& take) {
  // Columns shown only in a departure declaration go otherwise (the wrap column with them).
  ListDecl d = given;
  if (var_text(s, "DECSAIDA") != "S") {
    std::vector<ListColumn> shown;
    for (const ListColumn& c : d.columns)
      if (!c.departure_only) shown.push_back(c);
    if (shown.size() != d.columns.size() && d.wrap >= static_cast<int>(d.columns.size()))
      d.wrap = static_cast<int>(shown.size());
    d.columns = std::move(shown);
  }
  Area* a = s.part<WorkAreas>().area(d.table);
  // A shared table (the remembered rows, the contributors) is opened by its number.
  const bool work_copy = d.table >= table::work_copy(1) && d.table <= table::work_copy(table::LastDeclaration);
  if (!a && !work_copy && abertura(s, d.table).ok())
    a = s.part<WorkAreas>().area(d.table);
  if (!a) {
    mens(s, 15, not_available_text());
    return key::Esc;
  }
  if (s.vars().has("M_CPFDEPEN")) s.vars().set("M_CPFDEPEN", Value(""));
  if (d.savings) {
    // The rows the summary names, then its totals: a refused clearing shows nothing.
    ConsoleCheckUi ui(s);
    prepare_savings(s, ui);
    if (!fcalpoupa(s, ui, 0)) return 0;  // refused: nothing shown
  }
  const std::size_t kept_order = a->order();
  if (d.record_order) (void)a->set_order(0);
  Editor e(s, d, *a);
  e.load();
  Console& con = s.part<Console>();
  const Rect box{d.top, d.left, d.bottom, d.right};
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  if (d.help && !(s.vars().has("SO_MOS") && var_int(s, "SO_MOS") == 0)) write_help_line(s, d.help);
  // A list of its own window has a frame; the others lie inside the frame
  // of the screen that shows them.
  if (d.own_frame) {
    con.screen().fill(box, ' ', colour);
    con.screen().frame(box, colour);
  } else {
    con.screen().fill(Rect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1}, ' ', colour);
  }
  std::vector<GridColumn> cols;
  for (const ListColumn& c : d.columns) cols.emplace_back(header_of(s, c.header), c.width);
  Grid g(Rect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1}, cols, e);
  g.set_frozen(d.frozen);
  g.set_frozen_locked(d.frozen > 0);
  g.set_append_row(!d.no_empty_row);
  if (d.frozen && static_cast<int>(d.columns.size()) > d.frozen) g.set_col(d.frozen + 1);
  if (e.rows() == 0) g.set_row(1);  // an empty table starts on the empty row
  int left_with = key::Esc;
  std::optional<Value> clipboard;
  // Screen keys act only in the declaration's lists while a declaration is open for entry.
  const bool in_declaration_session = s.vars().has("I13_01") && var_int(s, "OPCAO_1") == 11;
  const bool in_declaration = d.screen_keys && in_declaration_session;
  auto act = [&](int k) -> bool {  // true: the list ends
    switch (k) {
      case key::Esc:
      case key::Tab:
      case key::ShiftTab:
        left_with = k;
        return true;
      case key::Del:
        if (d.no_delete) return false;
        if (delete_row(e, g)) {
          left_with = key::Esc;
          return true;
        }
        g.set_row(std::min(g.row(), std::max(1, e.rows())));
        if (d.savings) {
          ConsoleCheckUi ui(s);
          (void)fcalpoupa(s, ui, 1);
        }
        return false;
      case key::Ins:
        if (!d.line_field.empty()) insert_after(e, g);
        else if (d.insert_before) insert_before(e, g);
        return false;
      default:
        break;
    }
    if (k == key::alt_letter('U')) {
      monthly_values(e, g);
      follow_added(e, g);
      return false;
    }
    const ListColumn& col = d.columns[static_cast<std::size_t>(g.col() - 1)];
    if (k == key::CtrlEnter && d.notes && in_declaration_session) {
      // A finding: to the screen it concerns.
      const std::uint32_t at = e.current(g);
      if (!at || !a->go_to(at).ok()) return false;
      const int page = static_cast<int>(number_field(*a, "PAGINA").to_int64());
      if (page == 0) return false;
      if (page == 1) {
        const int code = static_cast<int>(number_field(*a, "CODERR").to_int64());
        auto o = a->get("OBSERV");
        const std::string note = o.ok() && o->is_text() ? o->text() : "";
        int item = 0;
        if (code == 26 || (code >= 81 && code <= 88))
          item = note.find("Titular") != std::string::npos   ? 11
                 : note.find("Depende") != std::string::npos ? 12
                 : note.find("Acumula") != std::string::npos ? 13
                                                             : 11;
        else if (code >= 42 && code <= 45) item = 12;
        else if (code == 75) item = 13;
        else if (code > 80) item = 11;
        if (item && s.vars().has("OPCIR_1")) s.vars().set("OPCIR_1", Value(item));
      }
      s.vars().set("TECLAMUDA", Value(true));
      s.vars().set("NT", Value(page));
      left_with = key::Enter;
      return true;
    }
    if (k == key::alt_f(6) && d.opens_savings) {
      // Savings and other income; their totals asked before clearing.
      if (const ListDecl* list13 = list_decl(13))
        if (edita(s, *list13) != 0) {
          ConsoleCheckUi ui(s);
          (void)fcalpoupa(s, ui, 0);
        }
      e.load();
      return false;
    }
    if (k == key::CtrlEnter) {
      const std::uint32_t at = e.current(g);
      if (d.takes && take) {  // the chosen row goes into the list that opened this one
        if (at && a->go_to(at).ok()) {
          take(*a);
          left_with = k;
          return true;
        }
        return false;
      }
      if (d.remember_table && at) remember_row(e, at);
      return false;
    }
    if (d.aux_list && k == d.aux_key) {
      // The remembered rows; the one taken becomes a new row here.
      const std::uint32_t at = e.current(g);
      const ListDecl* aux = list_decl(d.aux_list);
      if (!aux) return false;
      std::uint32_t added = 0;
      (void)edita(s, *aux, [&](Area& from) {
        std::vector<std::pair<std::string, Value>> values;
        for (const auto& [theirs, ours] : d.remember)
          if (auto v = from.get(theirs); v.ok()) values.emplace_back(std::string(ours), *v);
        if (!d.line_field.empty()) {
          Decimal line;
          if (at && a->go_to(at).ok()) line = number_field(*a, d.line_field);
          values.emplace_back(std::string(d.line_field), Value(line + Decimal(1)));
        }
        if (!e.add_record()) return;
        added = e.added_;
        (void)put(e, added, values);
      });
      e.load();
      if (added) g.set_row(e.row_of(added));
      e.added_ = 0;
      recompute(s);
      return false;
    }
    if (k == key::AltEquals && d.kind && d.kind != 'A') {  // keypad + with Alt reads as Alt+=
      detail_window(e, g);
      return false;
    }
    if (k == key::AltEquals && d.kind == 'A' && g.col() == 1) {
      accumulated_window(e, g);
      return false;
    }
    if (k == key::alt_letter('O') &&
        std::find(d.sort_fields.begin(), d.sort_fields.end(), col.field) != d.sort_fields.end()) {
      // The rows in the order of this column, until the work copy is reopened.
      if (auto i = a->field_index(col.field)) {
        const auto& f = a->table().header().fields[*i];
        const std::size_t from = 1 + f.offset, width = static_cast<std::size_t>(f.width);
        if (a->add_temp_order("ALT_O " + std::string(col.field), [from, width](std::string_view rec) {
              return std::string(rec.substr(std::min(from, rec.size()), width));
            }).ok())
          (void)a->set_order(a->order_count());
      }
      e.load();
      g.set_row(1);
      return false;
    }
    if (k == key::alt_letter('J') && !d.description.empty() && col.field == d.description && clipboard &&
        clipboard->is_text()) {
      const std::uint32_t at = e.current(g);
      ConsoleCheckUi ui(s);
      if (at && ui.ask({S("Essa opção acrescenta os dado copiados com ALT M"_cp), S(" para o fim dessa descrição.Confirma?"_cp)}) &&
          a->go_to(at).ok()) {
        const std::string joined = rtrim(a->get(col.field)->text()) + rtrim(clipboard->text());
        (void)put(e, at, {{std::string(col.field), Value(joined)}});
      }
      return false;
    }
    if (k == key::alt_letter('M')) {  // the cell's value into the clipboard
      const std::uint32_t at = e.current(g);
      if (at && a->go_to(at).ok())
        if (auto v = a->get(col.field); v.ok()) clipboard = *v;
      return false;
    }
    if (k == key::alt_letter('C')) {  // the clipboard into the cell, when of the field's type
      const Value blank = blank_of(*a, col.field);
      if (clipboard && (clipboard->type() == blank.type() || (clipboard->is_text() && blank.is_text())))
        store_in_cell(e, g, *clipboard);
      follow_added(e, g);
      return false;
    }
    if ((k == key::alt_letter('Z') || k == key::alt_letter('X')) && in_declaration) {  // assets or debts, whole screen
      s.vars().set("TECLAMUDA", Value(true));
      s.vars().set("NT", Value(k == key::alt_letter('Z') ? 22 : 23));
      if (s.vars().has("OPCIR_1")) s.vars().set("OPCIR_1", Value(k == key::alt_letter('Z') ? 54 : 55));
      left_with = k;
      return true;
    }
    // The session's own keys (save, the clock, the index, the calculator);
    // the function keys are the list's own (screen keys, or nothing).
    bool function_key = k == key::F11 || k == key::F12;
    for (int n = 1; n <= 10; ++n) function_key = function_key || k == key::f(n) || k == key::alt_f(n);
    if (const HotKeys::Handler* h = function_key ? nullptr : s.part<HotKeys>().find(k)) {
      const std::uint32_t at = e.current(g);
      std::optional<Value> value;
      if (at && a->go_to(at).ok())
        if (auto v = a->get(col.field); v.ok()) value = *v;
      HotKeyContext c{con, k, std::string(col.field), value, std::nullopt, false};
      (*h)(c);
      if (c.put) {
        // The calculator: a number as it is; into a text, after its text.
        Value put = *c.put;
        const Value blank = blank_of(*a, col.field);
        if (blank.is_text() && put.type() == Type::N) {
          std::string t = trim(value && value->is_text() ? value->text() : std::string()) + " " +
                          trim(transform(put, "@EZ 9,999,999,999.99"));
          t.resize(blank.text().size(), ' ');
          put = Value(t);
        }
        if (put.type() == blank.type() || (put.is_text() && blank.is_text())) store_in_cell(e, g, put);
        follow_added(e, g);
      }
      if (c.end_read) {
        left_with = k;
        return true;
      }
      return false;
    }
    if (k == key::alt_letter('L') && d.insert_several) {
      insert_several(e, g);
      return false;
    }
    if (k == key::alt_letter('R') && !d.line_field.empty()) {
      renumber(e, g);
      return false;
    }
    if (d.order_keys && (k == key::f(1) || k == key::f(2) || (k == key::f(3) && d.order_keys >= 3))) {
      // The table's orders: F1 the second, F2 the first, F3 the third.
      const std::uint32_t at = e.current(g);
      if (a->set_order(k == key::f(1) ? 2 : k == key::f(2) ? 1 : 3).ok()) {
        e.load();
        g.set_row(at ? std::min(e.row_of(at), std::max(1, e.rows())) : 1);
      }
      return false;
    }
    if (!d.mark_field.empty() && (k == key::AltEquals || k == key::AltMinus)) {
      mark_all(e, k == key::AltEquals);
      e.load();
      return false;
    }
    if (d.agenda_keys && (k == key::f(1) || k == key::f(2))) {
      const ListHooks& hooks = s.part<ListHooks>();
      const auto& hook = k == key::f(1) ? hooks.calendar : hooks.birthdays;
      if (hook) hook(s);
      else mens(s, 15, not_available_text());
      e.load();
      return false;
    }
    // A function key asks for a screen: only in the declaration's lists,
    // and only while a declaration is open for entry.
    for (int n = 1; n <= 11 && in_declaration; ++n)
      if (k == (n <= 10 ? key::f(n) : key::F11)) {
        s.vars().set("TECLAMUDA", Value(true));
        s.vars().set("NT", Value(n));
        left_with = k;
        return true;
      }
    return false;
  };
  // While no key is pressed (lists up to 20): the minutes since the last key;
  // past TEMP_DES the time spent stops counting, until the next key.
  const auto now = [&s] {
    return std::int64_t{s.clock().today().day_number()} * 86400 + s.clock().now().seconds;
  };
  std::int64_t last_key = now();
  std::function<void()> on_key_seen;
  std::int64_t minutes_seen = 0;
  bool paused = false;
  Grid::Idle idle;
  idle.key_seen = [&] { on_key_seen(); };
  if (d.counts_time)
    idle.tick = [&] {
      const std::int64_t minutes = (now() - last_key) / 60;
      const bool counting = s.vars().has("SEMHORA") && !s.vars().get("SEMHORA").logical() &&
                            var_int(s, "OPCAO_1") == 11 && s.vars().has("INI_DECLA");
      if (const ListHooks& hooks = s.part<ListHooks>(); hooks.alarms) hooks.alarms(s);
      if (!counting || paused || minutes <= minutes_seen) return;
      minutes_seen = minutes;
      time_spent(s);  // banked up to now
      if (minutes > var_int(s, "TEMP_DES")) paused = true;
    };
  on_key_seen = [&] {
    if (paused && s.vars().has("INI_DECLA")) s.vars().set("INI_DECLA", Value(now()));  // counting again from now
    paused = false;
    minutes_seen = 0;
    last_key = now();
  };
  // The savings' totals under their columns, on the window's bottom edge.
  auto draw_totals = [&] {
    if (!d.savings) return;
    const std::array<Decimal, 6> t = savings_totals(s);
    std::string line = "Totais";
    for (const Decimal& x : t) line += " " + transform(Value(x), "@Ez 99,999,999.99");
    con.screen().write(box.bottom, box.left + 1, line.substr(0, static_cast<std::size_t>(box.right - box.left - 1)), colour);
  };
  draw_totals();
  draw_value_totals(e, con, box);
  if (var_int(s, "SO_MOS") == 0 && s.vars().has("SO_MOS")) {
    // Only drawn (under a screen's fields): it stays on the screen.
    g.set_show_current(false);
    g.draw(con.screen());
    if (d.record_order) (void)a->set_order(kept_order);
    return 0;
  }
  g.run(con, [&](Grid& grid, int k) {
    int next = k;
    while (next != 0) {
      const int kk = next;
      next = 0;
      if (kk == key::Enter || key::is_printable(kk)) {
        e.passed_over_ = false;
        const int ended = edit_cell(e, grid, key::is_printable(kk) ? kk : 0);
        follow_added(e, grid);
        // EXITKEY: Enter goes on to the next column, or from the wrap
        // column to the first column of the next row.
        if (ended == key::Enter || key::is_printable(ended)) {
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
          // A cell passed over by its on-entry step: a character that was
          // to start its edit starts the next cell's instead.
          const bool passed = e.passed_over_;
          if (grid.move(key::Right) && passed && key::is_printable(kk)) next = kk;
        }
        continue;
      }
      if (act(kk)) return Grid::Action::Stop;
    }
    draw_totals();
    draw_value_totals(e, con, box);
    return Grid::Action::Continue;
  }, idle);
  con.screen().restore(under);
  // The order a list chose for itself goes back (Alt+O's stays until the copy is reopened).
  if (d.record_order || d.order_keys) (void)a->set_order(kept_order);
  if (s.vars().has("ULTTECLA")) s.vars().set("ULTTECLA", Value(left_with));
  // Leaving an income list totals the income again.
  if (d.kind)
    recompute(s);
  return left_with;
}

}  // namespace kx

namespace kx {

void register_list_actions(Session& s) {
  s.part<MenuActions>().add(kMainMenu, 15, [](Session& x) {
    if (const ListDecl* d = list_decl(40)) (void)edita(x, *d);
    return MenuOutcome::Done;
  });
}

}  // namespace kx
