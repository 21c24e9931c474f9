// The flow of each declaration screen over the catalogue: which part comes
// next on Tab and Shift+Tab, the pages of screen 3, the windows of screen 5
// read again until their required dates are given, the notes under screen
// 11, and the screens of subsystems still to come (frame, title, notice).
#include <algorithm>
#include <functional>
#include <map>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/lists.h"
#include "entry/savings.h"
#include "entry/screens.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/declaration.h"
#include "shell/program.h"
#include "store/field_values.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {

bool switched(Session& s) { return s.vars().has("TECLAMUDA") && s.vars().get("TECLAMUDA").logical(); }
void set_item(Session& s, int item) { s.vars().set("OPCIR_1", Value(item)); }

void calc(Session& s, CalcWhat what, CalcShow show = CalcShow::Nothing) { calc_part(s, what, show); }

// Leaving a screen: Esc recomputes the whole summary silently.
int leave(Session& s, int k) {
  s.vars().set("ULTTECLA", Value(k));
  if (k == key::Esc) calc(s, CalcWhat::Summary);
  return k;
}

// Paints part `item` of `screen` (its catalogue entry) without reading it.
void paint(Session& s, int screen, int item) {
  if (const ScreenDecl* d = screen_decl(s, screen, item)) paint_screen(s, *d);
}

// ---- Screen 1: the company income lists, by item -------------------------------------

int screen1(Session& s) {
  int item = var_int(s, "OPCIR_1");
  if (item < 11 || item > 14) item = 11;
  const bool deps = has_dependents(s);
  if (!deps && (item == 12 || item == 14)) --item;
  for (;;) {
    set_item(s, item);
    calc(s, CalcWhat::Summary);
    paint(s, 1, item);
    const ListDecl* list = item == 12 ? list_decl(2) : item == 11 ? list_decl(1) : list_decl(20, item);
    // The totals box follows every accepted amount.
    s.part<ListHooks>().redraw = [item](Session& x) {
      if (const ScreenDecl* d = screen_decl(x, 1, item)) draw_screen_values(x, *d);
    };
    const int k = list ? edita(s, *list) : key::Esc;
    s.part<ListHooks>().redraw = nullptr;
    if (switched(s)) return k;
    if (k == key::Tab && item < 14) {
      int next = item + 1;
      if (!deps && (next == 12 || next == 14)) ++next;
      if (next <= 14) {
        item = next;
        continue;
      }
    } else if (k == key::ShiftTab) {
      int prev = item - 1;
      if (!deps && prev == 12) --prev;
      item = std::max(11, prev);
      continue;
    }
    // Leaving: the income totals and the summary follow what was typed.
    if (s.vars().has("JA_CALC") && !s.vars().get("JA_CALC").logical()) {
      write_help_text(s, "Calculando!!");
      calc(s, CalcWhat::MonthlyHolder);
    }
    calc(s, CalcWhat::Summary);
    return leave(s, k);
  }
}

// ---- Screen 3: exempt and exclusive income, two pages -----------------------------------

int screen3(Session& s) {
  int page = var_int(s, "OPCIR_1") == 32 ? 32 : 31;
  // Alt+F6: the savings and other income, whose totals fill lines of both pages.
  auto keys = s.part<HotKeys>().push("screen 3");
  keys.bind(key::alt_f(6), [&s, &page](HotKeyContext& c) {
    if (const ListDecl* list13 = list_decl(13)) {
      if (edita(s, *list13) != 0) {
        ConsoleCheckUi ui(s);
        (void)fcalpoupa(s, ui, 0);
      }
      if (const ScreenDecl* d = screen_decl(s, 3, page)) paint_screen(s, *d);
      if (!c.field.empty() && s.vars().has(c.field)) c.put = s.vars().get(c.field);
    }
  });
  calc(s, CalcWhat::ExemptGainLine);
  calc(s, CalcWhat::ExemptTotals);
  for (;;) {
    set_item(s, page);
    const ScreenRead r = gtela(s, 3, page);
    if (r.switched) return r.last_key;
    if (page == 31) {
      if (r.last_key == key::Esc || r.last_key == key::ShiftTab) return leave(s, r.last_key);
      page = 32;
    } else {
      page = 31;
    }
  }
}

