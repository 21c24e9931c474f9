#include "store/restore_swap.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "store/catalog_fields.h"
#include "store/table_paths.h"
#include "store/tables.h"
#include "store/xbase/table.h"

namespace kx {
namespace {

constexpr std::string_view kLockName = "SWAP.LCK", kJournal = "SWAP.TXT";
constexpr std::string_view kScratchPrefix = "KXREST";
// The previous generation set aside, parked in the scratch folder until the commit.
constexpr std::string_view kParked = "ANTES";

struct Journal {
  std::vector<int> in, out;
};

std::string encode(const Journal& j) {
  std::string text;
  char line[32];
  for (int n : j.in) {
    std::snprintf(line, sizeof line, "IN %02d\n", n);
    text += line;
  }
  for (int n : j.out) {
    std::snprintf(line, sizeof line, "OUT %02d\n", n);
    text += line;
  }
  return text;
}

Result<Journal> decode(std::string_view text, const std::string& path) {
  Journal j;
  std::istringstream in{std::string(text)};
  std::string word;
  int n = 0;
  while (in >> word >> n) {
    if (n < table::FirstDeclaration || n > table::LastDeclaration || (word != "IN" && word != "OUT"))
      return Status(StatusCode::Corruption, "read", path, 0, S("linha inválida no diário da recuperação"_cp));
    (word == "IN" ? j.in : j.out).push_back(n);
  }
  if (!in.eof()) return Status(StatusCode::Corruption, "read", path, 0, S("diário da recuperação ilegível"_cp));
  return j;
}

// Moves the file of `folder` called `name` (any case) into `aside`; Ok when
// there is none.
Status set_aside(Os& os, const std::string& folder, const std::string& aside, const std::string& name) {
  auto found = find_in_folder(os, folder, name);
  if (!found.ok()) return found.status().code() == StatusCode::NotFound ? Status() : found.status();
  // What is set aside is never replaced: a file of that name there already
  // is the one this swap moved (a file in the folder now came after it).
  if (file_exists(os, join_path(aside, TIRA_DIR(*found))))
    return Status(StatusCode::Exists, "rename", *found, 0,
                  S("já há outra cópia em KXANTES: confira a pasta antes de abri-la"_cp));
  return os.rename(*found, join_path(aside, TIRA_DIR(*found)));
}

Status set_aside_indexes(Os& os, const std::string& folder, const std::string& aside, int n) {
  for (const std::string& index : declared_index_files(join_path(folder, declaration_file(n))))
    if (Status st = set_aside(os, folder, aside, index); !st.ok()) return st;
  return {};
}

// Carries out a committed journal; each step can be done again.
Status complete(Os& os, const std::string& folder, const std::string& scratch) {
  const std::string journal_path = join_path(scratch, kJournal);
  auto text = read_file(os, journal_path);
  if (!text.ok()) return text.status();
  auto j = decode(*text, journal_path);
  if (!j.ok()) return j.status();
  const std::string aside = join_path(folder, kSetAsideFolder);
  if (Status st = make_folders(os, aside); !st.ok()) return st;
  for (int n : j->in) {
    const std::string name = declaration_file(n), fresh = join_path(scratch, name);
    // While the new file is still in the scratch folder, the one in place is the old one.
    if (file_exists(os, fresh)) {
      if (Status st = set_aside(os, folder, aside, name); !st.ok()) return st;
      if (Status st = os.rename(fresh, join_path(folder, name)); !st.ok()) return st;
    }
    if (Status st = set_aside_indexes(os, folder, aside, n); !st.ok()) return st;
  }
  for (int n : j->out) {
    if (Status st = set_aside(os, folder, aside, declaration_file(n)); !st.ok()) return st;
    if (Status st = set_aside_indexes(os, folder, aside, n); !st.ok()) return st;
  }
  if (Status st = os.sync_dir(aside); !st.ok()) return st;
  if (Status st = os.sync_dir(folder); !st.ok()) return st;
  if (Status st = os.unlink(journal_path); !st.ok()) return st;
  return os.sync_dir(scratch);
}

// Every declaration table of the folder held alone, so a swap is completed
// while nobody has one of them open; Busy naming the first in use.
Result<std::vector<std::unique_ptr<Table>>> hold_all(Os& os, const std::string& folder) {
  std::vector<std::unique_ptr<Table>> held;
  auto names = list_matching(os, folder, declaration_pattern());
  if (!names.ok()) return names.status();
  for (const std::string& name : *names) {
    if (declaration_number(name) == 0) continue;
    auto t = Table::open(os, join_path(folder, name), Share::Exclusive);
    if (!t.ok()) return t.status();
    held.push_back(std::move(t).value());
  }
  return held;
}

// Every file of the scratch folder but its lock, then the lock file and the
// folder.  The generation set aside before this restore (parked in the
// scratch folder until the commit) goes back to KXANTES when the restore
// was never committed, and goes for good when it was.
Status clear_scratch(Os& os, const std::string& folder, const std::string& scratch, bool committed) {
  const std::string parked = join_path(scratch, kParked), aside = join_path(folder, kSetAsideFolder);
  if (folder_exists(os, parked)) {
    if (!committed && !folder_exists(os, aside)) {
      if (Status st = os.rename(parked, aside); !st.ok()) return st;
      if (Status st = os.sync_dir(folder); !st.ok()) return st;
    } else if (Status st = remove_folder(os, parked); !st.ok()) {
      return st;
    }
  }
  auto names = os.list(scratch);
  if (!names.ok()) return names.status().code() == StatusCode::NotFound ? Status() : names.status();
  for (const std::string& name : *names)
    if (name != kLockName)
      if (Status st = os.unlink(join_path(scratch, name)); !st.ok() && st.code() != StatusCode::NotFound) return st;
  if (Status st = os.unlink(join_path(scratch, kLockName)); !st.ok() && st.code() != StatusCode::NotFound) return st;
  return os.rmdir(scratch);
}

// A scratch folder whose lock this terminal holds: its journal completed,
// then the folder removed.
Status settle(Os& os, const std::string& folder, const std::string& scratch) {
  const bool committed = file_exists(os, join_path(scratch, kJournal));
  if (committed) {
    auto held = hold_all(os, folder);
    if (!held.ok()) return held.status();
    if (Status st = complete(os, folder, scratch); !st.ok()) return st;
  }
  // The folder is whole: a scratch folder that will not go is left for later.
  (void)clear_scratch(os, folder, scratch, committed);
  return {};
}

}  // namespace

std::string declaration_file(int n) { return declaration_base(n) + ".DBF"; }

int declaration_number(std::string_view name) {
  const std::string up = cp850::upper(name);
  if (up.size() != 11 || !up.starts_with("IMP") || up.substr(5) != std::string(year_suffix()) + ".DBF") return 0;
  const char a = up[3], b = up[4];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  const int n = (a - '0') * 10 + (b - '0');
  return n >= table::FirstDeclaration && n <= table::LastDeclaration ? n : 0;
}

Result<std::unique_ptr<RestoreScratch>> RestoreScratch::make(Os& os, const std::string& folder,
                                                             std::string_view terminal) {
  const std::string path = join_path(folder, std::string(kScratchPrefix) + std::string(terminal));
  const std::string lock_path = join_path(path, kLockName);
  if (folder_exists(os, path)) {
    auto lock = os.open(lock_path, OpenMode::Create);
    if (!lock.ok()) return lock.status();
    if (Status st = (*lock)->lock(0, 1, LockKind::Exclusive, LockWait::Try); !st.ok()) return st;
    if (Status st = settle(os, folder, path); !st.ok()) return st;
  }
  if (Status st = os.mkdir(path); !st.ok()) return st;
  auto lock = os.open(lock_path, OpenMode::CreateExclusive);
  if (!lock.ok()) return lock.status();
  if (Status st = (*lock)->lock(0, 1, LockKind::Exclusive, LockWait::Try); !st.ok()) return st;
  return std::unique_ptr<RestoreScratch>(new RestoreScratch(os, folder, path, std::move(lock).value()));
}

RestoreScratch::~RestoreScratch() {
  if (lock_) (void)remove();
}

Status RestoreScratch::swap_in(const std::vector<int>& in, const std::vector<int>& out) {
  // One generation set aside: the previous one is parked in the scratch
  // folder (back in place if this restore never commits, gone once it has).
  const std::string aside = join_path(folder_, kSetAsideFolder);
  if (auto found = find_in_folder(os_, folder_, kSetAsideFolder); found.ok()) {
    if (Status st = os_.rename(*found, join_path(path_, kParked)); !st.ok()) return st;
    if (Status st = os_.sync_dir(folder_); !st.ok()) return st;
  }
  // The commit: the journal written whole beside its name, synced, renamed.
  const std::string journal = join_path(path_, kJournal);
  if (Status written = replace_file(os_, journal, encode(Journal{in, out})); !written.ok()) {
    if (!file_exists(os_, journal)) return written;
    committed_ = true;  // renamed into place, its folder not synced
    return pending(written);
  }
  committed_ = true;
  // The caller holds every table: a failed step is tried once more before
  // the swap is left to the next opening.
  Status st = complete(os_, folder_, path_);
  if (!st.ok()) st = complete(os_, folder_, path_);
  if (!st.ok()) return pending(st);
  completed_ = true;
  return {};
}

Status RestoreScratch::pending(const Status& st) {
  // Committed but not carried out: the journal stays for the next opening.
  return Status(st.code(), st.op(), st.path(), st.os_error(),
                st.message() + std::string(" (a recuperação será completada na próxima abertura da pasta)"_cp));
}

Status RestoreScratch::remove() {
  if (!lock_) return {};
  // A swap committed and not carried out keeps its folder for the next opening.
  Status st = committed_ && !completed_ ? Status() : clear_scratch(os_, folder_, path_, committed_);
  (void)lock_->close();
  lock_.reset();
  return st;
}

Status finish_interrupted_restores(Os& os, const std::string& folder) {
  auto names = list_matching(os, folder, std::string(kScratchPrefix) + "*", Entries::Folders);
  if (!names.ok()) return names.status().code() == StatusCode::NotFound ? Status() : names.status();
  Status first;
  for (const std::string& name : *names) {
    const std::string scratch = join_path(folder, name);
    // Without its lock file the scratch folder is being made or removed.
    const std::string lock_path = join_path(scratch, kLockName);
    auto lock = os.open(lock_path, OpenMode::ReadWrite);
    if (!lock.ok()) continue;
    // A restore running: while it extracts, the folder is as it was; once
    // it swaps (a journal), the folder is read only after the swap, waited
    // for a while (a swap is a few renames).
    Status got = (*lock)->lock(0, 1, LockKind::Exclusive, LockWait::Try);
    if (!got.ok() && !file_exists(os, join_path(scratch, kJournal))) continue;
    const auto until = os.steady_now() + std::chrono::seconds(30);
    while (!got.ok() && got.code() == StatusCode::Busy && os.steady_now() < until) {
      os.sleep_for(std::chrono::milliseconds(100));
      got = (*lock)->lock(0, 1, LockKind::Exclusive, LockWait::Try);
    }
    if (!got.ok()) {
      if (first.ok())
        first = Status(StatusCode::Busy, "lock", scratch, 0,
                       S("uma recuperação de dados está em andamento em outro terminal"_cp));
      continue;
    }
    // The lock must be that of the file still there (not of one removed meanwhile).
    auto mine = (*lock)->info();
    auto there = os.stat(lock_path);
    if (!mine.ok() || !there.ok() || !there->exists || mine->inode != there->inode || mine->device != there->device)
      continue;
    if (Status st = settle(os, folder, scratch); !st.ok() && first.ok()) first = st;
  }
  return first;
}

bool restore_pending(Os& os, const std::string& folder) {
  auto names = list_matching(os, folder, std::string(kScratchPrefix) + "*", Entries::Folders);
  if (!names.ok()) return false;
  for (const std::string& name : *names)
    if (file_exists(os, join_path(join_path(folder, name), kJournal))) return true;
  return false;
}

}  // namespace kx
