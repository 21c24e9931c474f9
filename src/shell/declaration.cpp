// The declaration session (DECLARA): the main-menu items that run it, the
// turns of the CPF prompt, the work of items 12, 13, 51 and 63 on the
// contributor chosen, and for the declaration (item 11) the contributor
// loaded, the session's keys, its menu until a leave answer and the save
// or the leaving without it.  Also the session's variables declared and
// released, and the items registered on the main menu.
#include "shell/declaration.h"

#include "platform/core/cp850.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/calculator.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/windows.h"
#include "shell/background.h"
#include "shell/declaration_internal.h"
#include "shell/dollar_converter.h"
#include "shell/help.h"
#include "shell/identifiers.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/declaration_copy.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/xbase/area.h"

namespace kx {
using namespace declaration_detail;

namespace {

using namespace kx::literals;

// Item 51 before the prompt: the printout chosen must be in this version,
// and the print selection over the contributors (QUECON not 1) needs no
// prompt.  True: the item ended here.
bool print_before_prompt(Session& s) {
  const auto* print_selection = find_part(s, part::kPrintSelection);
  if (!print_selection) {
    mens(s, msg::kFramedQuietBox, not_available_text());
    return true;
  }
  if (const auto* ready = find_part(s, part::kPrintReady); ready && !(*ready)(s)) return true;
  if (number(s, "QUECON") != 1) {  // the print selection over the contributors
    (*print_selection)(s);
    return true;
  }
  return false;
}

// A turn of the prompt: the contributor window, the keys' line, GET_CODIGO.
Chosen prompt_turn(Session& s) {
  Vars& v = vars(s);
  contributor_window(s);
  (void)master(s);
  v.set("TEM_USO", Value(0));
  v.set("LRECUPERA", Value(false));
  store_notices(s).bottom("F1 Nome F2 CPF F3 Stat F4 Recu F5 Cor.IR F6 Detal F7 Pasta F8 TLM F11 Pendência"_cp);
  const Chosen chosen = get_codigo(s);
  store_notices(s).bottom("");
  return chosen;
}

// Items 51, 12, 13 and 63: their own work on the contributor chosen.
void item_work(Session& s, int item, Chosen chosen) {
  const Chosen load = chosen == Chosen::Recover ? Chosen::Recover : Chosen::Existing;
  if (item == 51) {
    // One contributor printed: loaded (or recovered), the batch, the copies closed.
    if (inic_var(s, load)) {
      (*find_part(s, part::kPrintSelection))(s);
      close_work_copies(s);
    }
    return;
  }
  const auto* work = find_part(s, item == 12   ? part::kPostings
                                  : item == 13 ? part::kCheck
                                               : part::kSend);
  if (!work) {
    mens(s, msg::kFramedQuietBox, not_available_text());
  } else if (item == 63) {
    if (inic_var(s, load)) {
      (*work)(s);
      close_work_copies(s);
    }
  } else {
    (*work)(s);
  }
}

// Screen switches while a screen is read: the screen ends, GIRO shows the
// one asked for (F12 only with rural activity).
void bind_screen_keys(Session& s, HotKeys::Scope& keys) {
  for (int n = 1; n <= 12; ++n) {
    auto to = [&s, n](HotKeyContext& c) {
      if (c.field.empty() || (n == 12 && !rural(s))) return;  // only while a screen is read
      s.vars().set("TECLAMUDA", Value(true));
      s.vars().set("NT", Value(n));
      c.end_read = true;
    };
    keys.bind(n <= 10 ? key::f(n) : n == 11 ? key::F11 : key::F12, to);
    if (n == 11) keys.bind(key::alt_f(1), to);
  }
}

// The declaration's keys: the save (Alt+W), the screen switches, the
// calculator, the dollar converter, the help, the index, the clock of the
// time spent and the contributor's line.
HotKeys::Scope declaration_keys(Session& s, std::int64_t began) {
  auto keys = s.part<HotKeys>().push("declaration");
  keys.bind(key::alt_letter('W'), [&s, began](HotKeyContext&) { sal_dec(s, began); });
  bind_screen_keys(s, keys);
  keys.bind(key::alt_letter('S'), calculator_hot_key(s));
  // The dollar converter on an amount: for a sale value, in its month of sale.
  keys.bind(key::alt_letter('U'), [&s](HotKeyContext& c) {
    if (!c.value || c.value->type() != Type::N) return;
    int month = 1;
    if (c.field == "VAL_ALI" && s.vars().has("DATA_ALI") && s.vars().get("DATA_ALI").type() == Type::D &&
        !s.vars().get("DATA_ALI").date().is_empty())
      month = s.vars().get("DATA_ALI").date().month();
    if (auto reais = dollar_converter(s, c.value->number(), month)) c.put = Value(*reais);
  });
  keys.bind(key::alt_f(2), [&s](HotKeyContext& c) { mos_help(s, c.field); });
  keys.bind(key::alt_letter('I'), [&s](HotKeyContext& c) { index_bar(s, c, 1); });
  keys.bind(key::alt_letter('H'), [&s](HotKeyContext& c) { index_bar(s, c, 2); });
  // The clock of the time spent: paused and restarted.
  keys.bind(key::alt_letter('T'), [&s](HotKeyContext&) {
    const bool paused = s.vars().get("SEMHORA").logical();
    vetempo(s);
    s.vars().set("SEMHORA", Value(!paused));
    store_notices(s).bottom(paused ? S("Tempo de uso contando"_cp) : S("Tempo de uso parado (Alt T)"_cp));
  });
  keys.bind(key::alt_letter('Q'), [&s](HotKeyContext& c) {
    c.console.screen().write(0, 0, std::string(80, ' '), Attr{0x70});
    c.console.screen().write(0, 1, trim(CONTAPONTO(text(s, "CPF"))) + "  " + text(s, "NOMECONTR"), Attr{0x70});
  });
  return keys;
}

// The declaration's menu until a leave answer that holds: leaving without
// saving is asked again when the last save did not finish, and a save
// that fails keeps the declaration open.
void menu_until_leave(Session& s, MenuBar& bar, MenuPosition& pos, std::int64_t began) {
  Vars& v = vars(s);
  HotKeys& hot = s.part<HotKeys>();
  for (;;) {
    while (text(s, "INI") == "N") {
      const int id = bar.run(console_of(s), pos, &hot);
      if (id == 0) continue;  // Esc stays in the declaration's menu
      if (menu2select(s, id, began)) break;
    }
    // A save that did not finish keeps the declaration open: its copies
    // hold what was typed, and leaving without saving is refused.
    auto rec = read_session_record(s);
    const bool unfinished = rec.ok() && *rec && (*rec)->state == SessionState::Saving;
    if (text(s, "INI") == "I" && unfinished &&
        avisosn(s, {S("A última gravação não terminou. Sai assim mesmo?"_cp),
                    S("(F4 recupera depois o que foi digitado)"_cp)}, AskKind::YesNo)
                .text() != "S") {
      v.set("INI", Value("N"));
      continue;
    }
    if (text(s, "INI") == "S" && !salvatudo(s, true, began)) {
      v.set("INI", Value("N"));
      continue;
    }
    return;
  }
}

// Item 11 on the contributor chosen: loaded, its menu until it is left.
// True: the session ends (left with "Ignore"); false: the prompt again.
bool declaration_turn(Session& s, Chosen chosen) {
  const std::int64_t began = stamp(s);
  if (!inic_var(s, chosen)) {
    // Not opened here: no mark of this terminal stays on it.
    if (Status st = clear_mark(s, text(s, "CPF")); !st.ok()) report_status(s, st);
    return false;
  }
  vars(s).set("INI", Value("N"));
  MenuBar bar = build_menu_bar(s, declaration_menu_decl(has_dependents(s)), MenuColours::from_spec(text(s, "CORMENU")));
  MenuPosition pos{chosen == Chosen::New ? 6 : 1, 1};
  auto keys = declaration_keys(s, began);
  // The fields left on the screens reach the work copies while the menu runs.
  struct Entry {
    EntryOpen& e;
    explicit Entry(EntryOpen& x) : e(x) { e.open = true; }
    ~Entry() { e.open = false; }
  } entry(s.part<EntryOpen>());
  menu_until_leave(s, bar, pos, began);
  console_of(s).screen().write(0, 0, std::string(80, ' '), Attr{0x07});
  s.part<Windows>().close(kSlot);
  draw_background(s);
  if (text(s, "INI") != "I") return false;
  if (Status st = clear_mark(s, text(s, "CPF")); !st.ok()) report_status(s, st);
  close_work_copies(s);
  return true;
}

// The end of the session: the contributor shown gets ORDEM 0, the window
// and the variables go.
void end_session(Session& s) {
  if (Area* a = master(s); a && !text(s, "CPF").empty()) {
    (void)a->set_order(1);
    if (a->seek(Value(text(s, "CPF"))).ok() && a->found() && rec_lock_in(s, a, 5).ok()) {
      const Status st = a->replace("ORDEM", Value(0));
      (void)a->unlock();  // the write's failure is told next
      (void)report_status(s, st);
    }
    (void)a->set_order(2);
  }
  s.part<Windows>().close(kSlot);
  store_notices(s).bottom("");
  release_declaration_variables(s);
  vars(s).release("FILTRO_TLM");
  vars(s).release("ORDEM_LISTA");
}

}  // namespace

MenuOutcome declara(Session& s) {
  Vars& v = vars(s);
  const int item = number(s, "OPCAO_1");
  if (item == 51 && print_before_prompt(s)) return MenuOutcome::Done;
  // (Item 63's warning is its menu check's.)
  begin_declarations(s);
  v.set("CPF", Value(text(s, "ULT_CPF")));
  v.declare("FILTRO_TLM", Value(false));
  v.declare("ORDEM_LISTA", Value(1));
  v.set("LCAL", Value(5));
  v.set("CCAL", Value(10));
  for (;;) {
    const Chosen chosen = prompt_turn(s);
    if (chosen == Chosen::Esc || chosen == Chosen::None) break;
    v.set("ULT_CPF", Value(text(s, "CPF")));
    if (item != 11) {
      item_work(s, item, chosen);
      break;
    }
    if (declaration_turn(s, chosen)) break;
  }
  end_session(s);
  return MenuOutcome::Done;
}

void begin_declarations(Session& s) {
  Vars& v = vars(s);
  close_work_copies(s);
  declare_declaration_variables(s);
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Value>>{
           {"SO_SIMPLES", Value("S")}, {"CAL_AUTO", Value(1)}, {"INDALERTA", Value(10)}, {"USAPADRAO", Value("S")},
           {"DECJUDI", Value("S")}, {"DAY_TRADE", Value("1")}, {"BEM_NRO", Value(1)}, {"RVAR_NRO", Value(1)},
           {"TIPO_BEM", Value(1)}})
    if (v.has(name)) v.set(name, value);
  // A save of this terminal cut short is completed before anything is loaded.
  complete_interrupted_save(s);
}

void end_declarations(Session& s) {
  s.part<Windows>().close(kSlot);
  store_notices(s).bottom("");
  close_work_copies(s);
  release_declaration_variables(s);
}

void register_declaration_actions(Session& s) {
  for (int item : {11, 12, 13, 51, 63}) s.part<MenuActions>().add(kMainMenu, item, declara);
  s.part<MenuActions>().add(kMainMenu, 26, tip_grav);
}

}  // namespace kx
