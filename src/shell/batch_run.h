// Running a batch command's work on a session with no terminal: the
// program's variables declared, the store's notices written to the error
// stream, and no keyboard.  Nobody is there to answer, so every question is
// refused (Não, the Esc answer) and named on the error stream; a screen that
// keeps waiting for keys ends the command instead of hanging.  The waits are
// counted per unit of work (a contributor), so a long run of small refusals
// never ends it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/session.h"
#include "shell/cli.h"

namespace kx {

class Clock;
class Os;

struct BatchOptions {
  // Answers for the store's questions, in order; a question past them is
  // refused.  A command sets them only for the questions its user answered
  // on the command line.
  std::deque<bool> answers{};
};

// Runs `body` on a fresh session over `os` and `clock`; returns its exit
// status, or 1 after an error line when it fails or throws.
int run_batch(CommandIo& io, std::string_view name, const std::function<int(Session&)>& body, Os& os,
              Clock& clock, BatchOptions options = {});
// The same on the system's OS layer and clock.
int run_batch(CommandIo& io, std::string_view name, const std::function<int(Session&)>& body,
              BatchOptions options = {});

// The unit of work the batch command on `s` starts (a contributor: "CPF
// 123.456.789-09"): what the screens said so far written on the error stream,
// and the key waits counted afresh; a screen that keeps waiting for keys ends
// the command with an error naming the unit; "" ends the last unit.  Nothing
// outside a batch.
void batch_unit(Session& s, std::string_view name);

// The program folder a batch command runs on: KVHOME when set, else the
// current folder.
std::string batch_program_folder(Os& os);
// --dir DIR of a batch command: the program folder for this process (KVHOME);
// nothing when `dir` is empty.
void use_program_folder(const std::string& dir);

// The program started for a batch command as terminal TERMINAL (else "00"),
// on the folder of declarations `folder` when one is given (else the
// terminal's current one).  Nothing when ready; else the exit status, the
// reason written on err: 2 when the program folder is not one the program
// has started in ("pasta do programa não encontrada: use --dir ou KVHOME").
std::optional<int> start_batch(Session& s, CommandIo& io, std::string_view name, const std::string& folder);

}  // namespace kx
