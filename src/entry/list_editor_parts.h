// The parts of the record-list editor (EDITA) its files share: the editor
// over a list's table and the row the checks see, one run of a list with
// the state its keys share, the key table's look-up, the cell editor, the
// row operations and the windows.  Internal to src/entry.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/checks.h"
#include "entry/lists.h"
#include "platform/core/picture.h"
#include "platform/core/value.h"
#include "platform/term/keys.h"
#include "platform/ui/ui_grid.h"

namespace kx {

class CheckUi;

namespace list_editor {

using Values = std::vector<std::pair<std::string, Value>>;

class Editor;

// The list's current row as the checks see it: the record under the cursor,
// or the empty row, which becomes a record at its first write.
class EditorRow final : public ListRow {
 public:
  explicit EditorRow(Editor& e) : e_(e) {}
  Value get(std::string_view field) const override;
  void set(std::string_view field, const Value& v) override;
  bool is_new() const override;
  void add(const Values& values) override;

 private:
  Editor& e_;
};

// The rows of a list over its table, as the grid shows them.
class Editor final : public GridSource {
 public:
  Editor(Session& s, const ListDecl& d, Area& a) : s_(s), d_(d), a_(a) {}

  int rows() const override { return static_cast<int>(recnos_.size()); }
  Value cell(int row, int col) const override;

  // The rows of the list in the table's order.
  void load();
  // Whether the table's current record is a row of the list.
  bool belongs() const;
  // The record under the cursor (0 on the empty row).
  std::uint32_t current(const Grid& g) const {
    return g.row() >= 1 && g.row() <= rows() ? recnos_[static_cast<std::size_t>(g.row() - 1)] : 0;
  }
  int row_of(std::uint32_t recno) const;
  const ListColumn& column(const Grid& g) const { return d_.columns[static_cast<std::size_t>(g.col() - 1)]; }

  // ADIC_REG: a record with the list's defaults, locked only for the moment.
  bool add_record();
  // F_TROCA: the value into the current record under its lock; false (and
  // nothing written) when the lock was not had or the write failed.
  bool write(std::uint32_t recno, std::string_view field, const Value& v);

  Session& s_;
  const ListDecl& d_;
  Area& a_;
  std::vector<std::uint32_t> recnos_;
  std::uint32_t editing_ = 0;  // the record of the cell being edited (0: the empty row)
  std::uint32_t added_ = 0;    // set when the empty row became a record
  bool passed_over_ = false;   // the last edit's on-entry step passed its cell over
};

// One run of a list: the editor, its grid and what the keys share.
struct ListRun {
  Editor& e;
  Grid& g;
  const std::function<void(Area&)>& take;  // a list of remembered rows: where Ctrl+Enter's row goes
  bool in_declaration_session = false;     // a declaration is open for entry
  bool in_declaration = false;             // ... and the list takes the screen keys
  std::optional<Value> clipboard{};        // Alt+M's value
  int left_with = key::Esc;                // the key the list was left with
};

// ---- The editor's state (list_editor.cpp)
// The summary again after a change of the rows (when the computation is there).
void recompute(Session& s);
// After the empty row became a record: the rows again, the cursor on it.
void follow_added(Editor& e, Grid& g);

// ---- The keys (list_keys.cpp)
// A key other than Enter and the characters: the first row of the key table
// for it whose condition holds acts.  True when the list ends (left_with set).
bool press(ListRun& run, int key);

// ---- The cell editor (list_cell.cpp)
// One number read at a place of the screen (Esc: nothing).  `end_keys` end
// the read as Tab does, the typed number kept; `ended` gets the key that
// ended the read.
std::optional<Value> read_number(Session& s, int row, int col, const std::string& picture, NumberShape shape,
                                 Value start, int first_key = 0, const std::vector<int>& end_keys = {},
                                 int* ended = nullptr);
// The checks a column names ("A;B"), in turn, the value kept flowing on.
CheckResult run_checks(Session& s, CheckUi& ui, std::string_view bindings, const std::string& field, Value value,
                       const Value& read_with, ListRow& row);
std::optional<NumberShape> shape_of(Area& a, std::string_view field);
// The blank value of a field: 0, the empty date, false, or spaces.
Value blank_of(Area& a, std::string_view field);
// Enter or a character on a cell: the cell edited, then the cursor moved as
// the edit ended.  The key to take again (0: none).
int edit_and_move(Editor& e, Grid& g, int key);
// A value that did not come from typing goes into the current cell as a
// typed one would.
void store_in_cell(Editor& e, Grid& g, Value v);

// ---- The row operations (list_rows.cpp)
// Writes `values` into record `recno` under its lock.
bool put(Editor& e, std::uint32_t recno, const Values& values);
// Del; true when the list is to end.
bool delete_row(Editor& e, Grid& g);
void insert_after(Editor& e, Grid& g);
void insert_several(Editor& e, Grid& g);
void renumber(Editor& e, Grid& g);
void insert_before(Editor& e, Grid& g);
void mark_all(Editor& e, bool mark);
void remember_row(Editor& e, std::uint32_t at);

// ---- The windows (list_windows.cpp)
// The monthly values of the current cell.  With `screen_keys` a screen key
// (F1-F11), in a month being typed or not, closes the window as Esc does
// and is returned for the list to act on; otherwise 0.
int monthly_values(Editor& e, Grid& list, bool screen_keys);
void detail_window(Editor& e, Grid& g);
void accumulated_window(Editor& e, Grid& g);

}  // namespace list_editor
}  // namespace kx
