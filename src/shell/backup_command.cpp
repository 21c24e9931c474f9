// korvex backup / korvex restore: the verified archive of a folder's
// declaration tables, and its checked restore, without the screens.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "shell/backup_command.h"
#include "shell/backup_engine.h"
#include "shell/batch_run.h"
#include "store/catalog_fields.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {

const char* const kBackupUsage =
    "Usage: korvex backup [--folder DIR | --all] --to DIR [--dir PROGRAM_DIR] [--wait SECONDS]\n"
    "Archives the declaration tables (IMPnn13.DBF) of a folder of declarations (default: the\n"
    "terminal's current one) as DIR/IMPZIP13.zip; with --all every folder of the terminal's folder\n"
    "list, each at its own path under DIR.  Each table is read under its table lock, table 1 held\n"
    "from the first to the last, so no declaration is archived half-saved.  The archive is written\n"
    "under a temporary name, listed, extracted into a scratch folder and compared with what was\n"
    "read (sizes, CRC-32, headers) before it replaces the old one; a failure leaves the old one.\n"
    "A table held by another terminal is waited for up to --wait seconds (default 30).\n"
    "Prints one line per table: archive, table, bytes, CRC-32, rows.\n"
    "Exit status: 0 every archive verified; 1 a failure (named); 2 bad usage.\n";

const char* const kRestoreUsage =
    "Usage: korvex restore ARCHIVE --to DIR [--list] [--dir PROGRAM_DIR] [--wait SECONDS]\n"
    "Restores the declaration tables of ARCHIVE (an IMPZIP13.zip) into the folder DIR, all or\n"
    "nothing: an archive holding a link, a device, a name outside the folder or a table twice is\n"
    "refused whole; the tables are extracted into a scratch folder of DIR and checked, DIR's tables\n"
    "held alone (refused while a running terminal has a contributor of DIR open), then swapped in\n"
    "under a journal.  The tables replaced and their indexes go to DIR/KXANTES; the indexes are\n"
    "rebuilt.  --list checks the archive and lists its tables (bytes, CRC-32, rows), writing\n"
    "nothing.  Exit status: 0 done (or the archive sound); 1 a failure (named); 2 bad usage.\n";

namespace {

// wait is in seconds; archive is set only by restore's positional argument.
struct Options {
  std::string folder, to, dir, archive;
  bool all = false, list = false;
  int wait = 30;
};

Options parse(std::span<const std::string> args, bool restore) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The lambda passes the loop index by reference, so option_value reads the value that follows
    // the option.
    auto value = [&] { return option_value(args, i); };
    if (a == "--to") {
      o.to = value();
    } else if (a == "--dir") {
      o.dir = value();
    } else if (a == "--wait") {
      const std::string v = value();
      // Digits only, at most five, so stoi cannot overflow: "99999" is the largest accepted value.
      if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos)
        throw CommandError{"--wait takes a number of seconds"};
      o.wait = std::stoi(v);
    } else if (!restore && a == "--folder") {
      o.folder = value();
    } else if (!restore && a == "--all") {
      o.all = true;
    } else if (restore && a == "--list") {
      o.list = true;
    } else if (restore && !a.starts_with("--") && o.archive.empty()) {
      o.archive = cp850::from_utf8(a);
    } else {
      throw CommandError{"unknown argument " + a};
    }
  }
  if (restore && o.archive.empty()) throw CommandError{"the archive is required"};
  // --to may be left out only by restore --list, which writes nothing.
  if (o.to.empty() && !(restore && o.list)) throw CommandError{"--to DIR is required"};
  if (o.all && !o.folder.empty()) throw CommandError{"give --folder or --all, not both"};
  return o;
}

std::string absolute(Session& s, const std::string& path) {
  // A relative path is joined to the current folder; if that cannot be read, it stays relative.
  // The OS's own spelling is used when found, else the path as built.
  std::string p = BAR_FORA(forward_slashes(path));
  if (!p.starts_with("/")) {
    auto cwd = s.os().current_dir();
    if (cwd.ok()) p = join_path(*cwd, p);
  }
  auto found = find_path(s.os(), p);
  return found.ok() ? *found : p;
}

// Waits up to `seconds` for each held table, saying so once per table.
HeldFn wait_for(Session& s, CommandIo& io, std::string_view command, int seconds) {
  // The map is shared through a shared_ptr, so copies of the callback keep one deadline per table
  // name.
  auto deadlines = std::make_shared<std::map<std::string, std::chrono::steady_clock::time_point>>();
  return [&s, &io, command, seconds, deadlines](const std::string& name) {
    const auto now = s.os().steady_now();
    // The deadline is fixed the first time a name is seen held. With --wait 30, a table first held
    // at 0 s is waited for while the clock stays below 30 s; the call at 31 s returns false.
    auto [it, first] = deadlines->try_emplace(name, now + std::chrono::seconds(seconds));
    if (first)
      io.err << "korvex " << command << ": " << cp850::to_utf8(name) << " is in use on another terminal; waiting up to "
             << seconds << " s\n";
    return now < it->second;
  };
}

void print_tables(CommandIo& io, const std::string& where, const std::vector<TableCopy>& tables) {
  for (const TableCopy& t : tables) {
    // Eight lower-case hex digits, zero-padded, fit easily in the 16 bytes.
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", t.crc);
    io.out << cp850::to_utf8(where) << "\t" << t.name << "\t" << t.size << "\t" << crc << "\t" << t.rows << "\n";
  }
}

void set_program_folder_env(const Options& o) { use_program_folder(o.dir); }

}  // namespace

int backup_command(CommandIo& io, std::span<const std::string> args) {
  const Options o = parse(args, false);
  set_program_folder_env(o);
  int status = 0;
  // status holds the per-folder outcome; the lambda's result goes to run_batch.
  const int ran = run_batch(io, "backup", [&](Session& s) {
    if (auto refused = start_batch(s, io, "backup", o.folder.empty() ? std::string() : absolute(s, o.folder)))
      return status = *refused;
    const std::string to = absolute(s, o.to);
    std::vector<std::pair<std::string, std::string>> runs;  // source, target folder
    // The folder list is read while the session is still set up, before the work areas are closed.
    const std::vector<std::string> listed = o.all ? listed_folders(s) : std::vector<std::string>{};
    // Our own openings would stand in the way of completing a restore a
    // crash left in a folder.
    const std::string current = BAR_FORA(store_var(s, "LOCARQ"));
    (void)s.part<WorkAreas>().close_all();
    if (o.all) {
      for (const std::string& listed_folder : listed) {
        const std::string folder = BAR_FORA(forward_slashes(listed_folder));
        // An absolute folder such as "/srv/a" with --to "/bk" goes to "/bk/srv/a"; a relative one
        // gets a slash inserted.
        runs.push_back({folder, BAR_FORA(to + (folder.starts_with("/") ? "" : "/") + folder)});
      }
    } else {
      runs.push_back({current, to});
    }
    for (const auto& [source, target] : runs) {
      // A folder that would hold its own archive is refused and marked failed, but the other
      // folders still run.
      if (same_folder(source, target)) {
        io.err << "korvex backup: " << cp850::to_utf8(source) << ": the archive cannot go into the folder it saves\n";
        status = 1;
        continue;
      }
      if (!file_exists(s.os(), join_path(source, declaration_base(table::Contributors) + ".DBF"))) {
        io.err << "korvex backup: " << cp850::to_utf8(source) << ": no declarations here (no IMP0913.DBF)"
               << (o.all ? "; skipped\n" : "\n");
        // With --all, a folder without declarations is skipped without failing; for a single
        // folder it is a failure.
        if (!o.all) status = 1;
        continue;
      }
      if (Status st = make_folders(s.os(), target); !st.ok()) {
        io.err << "korvex backup: " << cp850::to_utf8(st.message()) << "\n";
        status = 1;
        continue;
      }
      const std::string archive = join_path(target, archive_name());
      // A new wait_for per folder gives each folder its own deadlines.
      auto done = make_verified_archive(s, source, archive, wait_for(s, io, "backup", o.wait));
      if (!done.ok()) {
        io.err << "korvex backup: " << cp850::to_utf8(source) << ": " << cp850::to_utf8(done.status().message()) << "\n";
        status = 1;
        continue;
      }
      print_tables(io, archive, *done);
    }
    return status;
  });
  // A nonzero code from run_batch wins only when no folder failed: ran 2 with status 0 gives 2,
  // and ran 0 with status 1 gives 1.
  return ran != 0 && status == 0 ? ran : status;
}

int restore_command(CommandIo& io, std::span<const std::string> args) {
  const Options o = parse(args, true);
  set_program_folder_env(o);
  int status = 0;
  const int ran = run_batch(io, "restore", [&](Session& s) {
    const std::string archive = absolute(s, o.archive);
    // --list only checks and prints; it neither starts the batch nor needs --to.
    if (o.list) {
      std::vector<std::string> skipped;
      auto checked = check_archive(s, archive, &skipped);
      if (!checked.ok()) {
        io.err << "korvex restore: " << cp850::to_utf8(checked.status().message()) << "\n";
        return status = 1;
      }
      print_tables(io, archive, *checked);
      for (const auto& n : skipped) io.err << "korvex restore: not a declaration table, passed over: " << cp850::to_utf8(n) << "\n";
      return status;
    }
    if (auto refused = start_batch(s, io, "restore", "")) return status = *refused;
    // Our own openings of the terminal's folder would hold the tables the restore replaces.
    (void)s.part<WorkAreas>().close_all();
    const std::string to = absolute(s, o.to);
    // The target folder is not created here; a missing one is a failure.
    if (!folder_exists(s.os(), to)) {
      io.err << "korvex restore: " << cp850::to_utf8(to) << ": no such folder\n";
      return status = 1;
    }
    auto done = restore_archive(s, archive, to, wait_for(s, io, "restore", o.wait));
    if (!done.ok()) {
      io.err << "korvex restore: " << cp850::to_utf8(done.status().message()) << "\n";
      return status = 1;
    }
    print_tables(io, to, done->tables);
    for (const auto& n : done->skipped) io.err << "korvex restore: not a declaration table, passed over: " << cp850::to_utf8(n) << "\n";
    return status;
  });
  // Combines the two codes in the same way as backup_command.
  return ran != 0 && status == 0 ? ran : status;
}

}  // namespace kx
