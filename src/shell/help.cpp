/*
 * Finds a named help text in the HELPTXT table and hands it to the help viewer, doing nothing when
 * either HELPTXT file is absent. mostra_help either offers four subjects in a menu or takes one
 * directly and builds its name, and mos_help takes a field's name. help_text opens the table only
 * for the lookup and then restores the work area that was selected before.
 */
#include "shell/help.h"

#include <string>
#include <vector>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/term/keys.h"
#include "platform/os/paths.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/windows.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

constexpr int kHelpTable = table::HelpTexts;

// The help text, or nothing when table 45 or the name is not there.
std::optional<std::string> help_text(Session& s, const std::string& name) {
  const std::string program = folder_path(s, Folder::Program);
  Os& os = s.os();
  if (!file_exists(os, join_path(program, "HELPTXT.DBF")) || !file_exists(os, join_path(program, "HELPTXT.DBT")))
    return std::nullopt;
  WorkAreas& wa = s.part<WorkAreas>();
  // The selected work area is saved so that, once the help table is closed, the caller's selection
  // is back whatever the lookup did.
  const int before = wa.current_number();
  std::optional<std::string> text;
  // The name is sought padded to 10 characters; a miss or a TEXTO that is not text leaves text
  // empty.
  if (abertura(s, kHelpTable).ok())
    if (Area* a = wa.area(kHelpTable); a && a->seek(Value(padr(name, 10))).ok() && a->found())
      if (auto v = a->get("TEXTO"); v.ok() && v->is_text()) text = v->text();
  (void)wa.close(kHelpTable);
  (void)wa.select(before);
  return text;
}

}  // namespace

void txt_help(Session& s, std::string_view name_in) {
  // While a help window is shown, a further request is ignored.
  if (help_showing(s)) return;
  const std::string program = folder_path(s, Folder::Program);
  if (!file_exists(s.os(), join_path(program, "HELPTXT.DBF")) ||
      !file_exists(s.os(), join_path(program, "HELPTXT.DBT")))
    return;
  const std::string name = cp850::upper(trim(name_in));
  if (name.empty()) {
    mens(s, msg::kBox, " Help não encontrado..."_cp);
    return;
  }
  auto text = help_text(s, name);
  if (!text) return;
  show_help_text(s, *text);
}

void mostra_help(Session& s, int choice, std::string_view field) {
  if (choice == 0) {
    Windows& win = s.part<Windows>();
    win.define(6, int_var(s, "COR_TEL1"), int_var(s, "COR_TEL2"), int_var(s, "COR_TEL2"), 8, 25, 13, 50, 2);
    win.open(6);
    const std::string options[] = {" Geral", " Tela", " Campo", std::string(" Funções"_cp)};
    for (int i = 0; i < 4; ++i) win.write_at(6, i + 1, 1, options[i]);
    if (s.vars().has("OPCOES")) s.vars().set("OPCOES", "GTCF");
    choice = esc_opcao(s, 6, 4, 1, 24, 1, true);
  }
  switch (choice) {
    case 1: txt_help(s, "GERAL"); break;
    // A TELA of 5 gives the name TELA05.
    case 2: txt_help(s, "TELA" + strzero(int_var(s, "TELA"), 2)); break;
    case 3: mos_help(s, field); break;
    case 4: txt_help(s, "FUNCOES"); break;
    default: break;
  }
}

void mos_help(Session& s, std::string_view field) {
  std::string name(trim(field));
  // The prefix is matched in any case, so m->valor becomes valor, which txt_help then capitalises
  // to VALOR.
  if (cp850::upper(name).starts_with("M->")) name.erase(0, 3);
  txt_help(s, name);
}

}  // namespace kx