// The exempt capital-gain window (the check of line 04): the values typed
// there make the line.
CheckResult exempt_gain(FieldContext& c) {
  Session& s = c.s;
  Console& con = s.part<Console>();
  const ScreenDecl* d = screen_decl(s, 3, 30);
  if (!d) return CheckResult::accept();
  // Left by a screen switch: the switch goes on, no window opens.
  if (switched(s)) return CheckResult::accept();
  const SavedArea under = con.screen().save(Rect{d->top, d->left, d->bottom, d->right});
  const std::string help = con.screen().row_text(24);
  calc(s, CalcWhat::ExemptGainLine);
  const ScreenRead r = gtela(s, 3, 30);
  con.screen().restore(under);
  write_help_text(s, help);
  calc(s, CalcWhat::ExemptGainLine);
  // A screen asked for in the window ends the screen's read too.
  if (r.switched) c.repaint = true;
  return CheckResult::keep(s.vars().get("I3_04"));
}

// ---- Screen 4: persons, payments, the direct donation, heirs ----------------------------

// Item 41's persons: a dependent whose CPF was corrected carries his
// monthly and income rows to the new CPF; the monthly rows of persons no
// longer dependents go.
void follow_dependents(Session& s, const std::map<std::uint32_t, std::string>& before) {
  WorkAreas& wa = s.part<WorkAreas>();
  Area* deps = wa.area(table::work_copy(table::Dependents));
  if (!deps) return;
  std::vector<std::string> now;
  std::vector<std::pair<std::string, std::string>> moved;
  for (Status st = deps->go_top(); st.ok() && !deps->eof(); st = deps->skip()) {
    const std::string cpf = trim(text_field(*deps, "CPFDEPEN"));
    if (number_field(*deps, "CODIDEPEN") < Decimal(97) && !cpf.empty()) now.push_back(cpf);
    if (auto it = before.find(deps->recno()); it != before.end() && !it->second.empty() && !cpf.empty() &&
                                               it->second != cpf)
      moved.emplace_back(it->second, cpf);
  }
  // A write that fails is told and ends the work: false.
  const auto written = [&](Area& a, const Status& st) {
    (void)a.unlock();  // the write's failure is told next
    return report_status(s, st);
  };
  auto rewrite = [&](int table, std::string_view field) {
    Area* a = wa.area(table::work_copy(table));
    if (!a) return true;
    for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
      for (const auto& [from, to] : moved)
        if (trim(text_field(*a, field)) == from && rec_lock_in(s, a, 2).ok()) {
          if (!written(*a, a->replace(field, Value(to)))) return false;
          break;
        }
    return true;
  };
  if (!rewrite(table::MonthlyIncomes, "CPFDEPEN") || !rewrite(table::Incomes, "I1_8")) return;
  if (Area* months = wa.area(table::work_copy(table::MonthlyIncomes)))
    for (Status st = months->go_top(); st.ok() && !months->eof(); st = months->skip()) {
      const std::string cpf = trim(text_field(*months, "CPFDEPEN"));
      if (!cpf.empty() && std::find(now.begin(), now.end(), cpf) == now.end() && rec_lock_in(s, months, 2).ok() &&
          !written(*months, months->delete_record()))
        return;
    }
}

int persons_count(Session& s) {
  Area* deps = s.part<WorkAreas>().area(table::work_copy(table::Dependents));
  int n = 0;
  if (deps)
    for (Status st = deps->go_top(); st.ok() && !deps->eof(); st = deps->skip())
      if (number_field(*deps, "CODIDEPEN") < Decimal(98)) ++n;
  return n;
}

int screen4(Session& s) {
  int item = var_int(s, "OPCIR_1");
  if (item < 41 || item > 45) item = 41;
  for (;;) {
    set_item(s, item);
    int k = key::Esc;
    paint(s, 4, item);
    if (item == 44) {
      // The direct donation's window is the computation's.
      if (const auto* donation = s.part<DeclarationParts>().find(part::kDonation)) k = (*donation)(s);
      else mens(s, msg::kFramedQuietBox, not_available_text());
    } else if (item == 41) {
      const int had = persons_count(s);
      std::map<std::uint32_t, std::string> cpfs;
      if (Area* deps = s.part<WorkAreas>().area(table::work_copy(table::Dependents)))
        for (Status st = deps->go_top(); st.ok() && !deps->eof(); st = deps->skip())
          cpfs[deps->recno()] = trim(text_field(*deps, "CPFDEPEN"));
      calc(s, CalcWhat::PaymentTotals);
      k = edita(s, *list_decl(3, 41));
      if (persons_count(s) != had) calc(s, CalcWhat::MonthlyHolder);
      follow_dependents(s, cpfs);
    } else if (item == 42 || item == 45) {
      k = edita(s, *list_decl(3, item));
      calc(s, CalcWhat::Summary);
    } else {
      calc(s, CalcWhat::PaymentTotals, CalcShow::Figures);
      if (const ScreenDecl* d = screen_decl(s, 4, 43)) draw_screen_values(s, *d);
      k = edita(s, *list_decl(4));
      calc(s, CalcWhat::PaymentTotals);
      calc(s, CalcWhat::Summary);
    }
    if (switched(s)) return k;
    if (k == key::ShiftTab) {
      item = std::max(41, item - 1);
      continue;
    }
    if (k == key::Tab && item < 43) {
      ++item;
      continue;
    }
    return leave(s, k);
  }
}

