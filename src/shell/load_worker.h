// korvex load-worker (not listed in --help): a terminal's work in a loop on
// a shared folder, for the office load test and benchmark, and the check of
// the folder after such a run.
//
//   run       opens one of its own contributors as item 11 does, changes a
//             value of tables 1 and 9 to a token of its own, saves as the
//             final save does; sends it (korvex export); prices and prints
//             a quota DARF into a file (korvex darf); every Mth turn
//             recomputes its contributors (korvex calc).  One log line per
//             operation: op, ok|fail, milliseconds, CPF, token, message.
//   snapshot  the rows of every declaration table per CPF, and what
//             `korvex dbf --check` finds in the tables, before a run.
//   check     every table sound (as `korvex dbf --check`: a problem found
//             before the run is named, not counted), tables 1 and 9
//             one row per contributor, every table the rows per CPF of the
//             snapshot, every token whose save succeeded read back, no
//             contributor left marked open; with the figures of the logs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/cli.h"

namespace kx {

class Os;

extern const char* const kLoadWorkerUsage;
int load_worker_command(CommandIo& io, std::span<const std::string> args);

namespace load_detail {

// One line of a worker's log.
struct LoggedOp {
  std::string op;  // open, save, export, darf, calc, finish
  bool ok = false;
  double ms = 0;
  std::string cpf, token, message;
};
std::string log_line(const LoggedOp& op);
// Nothing when the line is not a log line.
std::optional<LoggedOp> parse_log_line(const std::string& line);

// A contributor of the folder (table 9 by CPF order) and its quotas (table 1).
struct Contributor {
  std::string cpf;
  int quotas = 0;
};
std::vector<Contributor> read_contributors(Os& os, const std::string& folder);

// The two fields a worker's save changes.
inline constexpr const char* kMasterField = "TELCELU";   // table 9, 9 characters
inline constexpr const char* kSummaryField = "NROPROCES";  // table 1

int snapshot_command(CommandIo& io, const std::string& program, const std::string& folder,
                     const std::string& file);
int check_command(CommandIo& io, const std::string& program, const std::string& folder,
                  const std::string& snapshot, const std::vector<std::string>& logs);

}  // namespace load_detail

}  // namespace kx
