#include "shell/program.h"
#include "shell/backup.h"
#include "shell/subsystems.h"

#include <exception>
#include <stdexcept>
#include <ostream>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/term/keys.h"
#include "platform/os/os.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/background.h"
#include "shell/declaration.h"
#include "shell/help.h"
#include "shell/cli.h"
#include "shell/colours.h"
#include "shell/main_menu.h"
#include "platform/ui/messages.h"
#include "shell/session_vars.h"
#include "shell/shell_notices.h"
#include "shell/startup.h"
#include "shell/terminal_run.h"
#include "platform/ui/windows.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/reorg.h"
#include "store/xbase/work_areas.h"
#include "store/tables.h"

namespace kx {
namespace {

using namespace kx::literals;

void clear_screen(Session& s) { console_of(s).screen().clear(); }

// The start refused: another copy on this terminal number (the folder list
// is held), or the failure that stopped it, named with its file and cause.
void refuse_start(Session& s, const Status& st) {
  if (st.code() == StatusCode::Busy)
    (void)avisosn(s, "O programa KORVEX no terminal " + s.vars().c("NUSU") + std::string(" está em uso"_cp), AskKind::Ok);
  else if (st.code() == StatusCode::Corruption)
    tell_damaged_table(s, st);
  else {
    note_for_stderr(s, st.message());
    (void)avisosn(s, {std::string("Não foi possível abrir os arquivos do programa:"_cp), st.message()}, AskKind::Ok);
  }
  clear_screen(s);
}

}  // namespace

std::optional<int> start_up(Session& s, std::string_view argument) {
  Vars& v = s.vars();
  // 1-2. Console and table defaults, the session variables.
  s.part<WorkAreas>().set_hide_deleted(true);
  if (!v.has("NUSU")) declare_program_variables(s);
  install_shell_notices(s);
  register_shell_menu_actions(s);
  register_backup_actions(s);
  register_declaration_actions(s);
  run_installers(s);
  // 3. Window slots 1-10.
  Windows& w = s.part<Windows>();
  for (int slot = 1; slot <= 10; ++slot) w.define(slot, 48, 112, 7, 0, 0, 24, 79, 0);
  // 4-5. Terminal number and program folder.
  v.set("NUSU", Value(terminal_number(s, argument)));
  set_program_folder(s);
  // A folder path the tables cannot hold whole would be stored cut and
  // looked for in vain at every start: refused before anything is written.
  if (const std::string folder = v.c("ROTADEF"); !path_fits(folder)) {
    const std::string text = "Caminho da pasta do programa com mais de " + std::to_string(kPathWidth) +
                             " caracteres: " + folder;
    note_for_stderr(s, text);
    (void)avisosn(s, {text, "Use uma pasta de caminho mais curto (KVHOME)."}, AskKind::Ok);
    clear_screen(s);
    return 1;
  }
  // The single-instance check comes before anything is written: the
  // terminal's folder list, held exclusively for the whole run, refuses a
  // second copy on this terminal number.
  if (Status st = open_folder_list(s); !st.ok()) {
    refuse_start(s, st);
    return 1;
  }
  // Damaged tables are named before anything is written.
  if (!check_program_tables(s)) {
    clear_screen(s);
    return 1;
  }
  // 6-7. Colours, calendar.
  (void)criacor(s);
  set_calendar(s);
  // 8-9. The terminal's configuration.
  if (!configura(s)) {
    mens(s, msg::kFramedBox, "Arquivo de configuraçao sendo usado no momento"_cp);
    clear_screen(s);
    return 1;
  }
  load_configuration(s);
  if (!check_folder_tables(s)) {
    clear_screen(s);
    return 1;
  }
  // 10. The background screen.
  draw_background(s);
  // 11. Backup reminder.
  const bool go_to_backup = backup_reminder(s);
  // 12. Office settings.
  (void)load_office_settings(s);
  // 13-14. Current and work folders.
  if (!check_current_folder(s)) {
    clear_screen(s);
    return 1;
  }
  set_folder_prefixes(s);
  // 15. The message window's colours.
  w.set_colour(10, 1, static_cast<int>(v.n("COR_TEL2").to_int64()));
  w.set_colour(10, 2, static_cast<int>(v.n("COR_TEL1").to_int64()));
  w.set_colour(10, 3, static_cast<int>(v.n("COR_TEL2").to_int64()));
  // 16. Printer set-up.
  (void)load_printer_setup(s);
  // 17. The print-selection lists are declared with the session variables.
  // 18. Open everything (the folder list stays open, exclusively).
  if (Status st = open_everything(s, /*progress=*/true); !st.ok()) {
    refuse_start(s, st);
    return 1;
  }
  // 19. The current folder in the folder list.
  (void)list_current_folder(s);
  (void)s.part<WorkAreas>().select(table::FolderList);
  // A save of this terminal a crash cut short is completed before anything loads.
  complete_interrupted_save(s);
  (void)s.part<WorkAreas>().select(table::FolderList);
  // 20. Menu positions and working values.
  for (auto name : {"ULTESC", "ULTPOS", "POSVER", "POSHOR", "OPCAO_1"}) v.set(name, Value(1));
  close_kept_window(s);
  mens(s, MensArgs{});
  v.set("NRO_VIAS", Value(1));
  v.set("VIAS_CAR", Value("1"));
  v.set("NROLINHAS", Value(60));
  v.set("CAL_AUTO", Value(true));
  v.set("JA_CALC", Value(false));
  for (auto name : {"REND_REAL", "DEDU_REAL", "LCAX_REAL", "IMPO_REAL", "IMPDEV_REAL", "IMPAPAG", "IMPREC_REAL"})
    v.set(name, Value(0));
  // 21. Today's agenda alerts.
  (void)collect_alerts(s);
  // 22. The menu bar.
  MainMenu& menu = s.part<MainMenu>();
  menu.bar = create_main_menu(s);
  // 23. The contributor master of the current folder.
  (void)abertura(s, table::Contributors);
  // 24-25.
  v.set("TELA", Value(6));
  v.set("NPOSMENU", Value(go_to_backup ? kBackupPulldown : 1));
  draw_background(s);
  return std::nullopt;
}

int menu_loop(Session& s) {
  MainMenu& menu = s.part<MainMenu>();
  Vars& v = s.vars();
  HotKeys& hot = s.part<HotKeys>();
  while (true) {
    const int wanted = static_cast<int>(v.n("NPOSMENU").to_int64());
    if (wanted != menu.pos.pulldown) menu.pos = MenuPosition{wanted, 1};
    int id = 0;
    {
      // F1 and Alt+H on the bar: the general help.
      auto help_keys = hot.push("main menu");
      for (int k : {key::F1, key::AltH}) help_keys.bind(k, [&s](HotKeyContext&) { txt_help(s, "GERAL"); });
      id = menu.bar->run(console_of(s), menu.pos, &hot);
    }
    v.set("NPOSMENU", Value(menu.pos.pulldown));
    if (id == 0) continue;  // Esc on the bar: the bar stays
    try {
      if (menu_select(s, id)) return 0;
    } catch (const std::overflow_error&) {
      // A value too large for any number (an amount beyond what can be
      // computed): the item ends with a message and the program goes on.
      mens(s, msg::kFramedBox, "Valor grande demais: o cálculo não pôde ser feito"_cp);
      draw_background(s);
    }
    if (pulldown_of(id)) menu.pos.pulldown = static_cast<int>(v.n("NPOSMENU").to_int64());
  }
}

int run_program(Session& s, std::string_view argument) {
  if (auto end = start_up(s, argument)) return *end;
  return menu_loop(s);
}

bool rotsaida(Session& s, int id) {
  Vars& v = s.vars();
  if (id == 91 && avisosn(s, std::string("Confirma saída do programa?"_cp), AskKind::YesNo).text() != "S") return false;
  (void)store_configuration(s, exit_configuration_fields());
  if (id == 18) {
    mens(s, msg::kKept, "Encerrando...");
    // The folder's own tables are closed first: the reorganisation takes
    // each one alone.
    fecha_todo(s);
    (void)s.part<WorkAreas>().close(table::Contributors);
    (void)reorg(s, v.c("ROTADOANO"), ReorgMode::OnExit);
    close_kept_window(s);
  }
  (void)s.part<WorkAreas>().close_all();
  clear_screen(s);
  return true;
}

int korvex_main(CommandIo& io, const std::string& terminal) {
  // A terminal number that is not one or two digits would name another
  // terminal's files: refused before anything is shown or written.
  const auto env = posix_os().env("TERMINAL");
  const std::string given = env ? *env : terminal;
  if ((env || !trim(terminal).empty()) && !valid_terminal_number(given)) {
    io.err << "korvex: the terminal number must be one or two digits: \"" << given << "\"\n";
    return 2;
  }
  return run_on_terminal(io, "korvex", [&](Session& s) { return run_program(s, terminal); });
}

}  // namespace kx
