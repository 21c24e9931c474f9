// Item 28, "Cadastro SELIC": the monthly SELIC rates of the program folder
// typed in, one month at a time.
#pragma once

#include "shell/menu_registry.h"

namespace kx {

class Session;

// CAD_UFIR: the first month without a rate proposed; a month looked up as
// its month or year is changed; "Confirma a alteração ?" Sim stores it
// (one row per month, appended under the table lock when new), Não edits
// again, Ignore leaves.
MenuOutcome cad_ufir(Session& s);

}  // namespace kx
