// korvex calc: every contributor of a folder (or those named) recomputed as
// a final save would, and tables 1 and 9 updated with the result.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "platform/core/status.h"
#include "shell/cli.h"

namespace kx {
class Clock;
class Os;
}  // namespace kx

namespace kx::tax {

struct CalcOptions {
  std::string program;            // the program folder (CP850)
  std::string folder;             // the declarations folder (CP850)
  std::vector<std::string> cpfs;  // none: every contributor, in CPF order
  bool dry_run = false;
  int lock_seconds = 30;          // how long a table or row held elsewhere is waited for
  std::function<void()> after_reading;  // runs between reading and writing (another terminal's turn, in tests)
};

// Returns the exit status: 0 all done, 1 some contributor skipped; a folder
// that cannot be read gives a failed Status.
Result<int> recalculate(Os& os, Clock& clock, const CalcOptions& options, std::ostream& out, std::ostream& err);

// The demo office's recomputation (shell's Subsystems::recompute_folder).
Status recompute_folder(Os& os, Clock& clock, const std::string& program, const std::string& folder);

extern const char* const kCalcUsage;
int calc_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx::tax
