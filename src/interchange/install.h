// What the interchange layer adds to every session: the export of the
// declaration in hand and the authority folder's menu item.
#pragma once

namespace kx::interchange {

// Registers the interchange layer with the program (before any session starts).
void register_interchange();

}  // namespace kx::interchange
