// EDITA: the grid loop of a record list over its table, and the editor's
// state: the rows shown, the empty row that becomes a record at its first
// write, the totals drawn under the list, the time counted while it waits.
// The keys, the cell editor, the row operations and the windows are parts
// of their own (list_editor_parts.h).
#include <algorithm>
#include <array>

#include "domain/tax_year.h"
#include "entry/check_ui.h"
#include "entry/list_editor_parts.h"
#include "entry/savings.h"
#include "entry/screens.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"
#include "shell/declaration.h"
#include "shell/main_menu.h"
#include "shell/menu_registry.h"
#include "shell/program.h"
#include "store/declaration_rows.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace list_editor {
namespace {

std::string display_picture(const ListColumn& c) {
  if (c.picture.starts_with("@S") || c.picture.starts_with("@s")) return "";
  return std::string(c.picture);
}

}  // namespace

Value Editor::cell(int row, int col) const {
  const ListColumn& c = d_.columns[static_cast<std::size_t>(col - 1)];
  if (!a_.go_to(recnos_[static_cast<std::size_t>(row - 1)]).ok()) return Value("");
  auto v = a_.get(c.field);
  std::string text = v.ok() ? transform(*v, display_picture(c)) : std::string();
  text.resize(static_cast<std::size_t>(c.width), ' ');
  return Value(text);
}

void Editor::load() {
  recnos_.clear();
  const std::uint32_t at = a_.recno();
  for (Status st = a_.go_top(); st.ok() && !a_.eof(); st = a_.skip())
    if (belongs()) recnos_.push_back(a_.recno());
  if (at) (void)a_.go_to(at);
}

