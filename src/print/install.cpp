/*
 * Hooks printing into the program: register_printing adds install_printing to the subsystem
 * installers. Each session then gets its main-menu items, its declaration parts and the register
 * printout's whole-batch run from install_printing. commands() lists the print and darf batch
 * commands.
 */
#include "print/install.h"

#include "platform/core/session.h"
#include "print/batch.h"
#include "platform/printing/printouts.h"
#include "print/printer.h"
#include "print/register_run.h"
#include "print/selection.h"
#include "shell/declaration.h"
#include "shell/main_menu.h"
#include "shell/subsystems.h"

namespace kx::print {

void install_printing(Session& s) {
  MenuActions& menu = s.part<MenuActions>();
  // Items 41 through 47, seven in all, share the select_print_item handler.
  for (int item = 41; item <= 47; ++item) menu.add(kMainMenu, item, select_print_item);
  menu.add(kMainMenu, 52, print_nao_dos_again);
  s.part<DeclarationParts>().add(part::kPrintSelection, print_selection);
  s.part<DeclarationParts>().add(part::kPrintReady, print_ready);
  s.part<Printouts>().runs[PrintoutKind::Register].whole = [](Session& x, BatchSet& set) {
    (void)print_register(x, set);
  };
}

void register_printing() { subsystems().installers.push_back(install_printing); }

std::vector<Command> commands() {
  return {{"print", "the printer test page, a folder's register, a print file's PDF", kPrintUsage, print_command},
          {"darf", "the quota DARFs of a folder for a payment date, listed or printed", kDarfUsage, darf_command}};
}

}  // namespace kx::print
