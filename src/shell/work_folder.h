// Item 21 (SELAREA 1): the terminal's work folder, where its work copies,
// its session record and its print and scratch files lie, chosen and kept
// in its configuration record (CONFIG DIRTRAB).
#pragma once

#include "shell/menu_registry.h"

namespace kx {

class Session;

// Whether the work folder may go from the one in hand: not while the last
// save of this terminal is unfinished (its work copies are the only copy of
// what was typed); with a session to recover by F4 there, only after "Sim"
// (the copies stay where they are and F4 finds them once that folder is
// chosen again).
bool work_folder_may_change(Session& s);

// The folder prompt (NOVA_ROTA): the current folder shown, the new one read
// below it; Esc or an empty answer keeps it, a drive ("D:") gets its
// backslash, a longer answer must exist or be created after asking.  The
// answer becomes DIRTRAB and LOCTRAB and is stored in the terminal's record.
MenuOutcome work_folder(Session& s);

}  // namespace kx