// ---- Screen 5: assets and debts, the spouse, estate and departure windows ---------------

int window_read_again(Session& s, int item, const std::function<std::vector<std::string>()>& missing) {
  Console& con = s.part<Console>();
  const SavedArea under = con.screen().save(Rect{1, 0, 24, 79});
  for (;;) {
    const ScreenRead r = gtela(s, 5, item);
    if (r.switched) {
      con.screen().restore(under);
      return r.last_key;
    }
    if (const std::vector<std::string> lines = missing(); !lines.empty()) {
      ConsoleCheckUi ui(s);
      ui.notice(lines);
      continue;
    }
    con.screen().restore(under);
    return leave(s, r.last_key);
  }
}

int screen5(Session& s) {
  const int item = var_int(s, "OPCIR_1");
  if (item == 56) return window_read_again(s, 56, [] { return std::vector<std::string>{}; });
  if (item == 57)
    return window_read_again(s, 57, [&s]() -> std::vector<std::string> {
      if (var_text(s, "DECFINAL") != "S") return {};
      const bool judicial = var_text(s, "DECJUDI") != "N";
      const char* field = judicial ? "DATAPARTI" : "DATALAVRA";
      if (s.vars().has(field) && s.vars().get(field).type() == Type::D && !s.vars().get(field).date().is_empty())
        return {};
      return {judicial ? S("Informe a data da partilha. Sem ela o cálculo estará errado"_cp)
                       : S("Informe a data da Lavratura. Sem ela o cálculo estará errado"_cp)};
    });
  if (item == 58)
    return window_read_again(s, 58, [&s]() -> std::vector<std::string> {
      if (var_text(s, "DECSAIDA") != "S") return {};
      if (s.vars().get("DATASAIDA").type() == Type::D && !s.vars().get("DATASAIDA").date().is_empty()) return {};
      return {S("Informe a data de saída. Sem ela o cálculo estará errado"_cp)};
    });
  // Item 51: assets above, debts below; Tab goes from one to the other.
  set_item(s, 51);
  paint(s, 5, 51);
  s.vars().set("SO_MOS", Value(0));
  (void)edita(s, *list_decl(6));
  s.vars().set("SO_MOS", Value(1));
  const ListDecl* both[] = {list_decl(5), list_decl(6)};
  for (int i = 0;; i = 1 - i) {
    const int k = edita(s, *both[i]);
    calc(s, CalcWhat::Summary);
    if (switched(s)) return k;
    if (k == key::Tab && i == 0) continue;
    if (k == key::ShiftTab && i == 1) continue;
    if (i == 1 && k == key::Tab) write_help_line(s, 2);
    return leave(s, k);
  }
}

// Screens 22 and 23: assets or debts over the whole screen.
int zoomed(Session& s, int screen) {
  const int item = var_int(s, "OPCIR_1");
  paint(s, screen, screen == 22 ? 54 : 55);
  const ListDecl* d = screen == 22 ? (item == 54 ? list_decl(8) : list_decl(22))
                                   : (item == 55 ? list_decl(9) : list_decl(23));
  const int k = edita(s, *d);
  calc(s, CalcWhat::Summary);
  if (switched(s)) return k;
  return leave(s, k);
}

// ---- Screen 6: the identification --------------------------------------------------------

