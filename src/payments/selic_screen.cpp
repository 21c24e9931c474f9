#include "payments/selic_screen.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/windows.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

// Indexed by month minus one; show_name clamps the month so the index stays within 0 to 11.
constexpr std::string_view kMonths[12] = {"Janeiro", "Fevereiro", "Marco", "Abril", "Maio", "Junho",
                                          "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// A four-digit year followed by a two-digit month, six characters in all: the form of the ANOMES
// key that the scan below checks by size.
std::string anomes(int year, int month) { return strzero(Decimal(year), 4) + strzero(Decimal(month), 2); }

// The rate stored for the month; nothing when the month has no row.
std::optional<Decimal> stored_rate(Area& a, const std::string& key) {
  // A failed seek and a missing row both give nothing, and callers then propose a rate of 1.
  if (!a.seek(Value(key)).ok() || !a.found()) return std::nullopt;
  return number_field(a, "TJM");
}

}  // namespace

MenuOutcome cad_ufir(Session& s) {
  WorkAreas& wa = s.part<WorkAreas>();
  // Remembered so that only a table opened here is closed at the end.
  const bool was_open = wa.area(table::Selic) != nullptr;
  if (!was_open) {
    if (Status st = abertura(s, table::Selic); !st.ok()) {
      report_status(s, st);
      return MenuOutcome::Stopped;
    }
  }
  Area* a = wa.area(table::Selic);
  if (!a) return MenuOutcome::Stopped;
  (void)a->set_order(1);
  // The first month without a rate: after the last one with a rate.
  int year = s.clock().today().year(), month = s.clock().today().month();
  std::string last;
  // Scans the whole table in order 1 and keeps the last six-character key with a nonzero rate;
  // rows with other key lengths are ignored.
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
    const std::string key = text_field(*a, "ANOMES");
    if (key.size() == 6 && !number_field(*a, "TJM").is_zero()) last = key;
  }
  if (!last.empty()) {
    year = std::stoi(last.substr(0, 4));
    month = std::stoi(last.substr(4, 2)) + 1;
    // A last month of 12 gives month 13, which becomes January of the next year.
    if (month > 12) {
      month = 1;
      ++year;
    }
  }
  Vars& v = s.vars();
  v.declare("SEL_MES", Value(month));
  v.declare("SEL_ANO", Value(year));
  v.declare("SEL_TJM", Value(stored_rate(*a, anomes(year, month)).value_or(Decimal(1))));
  Console& con = console_of(s);
  Windows& win = s.part<Windows>();
  open_box(s, 12, 14, 42, 18, 78);
  win.write_at(12, 1, 2, S(" Mês "_cp));
  win.write_at(12, 2, 2, "Selic        %");
  const WindowSlot* w = win.slot(12);
  // Field and name positions are relative to the window's top-left corner.
  const int top = w->top, left = w->left;
  const Attr say = colour_var(s, "COR_TEL1");
  auto show_name = [&] {
    // Clamped because SEL_MES may hold an out-of-range value before validation.
    const int m = std::clamp(var_int(s, "SEL_MES"), 1, 12);
    con.screen().write(top + 1, left + 16, padr(kMonths[m - 1], 10), say);
  };
  auto look_up = [&] {
    const int m = var_int(s, "SEL_MES"), y = var_int(s, "SEL_ANO");
    // Only a valid month and a year from 1990 are looked up; otherwise the rate shown stays.
    if (m >= 1 && m <= 12 && y >= 1990)
      v.set("SEL_TJM", Value(stored_rate(*a, anomes(y, m)).value_or(Decimal(1))));
    show_name();
  };
  std::vector<GetField> fields;
  fields.push_back(var_field(v, "SEL_MES", top + 1, left + 8, "99"));
  // The variable is set before look_up so that it reads the new month. The fields are then redrawn
  // so the looked-up rate shows, replacing any rate already typed.
  fields.back().valid = [&](const Value& x) {
    if (x.number() < Decimal(1) || x.number() > Decimal(12)) return ValidResult::refuse();
    v.set("SEL_MES", x);
    look_up();
    draw_fields(con, fields, say);
    return ValidResult::accept();
  };
  fields.push_back(var_field(v, "SEL_ANO", top + 1, left + 11, "9999"));
  fields.back().valid = [&](const Value& x) {
    if (x.number() < Decimal(1990) || x.number() > Decimal(2099)) return ValidResult::refuse();
    v.set("SEL_ANO", x);
    look_up();
    draw_fields(con, fields, say);
    return ValidResult::accept();
  };
  fields.push_back(var_field(v, "SEL_TJM", top + 2, left + 8, "@Ez 999.99"));
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = say;
  show_name();
  for (;;) {
    draw_fields(con, fields, say);
    if (read_fields(con, fields, opts).last_key == key::Esc) break;
    const std::string answer =
        avisosn(s, std::vector<std::string>{S("Confirma a alteração ?"_cp)}, AskKind::YesNoIgnore).text();
    if (answer == "N") continue;
    if (answer == "I") break;
    const std::string key = anomes(var_int(s, "SEL_ANO"), var_int(s, "SEL_MES"));
    // One row per month: seek, and append only under the table lock after a
    // second seek (two terminals never store a month twice).
    if (!seek_or_append(s, a, Value(key), "ANOMES", 5).ok()) break;
    const Status st = a->replace({{"ANOMES", Value(key)},
                                  {"SIMB_MOED", Value("R$  ")},
                                  {"TJM", Value(var_number(s, "SEL_TJM").round(2))}});
    (void)a->unlock();
    if (!st.ok()) report_status(s, st);
    // A single store attempt, whatever its outcome, ends the screen.
    break;
  }
  win.close(12);
  for (auto name : {"SEL_MES", "SEL_ANO", "SEL_TJM"}) v.release(name);
  if (!was_open) (void)wa.close(table::Selic);
  return MenuOutcome::Done;
}

}  // namespace kx
