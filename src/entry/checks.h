// The field checks and when-conditions of the declaration's screens and
// lists, by name, with one signature.
//
// A screen field or a list column binds a check by name, with its
// arguments: "TES_COD(4)", "VESEFINAL(2)", "LIMIT3(1)".  The check is given
// the context of the field (the value left, the value its window was read
// with, the session, the current list row, the UI) and accepts, refuses or
// returns the value to keep; it names the variables it changed so that the
// caller redraws their fields, and may ask for the read to be abandoned and
// the window painted again.  A when-condition is a check whose Accept means
// "read the field".  Checks of subsystems not built yet are registered as
// pending: they keep the value.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace kx {

class CheckUi;
class Session;

// The row of a record list being edited (the list editor implements it; an
// in-memory row in tests).
class ListRow {
 public:
  virtual ~ListRow() = default;
  virtual Value get(std::string_view field) const = 0;
  virtual void set(std::string_view field, const Value& v) = 0;
  // The list's empty row below the last one (nothing appended yet).
  virtual bool is_new() const = 0;
  // Appends the row with these values (the empty row becoming a real one).
  virtual void add(const std::vector<std::pair<std::string, Value>>& values) = 0;
};

struct FieldContext {
  FieldContext(Session& session, CheckUi& check_ui, std::string field, Value left, Value read = {},
               ListRow* list_row = nullptr)
      : s(session), ui(check_ui), name(std::move(field)), value(std::move(left)), read_with(std::move(read)),
        row(list_row) {}
  Session& s;
  CheckUi& ui;
  std::string name;       // the variable or column being read
  Value value;            // the value left (a check may replace it)
  Value read_with;        // the value the window (or cell) was read with
  ListRow* row = nullptr;  // the current list row, if any
  std::vector<std::string> args;  // the binding's arguments ("4" of TES_COD(4))
  // The screen place of the field's window (its row 0, column 0): checks
  // draw beside their fields at places counted from it.
  int window_row = 0, window_col = 0;

  std::vector<std::string> changed;  // variables the check changed: redraw them
  bool repaint = false;              // abandon the read and paint the window again

  int arg(std::size_t i, int otherwise = 0) const;
  // Sets a session variable and notes it for redrawing.
  void set(std::string_view var, Value v);
};

struct CheckResult {
  enum class Kind { Accept, Refuse, Keep };
  Kind kind = Kind::Accept;
  Value value;  // Keep: the value the field keeps
  static CheckResult accept() { return {}; }
  static CheckResult refuse() { return {Kind::Refuse, {}}; }
  static CheckResult keep(Value v) { return {Kind::Keep, std::move(v)}; }
  static CheckResult of(bool ok) { return ok ? accept() : refuse(); }
  bool accepted() const { return kind != Kind::Refuse; }
};

using CheckFn = std::function<CheckResult(FieldContext&)>;

// The registry (a session part).
class Checks {
 public:
  struct Entry {
    CheckFn fn;
    std::string pending;  // "" built; otherwise what it waits for
  };
  void add(std::string name, CheckFn fn);
  // A check of a subsystem not built yet: keeps the value.
  void add_pending(std::string name, std::string waits_for);
  const Entry* find(std::string_view name) const;
  // Runs the check a binding names ("TES_COD(4)"): its arguments go into
  // the context.  An unknown name is a program error (std::logic_error).
  CheckResult run(std::string_view binding, FieldContext& ctx) const;
  std::vector<std::string> names() const;
  std::vector<std::string> pending_names() const;

  // "TES_COD(4)" -> "TES_COD", {"4"}.
  static std::pair<std::string, std::vector<std::string>> parse(std::string_view binding);

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

Checks& checks(Session& s);

// Registers the checks of this layer (and the identifier checks of the
// session), and the pending ones of subsystems not built yet.
void register_entry_checks(Session& s);

}  // namespace kx
