/*
 * Provides the console and recording implementations of the check UI and the per-session choice
 * between them. A pick list gathers record numbers with pick_rows and shows them through
 * PickSource, a grid source that reads each cell only when asked and caches its text. Both pick
 * implementations change the area's filter and order, then put back the ones they found before
 * returning. UsingCheckUi installs a UI on the session for a scope and restores the previous one
 * when destroyed.
 */
#include "entry/check_ui.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_grid.h"
#include "shell/program.h"

namespace kx {

namespace {

// The rows of the request's area in one of its orders, each read when shown.
class PickSource final : public GridSource {
 public:
  explicit PickSource(PickRequest& r) : r_(r) {}
  // Changing the order drops every cached cell, since row numbers then name other records.
  void load(std::size_t order) {
    cells_.clear();
    recnos_ = pick_rows(r_, order);
  }
  int rows() const override { return static_cast<int>(recnos_.size()); }
  Value cell(int row, int col) const override {
    auto key = std::pair{row, col};
    // A cached cell is served without moving the area; otherwise the area is moved to the row's
    // record and left there.
    if (auto it = cells_.find(key); it != cells_.end()) return Value(it->second);
    Area& a = *r_.area;
    std::string text;
    // Rows are 1-based. A record that cannot be reached shows as blank text, and that blank is
    // cached too.
    if (a.go_to(recnos_[static_cast<std::size_t>(row - 1)]).ok())
      text = r_.columns[static_cast<std::size_t>(col - 1)].text(a);
    cells_[key] = text;
    return Value(text);
  }
  std::uint32_t recno(int row) const { return recnos_[static_cast<std::size_t>(row - 1)]; }
  int row_of(std::uint32_t recno) const {
    auto it = std::find(recnos_.begin(), recnos_.end(), recno);
    return it == recnos_.end() ? 1 : static_cast<int>(it - recnos_.begin()) + 1;
  }

 private:
  PickRequest& r_;
  std::vector<std::uint32_t> recnos_;
  mutable std::map<std::pair<int, int>, std::string> cells_;
};

}  // namespace

std::vector<std::uint32_t> pick_rows(PickRequest& r, std::size_t order) {
  std::vector<std::uint32_t> out;
  Area& a = *r.area;
  // The filter is set on the area and left there; the callers restore the filter and order they
  // kept.
  a.set_filter(r.filter);
  if (!a.set_order(order).ok()) return out;
  // The loop stops at the first key that does not start with the prefix, so only one contiguous
  // run of the index is read.
  Status st = r.prefix.empty() ? a.go_top() : a.seek(Value(r.prefix), true);
  for (; st.ok() && !a.eof(); st = a.skip()) {
    if (!r.prefix.empty() && (!a.active_order() || !a.active_order()->key_of(a.record()).starts_with(r.prefix)))
      break;  // past the range
    out.push_back(a.recno());
  }
  return out;
}

void ConsoleCheckUi::notice(const std::vector<std::string>& lines) { (void)avisosn(s_, lines, AskKind::Ok); }

bool ConsoleCheckUi::ask(const std::vector<std::string>& lines) { return avisosn(s_, lines, AskKind::YesNo).text() == "S"; }

void ConsoleCheckUi::draw(int row, int col, const std::string& text, bool attention) {
  s_.part<Console>().screen().write(row, col, text, colour_var(s_, attention ? "CORATEN" : "COR_SAY"));
}

void ConsoleCheckUi::not_available() { (void)avisosn(s_, not_available_text(), AskKind::Ok); }

bool ConsoleCheckUi::pick(PickRequest& r) {
  if (!r.area || r.orders.empty()) return false;
  Area& a = *r.area;
  const Area::Filter kept_filter = a.filter();
  const std::size_t kept_order = a.order();
  PickSource source(r);
  std::size_t order = r.orders[0];
  source.load(order);
  if (source.rows() == 0) {
    a.set_filter(kept_filter);
    (void)a.set_order(kept_order);
    return false;
  }
  // Slot 8: rows 8-21 from column 6, as wide as the columns, kept within column 79.
  int width = 1;
  std::vector<GridColumn> cols;
  for (const PickColumn& c : r.columns) {
    cols.emplace_back(c.header, c.width);
    width += c.width + 1;
  }
  // Example: three columns of width 10 give width 34, and 6+34+1 = 41 fits, so the box spans
  // columns 6 to 41. A wider list shifts left to keep its right edge at 79.
  int left = 6;
  if (left + width + 1 > 79) left = std::max(0, 79 - width - 1);
  const Rect box{8, left, 21, std::min(79, left + width + 1)};
  Console& con = s_.part<Console>();
  // The screen under the box is saved before drawing and restored after the grid ends, whichever
  // key ended it.
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s_, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  Grid grid(Rect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1}, cols, source);
  bool chosen = false;
  grid.run(con, [&](Grid& g, int k) {
    if (k == key::Enter) {
      chosen = true;
      return Grid::Action::Stop;
    }
    if (k == key::Esc) return Grid::Action::Stop;
    // F1 maps to orders[1], F2 to orders[0] and F3 to orders[2]. A key whose order is not given is
    // ignored, and the record under the cursor stays under it across the switch.
    const int fkey = k == key::F1 ? 1 : k == key::F2 ? 0 : k == key::F3 ? 2 : -1;
    if (fkey >= 0 && static_cast<std::size_t>(fkey) < r.orders.size()) {
      const std::uint32_t at = source.recno(g.row());
      order = r.orders[static_cast<std::size_t>(fkey)];
      source.load(order);
      g.set_row(source.row_of(at));
      return Grid::Action::Continue;
    }
    if (key::is_printable(k)) {
      const unsigned char ch = static_cast<unsigned char>(k);
      // A digit seeks in code_order and a letter in text_order; any other character, or an order
      // of 0, leaves the list as it is.
      const std::size_t o = std::isdigit(ch) ? r.code_order : std::isalpha(ch) ? r.text_order : 0;
      if (o == 0) return Grid::Action::Continue;
      if (o != order) {
        order = o;
        source.load(order);
      }
      // The nearest row through the order's index.
      if (a.set_order(order).ok() &&
          a.seek(Value(r.prefix + cp850::upper(std::string(1, static_cast<char>(ch)))), true).ok()) {
        if (a.eof()) (void)a.go_bottom();
        g.set_row(source.row_of(a.recno()));
      }
    }
    return Grid::Action::Continue;
  });
  // The record number is taken from the cursor before the order and filter are restored. The area
  // is then moved to it, so the caller finds the area standing on the choice.
  const std::uint32_t at = chosen ? source.recno(grid.row()) : 0;
  con.screen().restore(under);
  a.set_filter(kept_filter);
  (void)a.set_order(kept_order);
  if (!chosen) return false;
  return a.go_to(at).ok();
}

