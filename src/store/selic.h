// The SELIC table (table 51, UFIRM: one rate per month, "YYYYMM") read
// into the months the cumulative percentage (domain/selic.h) is worked out
// from.
#pragma once

#include <vector>

#include "domain/selic.h"
#include "platform/core/status.h"

namespace kx {

class Session;

// The months of table 51 of the program folder, in key order (nothing when
// the table is missing: an empty table counts as outdated for its readers).
Result<std::vector<SelicMonth>> read_selic(Session& s);

}  // namespace kx
