// korvex lists [N]: the catalogue of record lists as text, checked.
#include <ostream>

#include "domain/tax_year.h"
#include "entry/checks.h"
#include "entry/lists.h"
#include "entry/screens.h"
#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/os.h"
#include "shell/subsystems.h"
#include "store/catalog_fields.h"
#include "store/tables.h"

namespace kx {

std::vector<std::string> lint_lists(Session& s) {
  std::vector<std::string> faults;
  // The prefix names the item only when it is set: "list 7/3: …" for item 3, "list 7: …" for item
  // 0.
  auto fault = [&](const ListDecl& d, const std::string& what) {
    faults.push_back("list " + std::to_string(d.number) + (d.item ? "/" + std::to_string(d.item) : "") + ": " + what);
  };
  for (const ListDecl& d : list_catalogue()) {
    // A list over a work copy is checked against the table 20 numbers below it.
    const bool work_copy = d.table >= table::work_copy(1) && d.table <= table::work_copy(table::LastDeclaration);
    const TableDecl* t = table_decl(work_copy ? d.table - 20 : d.table);
    if (!t) {
      fault(d, "no table " + std::to_string(d.table));
      // Without a table, none of the list's field checks can run, so the list is skipped after one
      // fault.
      continue;
    }
    if (d.help && help_line_text(s, d.help).empty()) fault(d, "no help line " + std::to_string(d.help));
    // The window must lie within rows 0-24 and columns 0-79, and be at least five rows tall
    // (bottom − top ≥ 4).
    if (d.top < 0 || d.left < 0 || d.bottom > 24 || d.right > 79 || d.bottom - d.top < 4)
      fault(d, "window outside 80x25");
    // The grid's interior width: a window from column 0 to 79 leaves 78.
    const int inside = d.right - d.left - 1;
    for (const ListColumn& c : d.columns) {
      const std::string field(c.field);
      bool known = false;
      for (const auto& f : t->fields) known = known || f.name == field;
      if (!known) fault(d, "no field " + field);
      if (c.width > inside) fault(d, field + " wider than its grid");
      const Picture p = Picture::parse(c.picture);
      // A picture whose trimmed mask is wider than the column is a fault, unless the picture
      // scrolls.
      if (static_cast<int>(trim(p.mask).size()) > c.width && !p.scroll)
        fault(d, field + ": picture " + std::string(c.picture) + " wider than its column");
      // A locked column's `check` holds the message it shows, not a check binding, so it is not
      // looked up.
      if (c.locked) continue;
      // `check` and `on_entry` may hold several bindings separated by ';'. Each one is parsed, and
      // the first part of the result is looked up in the registry.
      for (std::string_view b : {c.check, c.on_entry})
        while (!b.empty()) {
          const auto semi = b.find(';');
          const std::string name = Checks::parse(b.substr(0, semi)).first;
          if (!checks(s).find(name)) fault(d, field + ": no check " + name);
          if (semi == std::string_view::npos) break;
          b.remove_prefix(semi + 1);
        }
    }
    // Fields the list's keys write or sum.
    std::vector<std::string_view> named(d.total_fields.begin(), d.total_fields.end());
    named.insert(named.end(), d.mark_above_one.begin(), d.mark_above_one.end());
    if (!d.mark_field.empty()) named.push_back(d.mark_field);
    for (std::string_view f : named) {
      bool known = false;
      for (const auto& x : t->fields) known = known || x.name == f;
      if (!known) fault(d, "no field " + std::string(f));
    }
    for (std::string_view f : {d.line_field, d.item_field}) {
      // An empty numbering field passes; a set one must be one of the list's columns.
      bool shown = f.empty();
      for (const ListColumn& c : d.columns) shown = shown || c.field == f;
      if (!shown) fault(d, "numbered by " + std::string(f) + ", not a column");
    }
  }
  return faults;
}

const char* const kListsUsage =
    "Usage: korvex lists [N]\n"
    "Prints the catalogue of record lists (or list N): per list its rows, window and wrap\n"
    "column, per column the header, field, width, picture and checks. Fails (exit 1) when a\n"
    "column names a field its table lacks, a check nobody registered, or does not fit.\n";

int lists_command(CommandIo& io, std::span<const std::string> args) {
  int only = 0;
  // A second argument is refused; no argument prints every list.
  if (args.size() > 1) throw CommandError{"at most one list number"};
  if (args.size() == 1) {
    // One to three digits only, so `stoi` cannot fail. "0" passes and, since 0 means no filter,
    // prints the whole catalogue.
    if (args[0].empty() || args[0].size() > 3 || args[0].find_first_not_of("0123456789") != std::string::npos)
      throw CommandError{"not a list number: " + args[0]};
    only = std::stoi(args[0]);
  }
  // A fixed clock and a session with the installers and entry checks give the lint the registry
  // and help lines it looks up, whatever the real date.
  FixedClock clock(*Date::from_ymd(declaration_year(), 3, 10));
  Session s(posix_os(), clock);
  run_installers(s);
  register_entry_checks(s);
  bool any = false;
  for (const ListDecl& d : list_catalogue()) {
    if (only && d.number != only) continue;
    any = true;
    io.out << "list " << d.number;
    if (d.item) io.out << " (item " << d.item << ")";
    io.out << ": work area " << d.table;
    if (d.kind) io.out << ", rows I1_1 = " << d.kind;
    if (d.code_to) io.out << ", rows CODIDEPEN " << d.code_from << "-" << d.code_to;
    io.out << ", window " << d.top << "," << d.left << "," << d.bottom << "," << d.right << ", wrap " << d.wrap << '\n';
    for (const ListColumn& c : d.columns) {
      io.out << "  " << cp850::to_utf8(c.header) << " | " << c.field << " | " << c.width << " | " << c.picture;
      if (!c.on_entry.empty()) io.out << " | on entry " << c.on_entry;
      // For a locked column the text is shown as a message; otherwise it is the check binding.
      if (!c.check.empty()) io.out << (c.locked ? " | shown only: " : " | ") << cp850::to_utf8(c.check);
      if (c.total) io.out << " | total";
      if (c.monthly) io.out << " | Alt+U";
      io.out << '\n';
    }
  }
  // A number that matches no list fails before any linting.
  if (!any) {
    io.err << "korvex lists: no list " << only << '\n';
    return 1;
  }
  // The lint always covers the whole catalogue, even when only one list was printed; any fault
  // makes the exit status 1.
  const std::vector<std::string> faults = lint_lists(s);
  for (const std::string& f : faults) io.err << "korvex lists: " << cp850::to_utf8(f) << '\n';
  return faults.empty() ? 0 : 1;
}

}  // namespace kx