bool Editor::belongs() const {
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

int Editor::row_of(std::uint32_t recno) const {
  auto it = std::find(recnos_.begin(), recnos_.end(), recno);
  return it == recnos_.end() ? rows() + 1 : static_cast<int>(it - recnos_.begin()) + 1;
}

bool Editor::add_record() {
  // A dependent or recipient is numbered at once, so that a payment can name him.
  const bool numbered = d_.persons && d_.item != 45;
  const int number = numbered ? next_person_number(a_) : 0;
  if (!add_rec_in(s_, &a_, 2).ok()) return false;
  Values v{{"CPF", Value(var_text(s_, "CPF"))}};
  if (numbered) v.emplace_back("NRODEPEN", Value(number));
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
  Values known;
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

bool Editor::write(std::uint32_t recno, std::string_view field, const Value& v) {
  if (!a_.go_to(recno).ok() || !rec_lock_in(s_, &a_, 2).ok()) return false;
  Status st = a_.replace(field, v);
  (void)a_.unlock();
  if (!st.ok()) (void)report_status(s_, st);
  return st.ok();
}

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
void EditorRow::add(const Values& values) {
  if (!e_.editing_) {
    if (!e_.add_record()) return;
    e_.editing_ = e_.added_;
  }
  for (const auto& [f, v] : values)
    if (!e_.write(e_.editing_, f, v)) return;  // told by write; the rest are not tried
}

void recompute(Session& s) {
  calc_part(s, CalcWhat::Summary);
  if (const ListHooks& hooks = s.part<ListHooks>(); hooks.redraw) hooks.redraw(s);
}

void follow_added(Editor& e, Grid& g) {
  if (!e.added_) return;
  e.load();
  g.set_row(e.row_of(e.added_));
  e.added_ = 0;
}

namespace {

// Columns shown only in a departure declaration go otherwise (the wrap column with them).
ListDecl shown(Session& s, const ListDecl& given) {
  ListDecl d = given;
  if (var_text(s, "DECSAIDA") == "S") return d;
  std::vector<ListColumn> kept;
  for (const ListColumn& c : d.columns)
    if (!c.departure_only) kept.push_back(c);
  if (kept.size() != d.columns.size() && d.wrap >= static_cast<int>(d.columns.size()))
    d.wrap = static_cast<int>(kept.size());
  d.columns = std::move(kept);
  return d;
}

// The list's table: open in its area, or (a shared table: the remembered
// rows, the contributors) opened by its number.
Area* area_of(Session& s, const ListDecl& d) {
  Area* a = s.part<WorkAreas>().area(d.table);
  const bool work_copy = d.table >= table::work_copy(1) && d.table <= table::work_copy(table::LastDeclaration);
  if (!a && !work_copy && abertura(s, d.table).ok())
    a = s.part<WorkAreas>().area(d.table);
  return a;
}

// The headers that follow the kind of declaration (final estate over departure).
std::string header_of(Session& s, std::string_view h) {
  const bool estate = var_text(s, "DECFINAL") == "S", departure = var_text(s, "DECSAIDA") == "S";
  const std::string year_end = "Em 31/12/" + std::to_string(calendar_year());
  if (h == "CANOAN") return estate ? " Data Partilha" : "Em 31/12/" + std::to_string(calendar_year() - 1);
  if (h == "CANOBA") return estate ? " Val. Transf. " : departure ? S("Dt.Não Resid."_cp) : year_end;
  if (h == "CDIVBA") return estate ? " Data Partilha" : departure ? S("Dt.Não Resid."_cp) : year_end;
  return std::string(h);
}

// The savings' totals under their columns, on the window's bottom edge.
void draw_savings_totals(Editor& e, Console& con, const Rect& box) {
  if (!e.d_.savings) return;
  const std::array<Decimal, 6> t = savings_totals(e.s_);
  std::string line = "Totais";
  for (const Decimal& x : t) line += " " + transform(Value(x), "@Ez 99,999,999.99");
  con.screen().write(box.bottom, box.left + 1, line.substr(0, static_cast<std::size_t>(box.right - box.left - 1)),
                     colour_var(e.s_, "COR_SAY"));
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

// While no key is pressed (lists up to 20): the minutes since the last key;
// past TEMP_DES the time spent stops counting, until the next key.
class TimeCounter {
 public:
  explicit TimeCounter(Session& s) : s_(s), last_key_(now()) {}
  Grid::Idle idle(bool counts_time) {
    Grid::Idle idle;
    idle.key_seen = [this] { key_seen(); };
    if (counts_time) idle.tick = [this] { tick(); };
    return idle;
  }

 private:
  std::int64_t now() const { return std::int64_t{s_.clock().today().day_number()} * 86400 + s_.clock().now().seconds; }
  void tick() {
    const std::int64_t minutes = (now() - last_key_) / 60;
    const bool counting = s_.vars().has("SEMHORA") && !s_.vars().get("SEMHORA").logical() &&
                          var_int(s_, "OPCAO_1") == 11 && s_.vars().has("INI_DECLA");
    if (const ListHooks& hooks = s_.part<ListHooks>(); hooks.alarms) hooks.alarms(s_);
    if (!counting || paused_ || minutes <= minutes_seen_) return;
    minutes_seen_ = minutes;
    time_spent(s_);  // banked up to now
    if (minutes > var_int(s_, "TEMP_DES")) paused_ = true;
  }
  void key_seen() {
    if (paused_ && s_.vars().has("INI_DECLA")) s_.vars().set("INI_DECLA", Value(now()));  // counting again from now
    paused_ = false;
    minutes_seen_ = 0;
    last_key_ = now();
  }

  Session& s_;
  std::int64_t last_key_;
  std::int64_t minutes_seen_ = 0;
  bool paused_ = false;
};

}  // namespace
}  // namespace list_editor

using namespace list_editor;

int edita(Session& s, const ListDecl& d) { return edita(s, d, {}); }

int edita(Session& s, const ListDecl& given, const std::function<void(Area&)>& take) {
  const ListDecl d = shown(s, given);
  Area* a = area_of(s, d);
  if (!a) {
    mens(s, msg::kFramedQuietBox, not_available_text());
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
  // Screen keys act only in the declaration's lists while a declaration is open for entry.
  ListRun run{e, g, take};
  run.in_declaration_session = s.vars().has("I13_01") && var_int(s, "OPCAO_1") == 11;
  run.in_declaration = d.screen_keys && run.in_declaration_session;
  TimeCounter counter(s);
  draw_savings_totals(e, con, box);
  draw_value_totals(e, con, box);
  if (var_int(s, "SO_MOS") == 0 && s.vars().has("SO_MOS")) {
    // Only drawn (under a screen's fields): it stays on the screen.
    g.set_show_current(false);
    g.draw(con.screen());
    if (d.record_order) (void)a->set_order(kept_order);
    return 0;
  }
  g.run(con, [&](Grid& grid, int k) {
    for (int next = k; next != 0;) {
      const int pressed = next;
      next = 0;
      if (pressed == key::Enter || key::is_printable(pressed)) next = edit_and_move(e, grid, pressed);
      else if (press(run, pressed)) return Grid::Action::Stop;
    }
    draw_savings_totals(e, con, box);
    draw_value_totals(e, con, box);
    return Grid::Action::Continue;
  }, counter.idle(d.counts_time));
  con.screen().restore(under);
  // The order a list chose for itself goes back (Alt+O's stays until the copy is reopened).
  if (d.record_order || d.order_keys) (void)a->set_order(kept_order);
  if (s.vars().has("ULTTECLA")) s.vars().set("ULTTECLA", Value(run.left_with));
  // Leaving an income list totals the income again.
  if (d.kind)
    recompute(s);
  return run.left_with;
}

void register_list_actions(Session& s) {
  s.part<MenuActions>().add(kMainMenu, 15, [](Session& x) {
    if (const ListDecl* d = list_decl(40)) (void)edita(x, *d);
    return MenuOutcome::Done;
  });
}

}  // namespace kx
