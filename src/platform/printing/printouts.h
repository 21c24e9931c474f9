// The printouts a print batch can run, registered by the subsystems that
// own them (a session part): the pages of the page printer by number, and
// the printouts that walk their own way (DARFs).  A printout not registered
// is not in this version yet.
#pragma once

#include <functional>
#include <map>

#include "platform/core/status.h"

namespace kx {

class Session;

struct Printouts {
  // FOLHA n: page n of the contributor loaded, into the open output.
  std::map<int, std::function<Status(Session&)>> pages;
  // The DARFs of the contributor loaded; false ends the batch (the dialog
  // was left).
  std::function<bool(Session&)> darf;
};

}  // namespace kx
