#include "payments/install.h"

#include "payments/selic_screen.h"
#include "platform/core/session.h"
#include "shell/main_menu.h"
#include "shell/subsystems.h"

namespace kx::payments {

void install_payments(Session& s) { s.part<MenuActions>().add(kMainMenu, 28, cad_ufir); }

void register_payments() { subsystems().installers.push_back(install_payments); }

}  // namespace kx::payments
