/*
 * Menus are kept as declared data: items are looked up by id, turned into a MenuBar whose settings
 * captions are derived from the session, and later refreshed in place. Actions are kept apart in a
 * map keyed by menu name and item id, and they are found by the same pair.
 */
#include "shell/menu_registry.h"

#include "platform/core/cp850.h"
#include "platform/core/session.h"

namespace kx {

using namespace kx::literals;

// Id 0 marks separator rows, so it is refused at once. Otherwise the first item with the id wins,
// and its pull-down is reported 1-based: an item in the second pull-down sets *pulldown to 2.
const MenuCommand* MenuDecl::find(int id, int* pulldown) const {
  if (id == 0) return nullptr;
  for (std::size_t p = 0; p < pulldowns.size(); ++p)
    for (const MenuCommand& c : pulldowns[p].items)
      if (c.id == id) {
        if (pulldown) *pulldown = static_cast<int>(p + 1);
        return &c;
      }
  return nullptr;
}

MenuBar build_menu_bar(Session& s, const MenuDecl& menu, MenuColours colours) {
  std::vector<Pulldown> bar;
  for (const MenuPulldownDecl& p : menu.pulldowns) {
    Pulldown out{std::string(p.caption), {}};
    for (const MenuCommand& c : p.items) {
      // A separator becomes a line row with id 0 and no help or shortcut.
      if (c.id == 0) {
        out.items.push_back(MenuItem{std::string("─"_cp), 0, "", 0});
        continue;
      }
      out.items.push_back(
          MenuItem{c.caption_of ? c.caption_of(s) : std::string(c.caption), c.shortcut, std::string(c.help), c.id});
    }
    bar.push_back(std::move(out));
  }
  return MenuBar(std::move(bar), colours);
}

void refresh_setting_captions(Session& s, const MenuDecl& menu, MenuBar& bar) {
  for (const MenuPulldownDecl& p : menu.pulldowns)
    for (const MenuCommand& c : p.items)
      if (c.caption_of)
        if (MenuItem* it = bar.item(c.id)) it->caption = c.caption_of(s);
}

void MenuActions::add(std::string_view menu, int id, MenuAction action) {
  // Indexing replaces an action already registered for the same menu and id.
  actions_[{std::string(menu), id}] = std::move(action);
}

const MenuAction* MenuActions::find(std::string_view menu, int id) const {
  auto it = actions_.find(std::pair<std::string, int>(std::string(menu), id));
  return it == actions_.end() ? nullptr : &it->second;
}

}  // namespace kx
