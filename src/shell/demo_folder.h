// korvex demo-folder: a program folder with an office's tables and a
// folder of fictitious contributors, written through the store.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/status.h"
#include "shell/cli.h"

namespace kx {

class Os;

struct DemoOptions {
  int contributors = 12;
  std::uint32_t seed = 1;
  int extra_rows = 0;        // more rows per contributor (benchmarks)
  int first_extra_rows = 0;  // more rows for the first contributor only
};

// Writes the demo office into `dir` (created when missing; refused when it
// already holds a contributor master).  The same seed gives the same bytes.
Status write_demo_folder(Os& os, const std::string& dir, const DemoOptions& options);

extern const char* const kDemoFolderUsage;
int demo_folder_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx
