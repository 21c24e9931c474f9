// MENUSELECT: the item's check, the steps around its action, and the action
// registered for it (or the not-yet-available box).
#include <string>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/ui/messages.h"
#include "shell/background.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/terminal_rows.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

WorkAreas& areas(Session& s) { return s.part<WorkAreas>(); }

// Tables 43 and 42 around the items of "Opções", standing on the terminal's row.
void open_settings(Session& s) {
  (void)abertura(s, table::Office);
  (void)ensure_terminal_row(s, table::Configuration);  // a failure is told where it happens
}
// The tables close in the reverse order open_settings opened them.
void close_settings(Session& s) {
  (void)areas(s).close(table::Configuration);
  (void)areas(s).close(table::Office);
}

void reopen_contributors(Session& s) { (void)abertura(s, table::Contributors); }

}  // namespace

std::string not_available_text() { return std::string("Função ainda não disponível nesta versão"_cp); }

// The values are written into the first record of the Office table under a record lock, using
// rec_lock_in with 5. The Office table is closed afterwards whatever the result.
bool store_office(Session& s, const std::vector<std::string_view>& names) {
  if (!report_status(s, abertura(s, table::Office))) return false;
  Area* a = areas(s).area(table::Office);
  // An empty table, or a lock that was not obtained, returns false with nothing written.
  bool ok = a && a->go_top().ok() && !a->eof() && rec_lock_in(s, a, 5).ok();
  if (ok) {
    Status st;
    // The first failed replace stops the rest, and its message goes to the store notices.
    for (auto n : names)
      if (st.ok()) st = a->replace(n, s.vars().get(n));
    (void)a->unlock();
    if (!st.ok()) {
      store_notices(s).message(st.message());
      ok = false;
    }
  }
  (void)areas(s).close(table::Office);
  return ok;
}

bool menu_select(Session& s, int id) {
  using namespace main_step;
  Vars& v = s.vars();
  // OPCAO_1 is set even for an id the menu does not have.
  v.set("OPCAO_1", Value(id));
  int pulldown = 0;
  const MenuCommand* c = main_menu_decl().find(id, &pulldown);
  if (!c) return false;
  v.set("NPOSMENU", Value(pulldown));
  // A failing check ends the item before any table is opened or closed.
  if (c->check && !c->check(s)) return false;

  const MenuSteps steps = c->steps;
  if (steps & OfficeSettings) open_settings(s);
  if (steps & WithoutContributors) (void)areas(s).close(table::Contributors);
  MenuOutcome outcome = MenuOutcome::Done;
  if (const MenuAction* action = s.part<MenuActions>().find(kMainMenu, id)) {
    outcome = (*action)(s);
  } else {
    mens(s, msg::kFramedQuietBox, not_available_text());
  }
  // The contributors reopen even after Stopped or Exit, because the action may have reopened or
  // closed them on its own.
  if (steps & WithoutContributors) reopen_contributors(s);  // whatever the action did
  // Exit returns at once, so the caption, background and storing steps and close_settings are all
  // skipped.
  if (outcome == MenuOutcome::Exit) return true;

  // Stopped skips every redraw and the storing of office fields, but it still falls through to
  // closing the settings tables.
  if (outcome != MenuOutcome::Stopped) {
    MainMenu& m = s.part<MainMenu>();
    // These steps apply only while a bar exists, and rebuilding comes before refreshing captions
    // so the new bar shows current settings.
    if ((steps & RebuildBar) && m.bar) *m.bar = create_main_menu(s);
    if ((steps & SettingCaptions) && m.bar) refresh_setting_captions(s, main_menu_decl(), *m.bar);
    if ((steps & PrintCaptions) && m.bar) monta_itens(s, *m.bar);
    if (steps & Background) draw_background(s);
    if (!c->office_fields.empty()) (void)store_office(s, c->office_fields);
  }
  if (steps & OfficeSettings) close_settings(s);
  return false;
}

}  // namespace kx
