// The contributor register run by the print batch (what 12): its questions,
// the contributors of the batch read, filtered, ordered and printed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/printing/printouts.h"
#include "print/register.h"

namespace kx {

class Area;
class Session;

// The register's view of the contributor row `a` stands on.
RegisterEntry register_entry(Area& a, const std::map<int, std::string>& statuses);

// IMPR_CAD over the batch's contributors.  False when it was cancelled or
// its output could not be opened.
bool print_register(Session& s, BatchSet& set);

}  // namespace kx
