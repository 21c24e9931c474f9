// The direct donation to a child and adolescent fund made in the
// declaration (complete model): what may still be given, the window that
// asks for the fund and the value, and the payment row each gift appends.
#pragma once

namespace kx {
class Session;
}

namespace kx::tax {

// The window, repeated until Esc, Tab or Shift+Tab; a positive value
// appends a payment of code 39 to work copy 26 and recomputes.  Closes at
// once with its message when nothing can be given.
int direct_donation(Session& s);  // the key that left it

}  // namespace kx::tax
