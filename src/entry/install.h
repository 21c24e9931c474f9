// What the entry layer adds to every session: its field checks.
#pragma once

namespace kx::entry {

// Registers the entry layer with the program (before any session starts).
void register_entry();

}  // namespace kx::entry
