// The declaration session (DECLARA): the CPF prompt, the loading of the
// contributor into the terminal's work copies, the declaration's own menu
// and the navigation between its screens, the leave question and the save.
//
// The screens, the computation and the other later pieces are reached
// through the keyed `DeclarationParts` (declaration_parts.h) the subsystems
// that own them fill.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/declaration_parts.h"
#include "shell/menu_registry.h"

namespace kx {

class Area;
class Session;

// The declaration's own menu as data (pull-downs 1-10; items 84-89 as the
// contributor has dependents or not).
const MenuDecl& declaration_menu_decl(bool with_dependents);

// DECLARA for the main-menu item in OPCAO_1: 11 the declaration; 12, 13 and
// 63 the prompt, then their work; 51 the print selection (for one
// contributor, QUECON 1, after the prompt with the contributor loaded).
MenuOutcome declara(Session& s);

// The pending save of an earlier run completed (at start-up): the notice
// "Concluindo a gravação interrompida do CPF ..." while it runs.
void complete_interrupted_save(Session& s);

// SALVA_PARC: table `n` (2-20) of the session written back alone, as it
// stands in its work copy (the rural tables: of the activity they hold).
// False, with the notice, when it could not be written.
bool salva_parc(Session& s, int n);

// VETEMPO: the time spent so far banked into TEM_USO (INI_DECLA now).
void time_spent(Session& s);

// A field of a screen left with a new value: the values of tables 1 and 9
// into their work copies, each row written only when it changed, so F4
// recovers every field left.  Nothing while no declaration is open for
// entry (item 11, its menu and screens).
void keep_typed_values(Session& s);

// The declaration session's variables declared afresh, with their starting
// values, no work copy open and a save cut short completed; and their end
// (the contributor window closed, the copies closed, the variables released).
void begin_declarations(Session& s);
void end_declarations(Session& s);
// The contributor master (table 9) of the folder in hand, opened when it is
// not; null when it cannot be.
Area* contributor_table(Session& s);
// Contributor `cpf` of the folder in hand loaded into the work copies as
// the session loads it (no screen shown); false when it is not in the
// folder or could not be loaded (the user was told).  And the copies closed.
bool load_contributor(Session& s, const std::string& cpf);
void close_contributor(Session& s);
// Send mode for contributor `cpf` of the folder in hand: loaded into the
// work copies as the session loads it (no screen shown), sent
// (the part "send"), the copies closed.  False when the contributor
// is not in the folder or could not be loaded (the user was told).
bool send_contributor(Session& s, const std::string& cpf);
// A line of the contributor window while it is open (the status of the work
// on the contributor in hand: CPF on row 2, name 3, folder 4, progress 5).
void status_line(Session& s, int row, std::string_view text);

// The descriptions of the status codes (table 66) by code.
std::map<int, std::string> status_texts(Session& s);

// Whether the contributor has dependents (persons coded below 98).
bool has_dependents(Session& s);

// The spouse's values cleared: the five values, their result I9_2, I9_3
// and I13_43 to 0, I9_4 (fetch them) "N".  Returns the variables changed.
std::vector<std::string> clear_spouse_values(Session& s);

// TIP_GRAV (item 26): the save mode, Automático (every n minutes, 1-98),
// Manual (Alt+W) or Só no Final, stored in the office settings.
MenuOutcome tip_grav(Session& s);

// Registers items 11, 12, 13, 26, 51 and 63 of the main menu.
void register_declaration_actions(Session& s);

}  // namespace kx
