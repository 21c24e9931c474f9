// Waiting for what another terminal holds (a record, a table, the
// declaration's hold, the authority program's index, a print file): one
// try, then one every `step` while the limit lasts, the wait told once,
// Esc ends it.  Every lock wait of the program goes through here, so a wait
// of ten seconds is ten seconds of the Os's clock whatever the keyboard: a
// timed key wait that returns early (a key other than Esc, a key script, a
// batch command's missing keyboard) is made up by sleeping the rest.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/status.h"

namespace kx {

class Session;

struct WaitPlan {
  std::chrono::milliseconds limit{0};  // tries go on while this lasts
  bool forever = false;                // until obtained or Esc (a batch: its longest wait)
  std::chrono::milliseconds step{500};
  std::string waiting;  // told once while waiting; "" tells nothing
  bool kept = false;    // in the kept window, not on the bottom row
  // Fair turns on a hold that terminals take again and again (a folder's
  // table 1, held for each load and save): a terminal that has to wait
  // marks it with a lock on the first byte of this file, and a terminal
  // about to try while the mark is there lets the waiter go first, for at
  // most `yield`.  "" takes no turns.
  std::string turn_file;
  std::chrono::milliseconds yield{3000};
};

struct WaitResult {
  Status status;         // the last try's: Ok when obtained
  bool escaped = false;  // Esc ended the wait
  bool waited = false;   // at least one pause was made
  bool ok() const { return status.ok(); }
};

// Which failures are worth another try: Busy by default.
using RetryWhen = std::function<bool(const Status&)>;
bool busy(const Status& st);
bool busy_or_denied(const Status& st);

// Tries `attempt` as the plan says.  A kept window is closed however the
// wait ends; the bottom row is blanked when the thing is had, and left for
// the caller to tell why otherwise.
WaitResult wait_for(Session& s, const WaitPlan& plan, const std::function<Status()>& attempt,
                    const RetryWhen& retry = busy);

// One pause between tries, `step` long on the Os's clock; true when Esc was
// pressed meanwhile.
bool pause_for_turn(Session& s, std::chrono::milliseconds step);

// How long a wait "until obtained or Esc" lasts with nobody to press Esc:
// a batch command sets it; a terminal leaves it unset (waits for the user).
struct WaitPolicy {
  std::optional<std::chrono::milliseconds> longest;
};

}  // namespace kx
