// korvex backup and korvex restore.
#pragma once

#include <span>
#include <string>

#include "shell/cli.h"

namespace kx {

extern const char* const kBackupUsage;
extern const char* const kRestoreUsage;
int backup_command(CommandIo& io, std::span<const std::string> args);
int restore_command(CommandIo& io, std::span<const std::string> args);

}  // namespace kx
