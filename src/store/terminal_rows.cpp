/*
 * Makes sure each per-terminal table holds a row keyed by this terminal's number and fills a newly
 * added row with the catalogue's defaults. It also declares or releases session variables named
 * after a table's fields. ensure_terminal_row opens the table, waiting out other terminals, and
 * seeks the terminal's key. It appends a row when none is found and writes defaults only into a
 * blank row before it unlocks.
 */
#include "store/terminal_rows.h"

#include <algorithm>

#include "platform/os/paths.h"
#include "platform/printing/queues.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "store/catalog_fields.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/xbase/work_areas.h"

namespace kx {

Status ensure_terminal_row(Session& s, int table) {
  const TableDecl* decl = table_decl(table);
  // Only tables that the catalogue gives one default row per terminal are accepted; any other
  // number is Invalid.
  if (!decl || decl->default_row != DefaultRow::PerTerminal) return Status(StatusCode::Invalid, "open", nn(table));
  // Another terminal starting may hold the table alone for a moment.
  if (Status st = abertura_waiting(s, table); !st.ok()) {
    (void)report_status(s, st);
    return st;
  }
  Area* a = s.part<WorkAreas>().area(table);
  if (!a) return Status(StatusCode::NotFound, "open", nn(table));
  const Value terminal(store_var(s, "NUSU"));
  // A row that is already there is returned at once and left untouched.
  if (a->seek(terminal).ok() && a->found()) return Status();
  if (Result<KeyedRow> row = seek_or_append(s, a, terminal, "NRO_TERM", 5); !row.ok()) return row.status();
  // The row may have been added meanwhile by another copy: defaults go
  // only into a row this call added (its other fields still blank).
  auto cfg = a->get(decl->fields[1].name);
  // The second declared field tells whether the row is new. Blank text or a numeric zero counts as
  // fresh; any other type, or a failed read, does not.
  bool fresh = cfg.ok();
  if (fresh) {
    const Value& v = *cfg;
    fresh = v.is_text() ? trim(v.text()).empty() : v.type() == Type::N ? v.number() == Decimal(0) : false;
  }
  Status st;
  if (fresh) {
    DefaultContext c;
    c.terminal = store_var(s, "NUSU");
    c.program_folder = BAR_FORA(folder_path(s, Folder::Program));
    c.home_variable = s.os().env("KVHOME").value_or("");
    c.today = s.clock().today();
    c.system_printer = s.os().env("PRINTER").value_or("");
    // When PRINTER is not set, only the printer setup table asks the platform's queues for a
    // default. It does so through a per-terminal scratch file in the program folder.
    if (c.system_printer.empty() && table == ::kx::table::PrinterSetup)
      c.system_printer = default_queue(s.os(), join_path(BAR_FORA(folder_path(s, Folder::Program)), "KXLPST" + c.terminal + ".TMP"));
    std::vector<std::pair<std::string, Value>> values;
    for (auto& fv : default_values(*decl, c)) values.emplace_back(fv.field, fv.value);
    st = a->replace(values);
  }
  (void)a->unlock();  // the write's failure is told next
  if (!st.ok()) store_notices(s).message(st.message());
  return st;
}

Status ensure_terminal_rows(Session& s) {
  Status first;
  // These are Configuration, Colours and PrinterSetup. All three are tried even after a failure,
  // and the first failure is the one returned.
  for (int n : {42, 56, 57})
    if (Status st = ensure_terminal_row(s, n); first.ok()) first = st;
  return first;
}

void declare_field_variables(Vars& v, int table) {
  const TableDecl* decl = table_decl(table);
  if (!decl) return;
  for (const dbf::FieldDef& f : decl->fields) {
    switch (f.type) {
      // Each field becomes a variable holding an empty value of its type: 0 for numbers, an empty
      // date, false for logicals, and for anything else blanks of the field's width.
      case 'N': v.declare(f.name, Value(0)); break;
      case 'D': v.declare(f.name, Value(Date::empty())); break;
      case 'L': v.declare(f.name, Value(false)); break;
      default: v.declare(f.name, Value(space(f.width))); break;
    }
  }
}

// Fields named in keep survive, so a caller can hold on to some values after the rest of the
// table's variables are released.
void release_field_variables(Vars& v, int table, std::initializer_list<std::string_view> keep) {
  if (const TableDecl* decl = table_decl(table))
    for (const dbf::FieldDef& f : decl->fields)
      if (std::find(keep.begin(), keep.end(), std::string_view(f.name)) == keep.end()) v.release(f.name);
}

}  // namespace kx
