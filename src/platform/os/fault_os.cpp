/*
 * Wraps another Os so tests can make chosen calls fail and simulate a crash in which later changes
 * are silently lost. Every call goes through enter or hit_and_count, which bumps a per-operation
 * counter and matches armed faults by operation and path ending. Changing calls then ask dropped,
 * which applies the crash rule and latches crashed_; once latched they report success without
 * reaching the base Os. FaultFile, a friend, routes file calls through the same counters, so a
 * file must not outlive its FaultOs. Clocks and environment can be overridden without touching the
 * base.
 */
#include "platform/os/fault_os.h"

#include <cctype>
#include <string_view>

namespace kx {
namespace {

// Operation name used in the Status built by enter; "?" only for a value outside the listed
// enumerators.
const char* op_name(FaultOs::Op op) {
  using Op = FaultOs::Op;
  switch (op) {
    case Op::Open: return "open";
    case Op::Read: return "read";
    case Op::Write: return "write";
    case Op::Truncate: return "truncate";
    case Op::Sync: return "sync";
    case Op::Lock: return "lock";
    case Op::Unlock: return "unlock";
    case Op::Close: return "close";
    case Op::List: return "list";
    case Op::Stat: return "stat";
    case Op::Mkdir: return "mkdir";
    case Op::Rmdir: return "rmdir";
    case Op::Unlink: return "unlink";
    case Op::Rename: return "rename";
    case Op::SyncDir: return "sync_dir";
    case Op::FreeSpace: return "free_space";
    case Op::FsType: return "fs_type";
    case Op::CurrentDir: return "getcwd";
    case Op::Spawn: return "spawn";
    case Op::Wait: return "wait";
  }
  return "?";
}

// Compares the last end.size() bytes one by one with std::tolower: "/d/IMP.DBF" ends with
// "imp.dbf". An empty end matches any path.
bool ends_with_any_case(std::string_view path, std::string_view end) {
  if (end.size() > path.size()) return false;
  path.remove_prefix(path.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(end[i])))
      return false;
  return true;
}

}  // namespace

// A File of a FaultOs: forwards to the real file, or with no real file (one
// created after a crash) holds nothing and accepts everything.
class FaultFile final : public File {
 public:
  using Op = FaultOs::Op;
  FaultFile(FaultOs& os, std::unique_ptr<File> base, std::string path)
      : os_(os), base_(std::move(base)), path_(std::move(path)) {}

  const std::string& path() const override { return path_; }

  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t size) override {
    if (Status s = os_.enter(Op::Read, path_); !s.ok()) return s;
    // A file created after the crash reads as empty: zero bytes, no error.
    if (!base_) return std::size_t{0};
    return base_->read_at(offset, buf, size);
  }

  Status write_at(std::uint64_t offset, std::string_view data) override {
    // Uses hit_and_count rather than enter so a short write can put half the bytes first: 10 bytes
    // leave 5 in the file, then the errno is reported. The count includes this failed write, which
    // moves the Writes crash rule too.
    if (const FaultOs::Fault* f = os_.hit_and_count(Op::Write, path_)) {
      if (f->short_write && base_ && !os_.crashed_) (void)base_->write_at(offset, data.substr(0, data.size() / 2));
      return Status::from_errno(f->error, "write", path_);
    }
    // A write that hits no fault is counted for the crash rule; after the crash it reports success
    // and the file keeps its old bytes.
    if (os_.dropped(Op::Write) || !base_) return {};
    return base_->write_at(offset, data);
  }

  Result<std::uint64_t> size() override {
    if (!base_) return std::uint64_t{0};
    return base_->size();
  }

  Result<FileInfo> info() override {
    if (!base_) return FileInfo{true, false, 0, 0, 0, 0};
    return base_->info();
  }

  Status truncate(std::uint64_t size) override {
    if (Status s = os_.enter(Op::Truncate, path_); !s.ok()) return s;
    if (os_.dropped(Op::Truncate) || !base_) return {};
    return base_->truncate(size);
  }

  Status sync(SyncKind kind) override {
    if (Status s = os_.enter(Op::Sync, path_); !s.ok()) return s;
    if (os_.dropped(Op::Sync) || !base_) return {};
    return base_->sync(kind);
  }
  // Neither counted nor dropped: a mode change always reaches the base file.
  Status set_mode(unsigned mode) override { return base_ ? base_->set_mode(mode) : Status{}; }

  Status lock(std::uint64_t offset, std::uint64_t length, LockKind kind, LockWait wait) override {
    if (Status s = os_.enter(Op::Lock, path_); !s.ok()) return s;
    // Checked after fault injection, so an armed Lock fault takes precedence; a refusal counts as
    // a call but locks nothing.
    if (os_.lock_refused()) return Status(StatusCode::Busy, "lock", path_, EAGAIN);
    if (!base_) return {};
    return base_->lock(offset, length, kind, wait);
  }

  Status unlock(std::uint64_t offset, std::uint64_t length) override {
    if (Status s = os_.enter(Op::Unlock, path_); !s.ok()) return s;
    if (!base_) return {};
    return base_->unlock(offset, length);
  }

  Status close() override {
    if (Status s = os_.enter(Op::Close, path_); !s.ok()) return s;
    if (!base_) return {};
    return base_->close();
  }

 private:
  FaultOs& os_;
  std::unique_ptr<File> base_;
  std::string path_;
};

void FaultOs::inject(const Fault& fault) {
  // seen starts at zero, so nth counts calls from the moment of arming.
  faults_.push_back({fault});
}

void FaultOs::crash_after(std::uint64_t k, CrashCount what) {
  crash_count_ = what;
  // crash_at_ is an absolute count: after 3 writes, crash_after(2) sets 5, so the 4th and 5th
  // writes land and the 6th is dropped. Neither crashed_ nor the counters are reset here.
  crash_at_ = (what == CrashCount::Writes ? counts_[index(Op::Write)] : mutations_) + k;
}

void FaultOs::use_virtual_time() {
  if (virtual_time_) return;
  // Takes the base clocks once; later calls return early, so the virtual clocks are not re-synced.
  wall_ = base_.now();
  steady_ = base_.steady_now();
  virtual_time_ = true;
}

void FaultOs::set_now(std::chrono::system_clock::time_point wall) {
  use_virtual_time();
  // Only the wall clock jumps; steady_now keeps its own virtual value.
  wall_ = wall;
}

void FaultOs::clear() {
  faults_.clear();
  crash_count_.reset();
  crashed_ = false;
  // The counters, mutations_ and crash_at_ stay, so counts keep running from the FaultOs's
  // creation.
  busy_locks_ = 0;
}

const FaultOs::Fault* FaultOs::hit_and_count(Op op, const std::string& path, const std::string& other) {
  // The call is counted before any rule is checked, whether it fails or not.
  ++counts_[index(op)];
  const Fault* hit = nullptr;
  for (Armed& a : faults_) {
    if (a.fault.op != op) continue;
    const std::string& end = a.fault.path_end;
    // A rule with a path end skips calls where neither the path nor the rename target ends with
    // it.
    if (!end.empty() && !ends_with_any_case(path, end) && !(!other.empty() && ends_with_any_case(other, end)))
      continue;
    // Every matching rule advances its own count, even after an earlier rule has already hit, so
    // the first armed rule that hits decides the error.
    const std::uint64_t n = ++a.seen;
    // With nth 2 only the second matching call fails; with and_later also every call after it.
    if (!hit && (n == a.fault.nth || (a.fault.and_later && n > a.fault.nth))) hit = &a.fault;
  }
  return hit;
}

Status FaultOs::enter(Op op, const std::string& path, const std::string& other) {
  if (const Fault* f = hit_and_count(op, path, other))
    return Status::from_errno(f->error, op_name(op), other.empty() ? path : path + " -> " + other);
  return {};
}

bool FaultOs::dropped(Op op) {
  // Once set, crashed_ stays set until clear, so each later change is dropped.
  if (crashed_) return true;
  // No crash armed: mutations are not counted at all, so mutations_ only advances while a crash
  // rule is set.
  if (!crash_count_) return false;
  if (*crash_count_ == CrashCount::Mutations) {
    // The k+1-th change from arming is the first dropped: with k = 0 the very next change is lost.
    crashed_ = ++mutations_ > crash_at_;
  } else {
    // The k-th write is the last change: a later write, or any other change
    // once k writes are done, finds the system stopped.
    const std::uint64_t writes = counts_[index(Op::Write)];
    // The current write has already been counted by hit_and_count: with crash_at_ 5, write number
    // 6 drops, while a truncate after 5 writes drops too.
    crashed_ = op == Op::Write ? writes > crash_at_ : writes >= crash_at_;
  }
  return crashed_;
}

Result<std::unique_ptr<File>> FaultOs::open(const std::string& path, OpenMode mode) {
  if (Status s = enter(Op::Open, path); !s.ok()) return s;
  const bool creates = mode == OpenMode::Create || mode == OpenMode::CreateExclusive;
  // Only creating opens count as a change; Read and ReadWrite opens never drop.
  if (creates && dropped(Op::Open)) {
    // The file may not be created any more: use the one there, or none.
    auto info = base_.stat(path);
    if (!info.ok()) return info.status();
    if (!info->exists)
      return std::unique_ptr<File>(std::make_unique<FaultFile>(*this, nullptr, path));
    if (mode == OpenMode::CreateExclusive) return Status::from_errno(EEXIST, "open", path);
    // The existing file is opened as ReadWrite so the base is not asked to create anything after
    // the crash.
    mode = OpenMode::ReadWrite;
  }
  auto f = base_.open(path, mode);
  if (!f.ok()) return f.status();
  return std::unique_ptr<File>(std::make_unique<FaultFile>(*this, std::move(f).value(), path));
}

Result<std::vector<std::string>> FaultOs::list(const std::string& dir) {
  if (Status s = enter(Op::List, dir); !s.ok()) return s;
  // Queries are fault-injected but never dropped: they do not change the file system.
  return base_.list(dir);
}

Result<FileInfo> FaultOs::stat(const std::string& path) {
  if (Status s = enter(Op::Stat, path); !s.ok()) return s;
  return base_.stat(path);
}

Status FaultOs::mkdir(const std::string& path) {
  if (Status s = enter(Op::Mkdir, path); !s.ok()) return s;
  return dropped(Op::Mkdir) ? Status{} : base_.mkdir(path);
}

Status FaultOs::rmdir(const std::string& path) {
  if (Status s = enter(Op::Rmdir, path); !s.ok()) return s;
  return dropped(Op::Rmdir) ? Status{} : base_.rmdir(path);
}

Status FaultOs::unlink(const std::string& path) {
  if (Status s = enter(Op::Unlink, path); !s.ok()) return s;
  return dropped(Op::Unlink) ? Status{} : base_.unlink(path);
}

Status FaultOs::rename(const std::string& from, const std::string& to) {
  if (Status s = enter(Op::Rename, from, to); !s.ok()) return s;
  return dropped(Op::Rename) ? Status{} : base_.rename(from, to);
}

Status FaultOs::sync_dir(const std::string& dir) {
  if (Status s = enter(Op::SyncDir, dir); !s.ok()) return s;
  return dropped(Op::SyncDir) ? Status{} : base_.sync_dir(dir);
}

Result<std::uint64_t> FaultOs::free_space(const std::string& path) {
  if (Status s = enter(Op::FreeSpace, path); !s.ok()) return s;
  return base_.free_space(path);
}

Result<FsType> FaultOs::fs_type(const std::string& path) {
  if (Status s = enter(Op::FsType, path); !s.ok()) return s;
  return base_.fs_type(path);
}

Result<std::string> FaultOs::current_dir() {
  if (Status s = enter(Op::CurrentDir, ""); !s.ok()) return s;
  return base_.current_dir();
}

Result<ProcessId> FaultOs::spawn(const SpawnRequest& request) {
  if (Status s = enter(Op::Spawn, request.program); !s.ok()) return s;
  return base_.spawn(request);
}

Result<ExitStatus> FaultOs::wait(ProcessId pid) {
  if (Status s = enter(Op::Wait, std::to_string(pid)); !s.ok()) return s;
  return base_.wait(pid);
}

std::optional<std::string> FaultOs::env(const std::string& name) {
  // An entry set by unset_env holds nullopt and hides the real variable instead of falling back to
  // the base.
  if (auto it = env_.find(name); it != env_.end()) return it->second;
  return base_.env(name);
}

std::chrono::system_clock::time_point FaultOs::now() { return virtual_time_ ? wall_ : base_.now(); }

std::chrono::steady_clock::time_point FaultOs::steady_now() {
  return virtual_time_ ? steady_ : base_.steady_now();
}

void FaultOs::sleep_for(std::chrono::milliseconds d) {
  // Real time: sleeps in the base. Virtual time: both clocks move by exactly d and nothing waits.
  if (!virtual_time_) return base_.sleep_for(d);
  wall_ += d;
  steady_ += d;
}

}  // namespace kx
