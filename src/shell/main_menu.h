// The main menu bar: its seven pull-downs declared as data (menu_registry.h),
// the captions that show settings (the print selection, automatic sending,
// the drive of the backups), the checks some items make before their action,
// and the steps MENUSELECT runs around every action.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/ui_menu.h"
#include "shell/menu_registry.h"

namespace kx {

class Session;

inline constexpr int kMainPulldowns = 7;
inline constexpr int kBackupPulldown = 6;
// The registry's name of the main menu.
inline constexpr std::string_view kMainMenu = "MAIN";

// Steps around a main-menu action (bits of MenuCommand::steps).
namespace main_step {
// Tables 43 and 42 (on the terminal's row) open around the action, closed
// after it whatever it did.
inline constexpr MenuSteps OfficeSettings = 1u << 0;
// Table 9 closed before the action and opened again after it, whatever it did.
inline constexpr MenuSteps WithoutContributors = 1u << 1;
// After it: the print-selection captions (MONTA_ITENS).
inline constexpr MenuSteps PrintCaptions = 1u << 2;
// After it: the captions that show a setting derived again.
inline constexpr MenuSteps SettingCaptions = 1u << 3;
// After it: the whole bar made again (its colours changed).
inline constexpr MenuSteps RebuildBar = 1u << 4;
// After it: the background screen drawn again.
inline constexpr MenuSteps Background = 1u << 5;
}  // namespace main_step

// The main menu's declaration.
const MenuDecl& main_menu_decl();

// CREATEMAINMENU: the bar in the colours of CORMENU, captions built from the
// session variables (MONTA_ITENS included).
MenuBar create_main_menu(Session& s);

// The pull-down (1-7) holding item `id`; 0 for an unknown identifier.
int pulldown_of(int id);

// MONTA_ITENS: clamps the print selection (QUEIMP 1-15, QUEMOD and QUEPAG to
// the lists the chosen report uses, QUECON 1-5, NRO_VIAS 1-9), stores the
// captions of items 41-47 in ITEM1..ITEM7 and puts them on the bar.
void monta_itens(Session& s, MenuBar& bar);

// Captions that show a setting.
std::string auto_send_caption(Session& s);    // item 61 (OPTTRAN)
std::string status_send_caption(Session& s);  // item 62 (SOESTE)
std::string compress_all_caption(Session& s);    // item 73 (XDRIVE)
std::string uncompress_all_caption(Session& s);  // item 74 (XDRIVE)

// Checks made before an item's action; false ends the item.
bool check_print_file(Session& s);        // item 52: this terminal's "NAO DOS" file made before
bool check_send_one(Session& s);          // item 63: the authority folder, then a warning
bool check_send_many(Session& s);         // items 64, 65
bool check_authority_folder_note(Session& s);  // item 67: the note on an empty folder
bool check_backup_drive(Session& s);      // items 73, 74: the drive letter asked

// Registers the actions of the items the shell owns (exit, colours,
// reindexing, the sending and archiver settings).
void register_shell_menu_actions(Session& s);

}  // namespace kx