namespace {
// Per-session state reached through Session::part: the console UI always exists, and `current`
// overrides it while a UsingCheckUi is alive.
struct CurrentCheckUi {
  explicit CurrentCheckUi(Session& s) : console(s) {}
  ConsoleCheckUi console;
  CheckUi* current = nullptr;
};
}  // namespace

CheckUi& check_ui(Session& s) {
  CurrentCheckUi& c = s.part<CurrentCheckUi>();
  return c.current ? *c.current : c.console;
}

// The previous override is kept, so nested scopes unwind in order.
UsingCheckUi::UsingCheckUi(Session& s, CheckUi& ui) : s_(s), before_(s.part<CurrentCheckUi>().current) {
  s.part<CurrentCheckUi>().current = &ui;
}
UsingCheckUi::~UsingCheckUi() { s_.part<CurrentCheckUi>().current = before_; }

bool RecordingCheckUi::ask(const std::vector<std::string>& lines) {
  const bool yes = !answers.empty() && answers.front();
  if (!answers.empty()) answers.pop_front();
  log.push_back({"ask", lines});
  return yes;
}

bool RecordingCheckUi::pick(PickRequest& r) {
  log.push_back({"pick", {r.what}});
  std::vector<std::string> rows;
  std::optional<std::uint32_t> found;
  std::optional<std::string> want;
  // One choice is consumed per pick even when there is no area, which keeps the script aligned
  // with the calls.
  if (!choices.empty()) {
    want = choices.front();
    choices.pop_front();
  }
  if (r.area && !r.orders.empty()) {
    Area& a = *r.area;
    const Area::Filter kept = a.filter();
    const std::size_t kept_order = a.order();
    for (std::uint32_t recno : pick_rows(r, r.orders[0])) {
      if (!a.go_to(recno).ok()) continue;
      const std::string first = trim(r.columns.empty() ? std::string() : r.columns[0].text(a));
      rows.push_back(first);
      if (want && !found && first == *want) found = recno;
    }
    a.set_filter(kept);
    (void)a.set_order(kept_order);
    // The area moves to the match only after its filter and order are restored.
    if (found) (void)a.go_to(*found);
  }
  shown.push_back(rows);
  return found.has_value();
}

void RecordingCheckUi::draw(int row, int col, const std::string& text, bool attention) {
  log.push_back({attention ? "draw!" : "draw", {std::to_string(row) + "," + std::to_string(col), text}});
}

bool RecordingCheckUi::saw(std::string_view kind, std::string_view line) const {
  for (const Entry& e : log)
    if (e.kind == kind)
      for (const std::string& l : e.lines)
        if (rtrim(l) == rtrim(line)) return true;
  return false;
}

std::size_t RecordingCheckUi::count(std::string_view kind) const {
  return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const Entry& e) { return e.kind == kind; }));
}

}  // namespace kx
