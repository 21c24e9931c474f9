// The record lists of a declaration, declared as data, and the editor that
// shows one (EDITA): a grid over the rows of a work copy, one column per
// field, an empty row below the last that becomes a record when something
// is stored in it, each cell edited with its picture and checked by the
// check its column names in the checks' registry.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/cli.h"

namespace kx {

class Area;
class Session;

struct ListColumn {
  std::string_view header;   // CP850
  std::string_view field;    // shown and edited
  int width;                 // characters shown
  std::string_view picture;  // of the edit
  std::string_view check;    // a check binding ("TES_COD(4)"), "" none
  std::string_view on_entry; // a check run before the cell is read ("" none): refused, the cell is not edited
  bool total = false;        // written, then the totals recomputed
  bool locked = false;       // shown, never edited (with `check` as its message)
  bool monthly = false;      // Alt+U opens the monthly values (the field + "01".."12" hold them when they exist)
  bool departure_only = false;  // shown only in a departure declaration
};

struct ListDecl {
  int number;         // the list number
  int item;           // the session menu item it serves (0: any)
  int table;          // the work area (a work copy 21-40)
  char kind = 0;      // I1_1 of its rows (income lists), 0 none
  int code_from = 0, code_to = 0;  // CODIDEPEN range (person lists), 0/0 none
  int top, left, bottom, right;   // the rectangle; the grid is it less one character
  int wrap;           // the column after which Enter continues on the next row (> columns: never)
  int frozen = 0;
  std::vector<ListColumn> columns;
  // What the list's keys can do, as flags (code tests these, never numbers).
  std::string_view line_field = "";  // numbered lines: Ins after, Alt+L, Alt+R on it, new rows numbered
  std::string_view item_field = "";  // numbered items: Alt+R on it
  bool insert_before = false;        // Ins places an empty row before the current one
  bool persons = false;              // deleting a row takes the person's income rows and payments
  bool counts_time = false;          // while no key is pressed the time spent is kept (and paused when idle)
  // Remembering: Ctrl+Enter keeps the row in a shared table (52, 53, 74)
  // unless its first pair's value is there; the pairs are (its field, ours).
  int remember_table = 0;
  std::vector<std::pair<std::string_view, std::string_view>> remember{};
  int aux_list = 0;  // the list of remembered rows `aux_key` opens
  int aux_key = 0;
  bool takes = false;  // a list of remembered rows: Ctrl+Enter takes the row into the list that opened it
  bool screen_keys = false;  // F1-F11 ask for a screen (only while a declaration is open for entry)
  bool savings = false;        // rows named by the summary added first, totals into the summary
  bool notes = false;          // Ctrl+Enter on a finding goes to its screen
  bool insert_several = false; // Alt+L adds rows (numbered ones when `line_field`)
  bool opens_savings = false;  // Alt+F6: the savings and other income (list 13)
  std::string_view filter_field = "", filter_var = "";  // rows whose field equals the session variable
  bool no_empty_row = false;   // rows are made by the program only
  std::vector<std::string_view> sort_fields{};  // Alt+O on one of these columns orders the rows by it
  std::string_view description = "";  // Alt+J appends the clipboard's text to this field
  bool record_order = false;  // shown in record order, whatever the table's key
  bool own_frame = false;     // a framed window of its own (else inside the screen's frame)
  int help = 0;               // the help line written on row 24 while it is shown (0: the one there stays)
  // Lists of the office's tools over a shared table:
  int order_keys = 0;          // F1 order 2, F2 order 1 and, when 3, F3 order 3 of the table
  std::string_view mark_field = "";  // Alt+= marks every row "S", Alt+- blanks them, the table locked
  std::vector<std::string_view> mark_above_one{};  // marked only when one of these is above 1
  bool agenda_keys = false;    // F1 the calendar, F2 the birthdays of the month
  bool no_delete = false;      // Del does nothing
  // Totals of three value columns drawn on the window's bottom edge:
  // previous year at column 48, current at 65, the original at 20.
  std::vector<std::string_view> total_fields{};
};

// What lists ask of the office's tools that own them (filled by those tools;
// empty until then): the calendar and the birthdays of the month, and the
// agenda's alarms checked while a list waits for a key.
struct ListHooks {
  std::function<void(Session&)> calendar, birthdays, alarms;
  // The screen showing the list draws its values again after a recomputation.
  std::function<void(Session&)> redraw;
};

// A marking list over the contributor master (table 9) in rows 3-21: the
// columns given, "S" typed into IMPRE (Alt+= and Alt+- for all), F1-F3 the
// table's orders, no row deleted or added, a window of its own, the
// marking help line.
ListDecl contributor_marking_list(int number, std::vector<ListColumn> columns);

// The list declared for a number and session item (nullptr when none).
const ListDecl* list_decl(int number, int item = 0);
const std::vector<ListDecl>& list_catalogue();

// EDITA: shows the list until it is left; returns the key that left it
// (ULTTECLA: Esc, Tab, Shift+Tab, or the function key of a screen change,
// with TECLAMUDA and NT set).
int edita(Session& s, const ListDecl& list);
// A list of remembered rows opened from `caller`: Ctrl+Enter calls `take`
// with the area standing on the chosen row, and the list ends.
int edita(Session& s, const ListDecl& list, const std::function<void(Area&)>& take);

// Main menu item 15 (and F7 at the CPF prompt): the folder list, list 40.
void register_list_actions(Session& s);

// The faults of the catalogue: a column naming a field its table lacks or a
// check the session's registry does not know, a window or column that does
// not fit (none: empty).
std::vector<std::string> lint_lists(Session& s);

extern const char* const kListsUsage;
int lists_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx
