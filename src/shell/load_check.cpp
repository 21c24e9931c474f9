// korvex load-worker snapshot and check: the rows of the declaration tables
// per CPF before a load run, and after it the folder checked against them
// and the workers' logs, with each operation's figures.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "shell/declaration_internal.h"
#include "shell/load_worker.h"
#include "store/table_paths.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_tool.h"

namespace kx::load_detail {
namespace {

using declaration_detail::field_text;

// Rows per CPF of one table (deleted rows left out).
using Counts = std::map<std::string, int>;
// Table file -> rows per CPF.
using Snapshot = std::map<std::string, Counts>;

// The declaration tables of the folder: IMP + two digits.
std::vector<std::string> declaration_tables(Os& os, const std::string& folder) {
  // A name passes when, in capitals, it is longer than 9 characters, starts with IMP and two
  // digits and ends in .DBF: IMP0913.DBF passes and IMP01.DBF does not. The name is kept in its
  // own case, and a folder that cannot be listed gives no tables.
  std::vector<std::string> out;
  auto names = os.list(folder);
  if (!names.ok()) return out;
  for (const std::string& n : *names) {
    const std::string u = cp850::upper(n);
    if (u.size() > 9 && u.starts_with("IMP") && u.ends_with(".DBF") && isdigit(static_cast<unsigned char>(u[3])) &&
        isdigit(static_cast<unsigned char>(u[4])))
      out.push_back(n);
  }
  return out;
}

Status count_rows(Os& os, const std::string& path, Counts& counts) {
  auto a = Area::open(os, path, Share::Shared, {});
  if (!a.ok()) return a.status();
  Status st = (*a)->go_top();
  for (; st.ok() && !(*a)->eof(); st = (*a)->skip())
    if (!(*a)->deleted()) ++counts[field_text(**a, "CPF")];
  // A failure while walking the rows takes precedence over the close result, but the table is
  // closed either way.
  const Status closed = (*a)->close();
  return st.ok() ? closed : st;
}

Result<Snapshot> take_snapshot(Os& os, const std::string& folder) {
  Snapshot snap;
  // snap[t] creates the entry before counting, so a table with no live rows still appears in the
  // snapshot with no CPFs; the first table that fails ends the snapshot.
  for (const std::string& t : declaration_tables(os, folder))
    if (Status st = count_rows(os, join_path(folder, t), snap[t]); !st.ok()) return st;
  return snap;
}

// Each field's value per CPF in a table.
Status read_values(Os& os, const std::string& path, const char* field, std::map<std::string, std::string>& out) {
  auto a = Area::open(os, path, Share::Shared, {});
  if (!a.ok()) return a.status();
  Status st = (*a)->go_top();
  for (; st.ok() && !(*a)->eof(); st = (*a)->skip())
    if (!(*a)->deleted()) out[field_text(**a, "CPF")] = field_text(**a, field);
  const Status closed = (*a)->close();
  return st.ok() ? closed : st;
}

// Problems are written as they are found and counted.
struct Findings {
  std::ostream& out;
  int count = 0;
  void add(const std::string& what) {
    // Every problem is counted, but only the first 50 are printed.
    if (++count <= 50) out << "CHECK FAILED: " << what << '\n';
  }
};

// The problems `korvex dbf --check` finds in each table of the folders, one
// line each ("TABLE\tproblem").
std::set<std::string> table_problems(Os& os, const std::vector<std::string>& folders) {
  std::set<std::string> problems;
  for (const std::string& folder : folders) {
    auto names = os.list(folder);
    if (!names.ok()) {
      problems.insert(folder + "\tcannot be listed");
      continue;
    }
    for (const std::string& n : *names) {
      if (!cp850::upper(n).ends_with(".DBF")) continue;
      const std::string path = join_path(folder, n);
      std::ostringstream out, err;
      // A table that dbf_check passes adds nothing. For a table it fails, the output and error
      // text are split into lines, and the table header, the problem count and blank lines are
      // dropped. Each remaining line is kept as path, tab, problem, so it can be compared with the
      // #check lines of a snapshot.
      if (dbf_check(os, path, out, err, declared_index_files(path)) == 0) continue;
      std::istringstream lines(out.str() + err.str());
      for (std::string l; std::getline(lines, l);)
        if (!l.starts_with("table:") && !l.ends_with("problem(s)") && !trim(l).empty())
          problems.insert(path + "\t" + l);
    }
  }
  return problems;
}

void check_rows(const Snapshot& before, const Snapshot& after, Findings& f) {
  for (const auto& [table, counts] : before) {
    auto it = after.find(table);
    const Counts none;
    const Counts& now = it == after.end() ? none : it->second;
    std::set<std::string> cpfs;
    // The CPFs of both snapshots are merged, so a CPF gone from a table counts as 0 rows and a new
    // CPF as 0 before; was 2, is 3 reports 3 rows, 2 before (doubled). Tables present only after
    // the run are not compared here.
    for (const auto& [cpf, n] : counts) cpfs.insert(cpf);
    for (const auto& [cpf, n] : now) cpfs.insert(cpf);
    for (const std::string& cpf : cpfs) {
      const int was = counts.contains(cpf) ? counts.at(cpf) : 0;
      const int is = now.contains(cpf) ? now.at(cpf) : 0;
      if (was != is)
        f.add(cp850::to_utf8(table) + " CPF " + cpf + ": " + std::to_string(is) + " rows, " + std::to_string(was) +
              (is > was ? " before (doubled)" : " before (lost)"));
    }
  }
  // The master rows: one per contributor in tables 1 and 9.
  for (const char* t : {"IMP0113.DBF", "IMP0913.DBF"}) {
    // Tables 1 and 9 must exist after the run and hold exactly one row per CPF.
    auto it = after.find(t);
    if (it == after.end()) {
      f.add(std::string(t) + " missing");
      continue;
    }
    for (const auto& [cpf, n] : it->second)
      if (n != 1) f.add(std::string(t) + " CPF " + cpf + ": " + std::to_string(n) + " rows, not one");
  }
}

// Every saved token read back in tables 9 and 1: the last save that
// succeeded, or one that failed after it (a save cut short is completed at
// the next start); never an older one.
void check_saved_values(Os& os, const std::string& folder, const std::vector<LoggedOp>& ops, Findings& f) {
  std::map<std::string, std::set<std::string>> accepted;
  for (const LoggedOp& op : ops) {
    if (op.op != "save") continue;
    auto& acc = accepted[op.cpf];
    // Saves are walked in log order, and a successful save empties the set before adding its
    // token. The sequence ok A, failed B, ok C, failed D leaves {C, D}, the only values the tables
    // may hold.
    if (op.ok) acc.clear();
    acc.insert(op.token);
  }
  std::map<std::string, std::string> master, summary, marks;
  for (const Status& st : {read_values(os, join_path(folder, "IMP0913.DBF"), kMasterField, master),
                           read_values(os, join_path(folder, "IMP0113.DBF"), kSummaryField, summary),
                           read_values(os, join_path(folder, "IMP0913.DBF"), "NUSUAT", marks)})
    if (!st.ok()) f.add("reading the saved values: " + cp850::to_utf8(st.message()));
  for (const auto& [cpf, tokens] : accepted) {
    const std::string m = master[cpf], sm = summary[cpf];
    // Both tables must hold an accepted token, and the same one; the message names the largest
    // token in set order, which need not be the last one saved.
    if (!tokens.contains(m) || !tokens.contains(sm) || m != sm)
      f.add("CPF " + cpf + ": table 9 holds '" + m + "', table 1 '" + sm + "', saved " + *tokens.rbegin());
  }
  // Any non-empty NUSUAT in table 9 is reported, whether or not that CPF was saved.
  for (const auto& [cpf, mark] : marks)
    if (!mark.empty()) f.add("CPF " + cpf + " left marked open on terminal " + mark);
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Nearest rank: k = ceil(q × n), kept within 1..n. With 10 times, q 0.5 takes the 5th smallest,
  // and q 0.99 takes ceil(9.9) = 10, the largest. The vector is a copy, so the caller's order is
  // untouched.
  const std::size_t k = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::min(v.size(), std::max<std::size_t>(k, 1)) - 1];
}

// Per operation: count, failures, p50 and p99 of every try; the causes of
// the failures, most frequent first.  Returns the failures.
int report(std::ostream& out, const std::vector<LoggedOp>& ops) {
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, int> failed;
  std::map<std::string, int> causes;
  for (const LoggedOp& op : ops) {
    // Failed tries are timed too, so the percentiles cover every try.
    times[op.op].push_back(op.ms);
    if (op.ok) continue;
    ++failed[op.op];
    // Causes are grouped by operation and the first 160 characters of the message.
    ++causes[op.op + ": " + op.message.substr(0, 160)];
  }
  char line[160];
  std::snprintf(line, sizeof line, "%-8s %8s %8s %10s %10s\n", "op", "count", "failed", "p50 ms", "p99 ms");
  out << line;
  int total = 0;
  for (const auto& [op, v] : times) {
    std::snprintf(line, sizeof line, "%-8s %8zu %8d %10.1f %10.1f\n", op.c_str(), v.size(), failed[op],
                  percentile(v, 0.5), percentile(v, 0.99));
    out << line;
    total += failed[op];
  }
  std::vector<std::pair<int, std::string>> by_count;
  for (const auto& [cause, n] : causes) by_count.emplace_back(n, cause);
  // Sorting through reverse iterators orders the causes by count, highest first, with ties in
  // descending text order; the 12 most frequent are printed.
  std::sort(by_count.rbegin(), by_count.rend());
  for (std::size_t i = 0; i < by_count.size() && i < 12; ++i)
    out << "  " << by_count[i].first << "x " << by_count[i].second << '\n';
  return total;
}

}  // namespace

