// Menus as data, and the actions subsystems register for their items.
//
// A menu (the main bar, a declaration's own bar) is declared once: its
// pull-downs and, per item, the identifier, the caption (or a function that
// derives it from the settings), the shortcut, the help line, the steps the
// menu's owner runs around the action, and a check that may end the item
// before it.  What an item does is registered at start-up by the subsystem
// that owns it (`MenuActions`, a session part); an item with no registered
// action tells the user that this version does not have it yet.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/ui_menu.h"

namespace kx {

class Session;

// What an action tells the steps after it.
enum class MenuOutcome {
  Done,        // the steps after the action run
  Stopped,     // the item ended early; the steps after it are skipped
  Exit,        // the program ends
};

using MenuAction = std::function<MenuOutcome(Session&)>;

// Steps around an action, as bits of `MenuCommand::steps`.  Their meaning
// belongs to the menu's owner; the main menu's are in main_menu.h.
using MenuSteps = unsigned;

struct MenuCommand {
  int id = 0;                                      // 0: a separator row
  std::string_view caption{};                      // CP850, "&" before the hot letter
  std::string (*caption_of)(Session&) = nullptr;   // a caption that shows a setting
  std::string_view help{};                         // the line on row 24
  int shortcut = 0;                                // key number choosing it anywhere
  MenuSteps steps = 0;
  bool (*check)(Session&) = nullptr;               // runs first; false ends the item there
  std::vector<std::string_view> office_fields{};   // session variables stored after it
};

struct MenuPulldownDecl {
  std::string_view caption;
  std::vector<MenuCommand> items;
};

struct MenuDecl {
  std::string_view name;  // the registry's key for this menu's actions
  std::vector<MenuPulldownDecl> pulldowns;

  // The item `id` and the pull-down (1-based) that holds it; null when the
  // menu has no such item.
  const MenuCommand* find(int id, int* pulldown = nullptr) const;
};

// The bar of a declared menu, captions derived now.
MenuBar build_menu_bar(Session& s, const MenuDecl& menu, MenuColours colours);
// Derives again every caption that shows a setting.
void refresh_setting_captions(Session& s, const MenuDecl& menu, MenuBar& bar);

// The registered actions, per menu and item (a session part).
class MenuActions {
 public:
  // Registers (or replaces) the action of item `id` of menu `menu`.
  void add(std::string_view menu, int id, MenuAction action);
  // The action, or null when none is registered.
  const MenuAction* find(std::string_view menu, int id) const;

 private:
  std::map<std::pair<std::string, int>, MenuAction, std::less<>> actions_;
};

}  // namespace kx
