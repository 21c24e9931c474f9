// What the files of the declaration session share, not for other
// subsystems: the readers of the session's variables, the contributor
// window and master, the values of tables 1 and 9 in the work copies, and
// the steps one file of the session runs for another (the prompt, the
// loading, the save, the DARF counters, the menu and its screens).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/session.h"
#include "platform/core/status.h"
#include "platform/core/text.h"
#include "shell/declaration.h"
#include "store/xbase/work_areas.h"

namespace kx {

class Area;
struct HotKeyContext;

namespace declaration_detail {

inline constexpr int kSlot = 11;  // the contributor window

inline WorkAreas& areas(Session& s) { return s.part<WorkAreas>(); }
inline Vars& vars(Session& s) { return s.vars(); }
inline std::string text(Session& s, std::string_view name) {
  return s.vars().has(name) && s.vars().get(name).is_text() ? rtrim(s.vars().get(name).text()) : std::string();
}
inline int number(Session& s, std::string_view name) {
  if (!s.vars().has(name)) return 0;
  const Value& v = s.vars().get(name);
  return v.type() == Type::N ? static_cast<int>(v.number().to_int64()) : 0;
}
// Seconds since the clock's day zero: a time that goes on across midnight.
inline std::int64_t stamp(Session& s) {
  return std::int64_t{s.clock().today().day_number()} * 86400 + s.clock().now().seconds;
}
// Whether the contributor has rural activity.
inline bool rural(Session& s) { return text(s, "TEMRURAL") == "S"; }

// A declaration open for entry (item 11, from its loading to its leaving):
// the fields left on its screens reach the work copies of tables 1 and 9.
struct EntryOpen {
  bool open = false;
};

// How the contributor at the prompt was chosen.
enum class Chosen { None, Esc, Existing, New, Recover };

// ---- The contributor window and master (declaration_load.cpp) ----------------

// The contributor window: rows 16-22, its text on rows 17-21 (the CPF is
// typed on row 18 at column 6); line `row` of it while it is open.
void contributor_window(Session& s);
void window_line(Session& s, int row, std::string_view what);
// The contributor master (table 9), opened when it is not.
Area* master(Session& s);
// A text field of the current row, trimmed on the right ("" when not text).
std::string field_text(Area& a, std::string_view f);
// The session's values of table `n` into its work copy's single row (the
// contributor's CPF always): positioned, locked, written and unlocked only
// when the row does not hold them already.
Status store_fields(Session& s, int n, const std::string& cpf);
// INIC_VAR: the contributor in CPF into the work copies, as chosen; false
// (the user told) when it could not be.
bool inic_var(Session& s, Chosen how);

// ---- The CPF prompt (declaration_prompt.cpp) ---------------------------------

// GET_CODIGO: the CPF read with its function keys until a contributor is
// chosen (CPF holds it) or Esc.
Chosen get_codigo(Session& s);

// ---- The save (declaration_save.cpp) -----------------------------------------

// Whether the declaration's status is the one protected against changes.
bool locked_status(Session& s);
// VETEMPO: the time spent so far banked into TEM_USO.
void vetempo(Session& s);
// SALVATUDO: the values into the work copies, then the write-back (final:
// the session ends, the copies close).  False, told, when it failed.
bool salvatudo(Session& s, bool final, std::int64_t began);
// SAL_DEC: an intermediate save, on request or by the timer.
void sal_dec(Session& s, std::int64_t began);

// ---- The DARF counters (declaration_darf_counters.cpp) ------------------------

// SALVATUDO step 2: the DARF counters the contributor list shows, from the
// work copies of tables 12 and 14 and the quota values.
void darf_counters(Session& s);

// ---- The declaration's menu and screens (declaration_menu.cpp) ---------------

// MENU2SELECT: the item's condition, then its screens.  True: leave the menu.
bool menu2select(Session& s, int id, std::int64_t began);
// The index of screens and help topics (Alt+I opens `open` 1, Alt+H 2)
// while a screen is read.
void index_bar(Session& s, HotKeyContext& c, int open);

}  // namespace declaration_detail
}  // namespace kx
