#include "payments/install.h"

#include "payments/darf.h"
#include "payments/selic_screen.h"
#include "platform/core/session.h"
#include "platform/printing/printouts.h"
#include "platform/ui/messages.h"
#include "shell/main_menu.h"
#include "shell/subsystems.h"

namespace kx::payments {

namespace {

// The DARFs in the print batch: the dialog before the first contributor,
// each contributor's quotas, and for one contributor another kind offered
// after its output was finished (the kind chosen before pre-selected).
PrintoutRun darf_printout() {
  PrintoutRun run;
  run.before = [](Session& s) {
    reset_darf_state(s);
    s.part<DarfState>().offset = s.part<BatchAnswers>().vertical_offset;
    return darf_dialog(s);
  };
  run.each = darf_print;
  run.again = [](Session& s) {
    if (avisosn(s, "Outro tipo de DARF? (S/N)", AskKind::YesNo).text() != "S") return false;
    return darf_dialog(s);
  };
  run.marks_quotas = true;
  return run;
}

}  // namespace

void install_payments(Session& s) {
  s.part<MenuActions>().add(kMainMenu, 28, cad_ufir);
  s.part<Printouts>().runs[PrintoutKind::Darfs] = darf_printout();
}

void register_payments() { subsystems().installers.push_back(install_payments); }

}  // namespace kx::payments