int snapshot_command(CommandIo& io, const std::string& program, const std::string& folder,
                     const std::string& file) {
  auto snap = take_snapshot(posix_os(), folder);
  if (!snap.ok()) return command_failed(io, "load-worker", cp850::to_utf8(snap.status().message()));
  std::ofstream out(cp850::to_utf8(file));
  for (const auto& [table, counts] : *snap)
    for (const auto& [cpf, n] : counts) out << table << '\t' << cpf << '\t' << n << '\n';
  // A problem line already holds path, tab, problem. check_command therefore reads it back with
  // #check as the table, the path as the CPF and the problem as the count, and joins the last two
  // again.
  for (const std::string& p : table_problems(posix_os(), {program, folder})) out << "#check\t" << p << '\n';
  out.close();
  // Testing the stream after close catches a write that failed when the file was flushed.
  if (!out) return command_failed(io, "load-worker", "the snapshot cannot be written");
  return 0;
}

int check_command(CommandIo& io, const std::string& program, const std::string& folder,
                  const std::string& snapshot, const std::vector<std::string>& logs) {
  Os& os = posix_os();
  Snapshot before;
  std::ifstream in(cp850::to_utf8(snapshot));
  if (!in) return command_failed(io, "load-worker", "the snapshot cannot be read");
  std::set<std::string> checked;  // the problems of dbf --check before the run
  // Counts are parsed with atoi, so a malformed count reads as 0.
  for (std::string table, cpf, n; std::getline(in, table, '\t') && std::getline(in, cpf, '\t') &&
                                   std::getline(in, n);)
    if (table == "#check") checked.insert(cpf + '\t' + n);
    else before[table][cpf] = std::atoi(n.c_str());
  std::vector<LoggedOp> ops;
  for (const std::string& log : logs) {
    std::ifstream l(cp850::to_utf8(log));
    // A log that cannot be opened ends the check before anything is reported.
    if (!l) return command_failed(io, "load-worker", "a log cannot be read: " + cp850::to_utf8(log));
    for (std::string line; std::getline(l, line);)
      if (auto op = parse_log_line(line)) ops.push_back(*op);
  }
  const int failures = report(io.out, ops);
  Findings f{io.out};
  int known = 0;
  // Problems that dbf --check already found at snapshot time are counted as known and left out of
  // the findings; only new ones count.
  for (const std::string& p : table_problems(os, {program, folder}))
    if (checked.contains(p)) ++known;
    else f.add("dbf --check " + p);
  if (known) io.out << "dbf --check: " << known << " problem(s) found before the run too (not counted)\n";
  auto after = take_snapshot(os, folder);
  if (!after.ok()) f.add("reading the tables: " + cp850::to_utf8(after.status().message()));
  else check_rows(before, *after, f);
  check_saved_values(os, folder, ops, f);
  io.out << "operations failed: " << failures << "; folder problems: " << f.count << '\n';
  // The exit code is 0 only when no logged operation failed and the folder check found nothing.
  return failures == 0 && f.count == 0 ? 0 : 1;
}

}  // namespace kx::load_detail