int screen6(Session& s) {
  set_item(s, 61);
  const ScreenDecl* d = screen_decl(s, 6, 61);
  int start = 0;
  ScreenRead r;
  for (;;) {
    paint_screen(s, *d);
    {
      // The age and the birthday notice of the date as it stands.
      ConsoleCheckUi ui(s);
      FieldContext c(s, ui, "NASCIMENTO", s.vars().get("NASCIMENTO"));
      c.window_row = d->top;
      c.window_col = d->left;
      (void)checks(s).run("DIZANOS", c);
    }
    r = read_screen(s, *d, start);
    if (r.repaint && !r.switched && r.last_key != key::Esc) {
      start = r.resume;
      continue;
    }
    break;
  }
  if (r.switched) return r.last_key;
  if (r.last_key == key::Esc && var_text(s, "TEMRURAL") == "S" && var_text(s, "ATV_BRASIL").empty()) {
    // The activity in Brazil by default: loaded as a typed switch would.
    ConsoleCheckUi ui(s);
    FieldContext c(s, ui, "ATV_BRASIL", Value("S"), Value(" "));
    if (checks(s).run("MUDA_ATV", c).accepted()) s.vars().set("ATV_BRASIL", Value("S"));
  }
  return leave(s, r.last_key);
}

// ---- Screen 11: the situation and the notes -----------------------------------------------

int screen11(Session& s) {
  set_item(s, 62);
  for (;;) {
    const ScreenDecl* d = screen_decl(s, 11, 62);
    paint_screen(s, *d);
    s.vars().set("SO_MOS", Value(0));
    (void)edita(s, *list_decl(11));
    s.vars().set("SO_MOS", Value(1));
    {
      ConsoleCheckUi ui(s);
      FieldContext c(s, ui, "ESTATUS", s.vars().get("ESTATUS"));
      c.window_row = d->top;
      c.window_col = d->left;
      c.args = {"2"};
      (void)checks(s).run("VE_STAT(2)", c);
    }
    const ScreenRead r = read_screen(s, *d);
    if (r.switched) return r.last_key;
    if (r.last_key == key::Esc) return leave(s, key::Esc);
    if (r.last_key == key::Enter || r.last_key == key::Tab) {
      write_help_line(s, 18);
      const int k = edita(s, *list_decl(11));
      if (switched(s)) return k;
      if (k == key::ShiftTab) continue;
      return leave(s, k);
    }
  }
}

// ---- Screens still to come ----------------------------------------------------------------

int later_screen(Session& s, int screen) {
  const int item = var_int(s, "OPCIR_1");
  const ScreenDecl* d = screen_decl(s, screen, item);
  if (!d || d->screen != screen)
    for (const ScreenDecl& x : screen_catalogue())
      if (x.screen == screen) {
        d = &x;
        break;
      }
  if (d) paint_screen(s, *d);
  mens(s, msg::kFramedQuietBox, not_available_text());
  // Its keys still move between screens.
  const ScreenRead r = d ? read_screen(s, ScreenDecl{d->screen, d->item, 0, d->title, d->top, d->left, d->bottom,
                                                      d->right, d->help})
                         : ScreenRead{key::Esc, false, false, 0};
  if (r.switched) return r.last_key;
  return leave(s, r.last_key);
}

int show_screen(Session& s, int screen) {
  Console& con = s.part<Console>();
  const SavedArea whole = con.screen().save(Rect{0, 0, 24, 79});
  int k = key::Esc;
  switch (screen) {
    case 1: k = screen1(s); break;
    case 3: k = screen3(s); break;
    case 4: k = screen4(s); break;
    case 5: k = screen5(s); break;
    case 6: k = screen6(s); break;
    case 11: k = screen11(s); break;
    case 22:
    case 23: k = zoomed(s, screen); break;
    default: k = later_screen(s, screen); break;
  }
  con.screen().restore(whole);
  return k;
}

}  // namespace

void install_entry_screens(Session& s) {
  s.part<DeclarationParts>().add(part::kScreen, [](Session& x, int screen) { return show_screen(x, screen); });
  checks(s).add("GANHO_ISENTO", exempt_gain);
  // A generic condition: VAR_IS(NAME,TEXT) holds when the variable, trimmed, is TEXT.
  checks(s).add("VAR_IS", [](FieldContext& c) {
    const std::string name = c.args.empty() ? "" : trim(c.args[0]);
    const std::string want = c.args.size() > 1 ? trim(c.args[1]) : "";
    return CheckResult::of(var_text(c.s, name) == want);
  });
}

}  // namespace kx
