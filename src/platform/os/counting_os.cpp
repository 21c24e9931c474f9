/*
 * Wraps another Os and counts calls by kind before passing each on. Every counted call goes
 * through tally, which adds one to the slot of its Call in counts_. open wraps each file it
 * returns in a CountingFile holding a reference to this CountingOs, so file calls are counted in
 * the same table, and the CountingOs must outlive those files. With skip_syncs on, file and folder
 * syncs are counted but return a default Status without reaching the base.
 */
#include "platform/os/counting_os.h"

#include <numeric>

namespace kx {
namespace {

using Call = CountingOs::Call;

// Entries are found by each Call's value, so their order must follow the enum.
constexpr const char* kNames[CountingOs::kCalls] = {"open",  "read",  "write", "fstat",  "truncate", "sync",
                                                    "lock",  "unlock", "close", "info",  "stat",     "list",
                                                    "mkdir", "rmdir", "unlink", "rename", "syncdir", "other"};

class CountingFile final : public File {
 public:
  CountingFile(CountingOs& os, std::unique_ptr<File> base) : os_(os), base_(std::move(base)) {}
  const std::string& path() const override { return base_->path(); }
  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t size) override {
    os_.tally(Call::Read);
    return base_->read_at(offset, buf, size);
  }
  Status write_at(std::uint64_t offset, std::string_view data) override {
    os_.tally(Call::Write);
    return base_->write_at(offset, data);
  }
  Result<std::uint64_t> size() override {
    os_.tally(Call::Size);
    return base_->size();
  }
  Status truncate(std::uint64_t size) override {
    os_.tally(Call::Truncate);
    return base_->truncate(size);
  }
  Status sync(SyncKind kind) override {
    os_.tally(Call::Sync);
    // The sync is counted even when skipped.
    return os_.skipping_syncs() ? Status() : base_->sync(kind);
  }
  // Mode changes are passed on without being counted.
  Status set_mode(unsigned mode) override { return base_->set_mode(mode); }
  Status lock(std::uint64_t offset, std::uint64_t length, LockKind kind, LockWait wait) override {
    os_.tally(Call::Lock);
    // The test hook runs after the tally and before the base lock, so it acts while the lock is
    // still free.
    os_.run_before_lock(base_->path());
    return base_->lock(offset, length, kind, wait);
  }
  Status unlock(std::uint64_t offset, std::uint64_t length) override {
    os_.tally(Call::Unlock);
    return base_->unlock(offset, length);
  }
  Status close() override {
    os_.tally(Call::Close);
    return base_->close();
  }
  Result<FileInfo> info() override {
    os_.tally(Call::Info);
    return base_->info();
  }

 private:
  CountingOs& os_;
  std::unique_ptr<File> base_;
};

}  // namespace

// Adds up every slot.
std::uint64_t CountingOs::total() const { return std::accumulate(counts_.begin(), counts_.end(), std::uint64_t{0}); }

std::string CountingOs::summary() const {
  std::string out;
  for (std::size_t i = 0; i < kCalls; ++i)
    if (counts_[i]) out += (out.empty() ? "" : ", ") + std::string(kNames[i]) + " " + std::to_string(counts_[i]);
  return out.empty() ? "none" : out;
}

Result<std::unique_ptr<File>> CountingOs::open(const std::string& path, OpenMode mode) {
  tally(Call::Open);
  auto f = base_.open(path, mode);
  // A failed open is counted but returns its status with no wrapper.
  if (!f.ok()) return f.status();
  // The wrapper routes this file's calls back through tally.
  return std::unique_ptr<File>(new CountingFile(*this, std::move(f).value()));
}
Result<std::vector<std::string>> CountingOs::list(const std::string& dir) {
  tally(Call::List);
  return base_.list(dir);
}
Result<FileInfo> CountingOs::stat(const std::string& path) {
  tally(Call::Stat);
  return base_.stat(path);
}
Status CountingOs::mkdir(const std::string& path) {
  tally(Call::Mkdir);
  return base_.mkdir(path);
}
Status CountingOs::rmdir(const std::string& path) {
  tally(Call::Rmdir);
  return base_.rmdir(path);
}
Status CountingOs::unlink(const std::string& path) {
  tally(Call::Unlink);
  return base_.unlink(path);
}
Status CountingOs::rename(const std::string& from, const std::string& to) {
  tally(Call::Rename);
  return base_.rename(from, to);
}
Status CountingOs::sync_dir(const std::string& dir) {
  tally(Call::SyncDir);
  // The directory sync is counted even when skipped.
  return skip_syncs_ ? Status() : base_.sync_dir(dir);
}
Result<std::uint64_t> CountingOs::free_space(const std::string& path) {
  // Free space, file system type, current folder, spawn and wait all count as Other.
  tally(Call::Other);
  return base_.free_space(path);
}
Result<FsType> CountingOs::fs_type(const std::string& path) {
  tally(Call::Other);
  return base_.fs_type(path);
}
Result<std::string> CountingOs::current_dir() {
  tally(Call::Other);
  return base_.current_dir();
}
Result<ProcessId> CountingOs::spawn(const SpawnRequest& request) {
  tally(Call::Other);
  return base_.spawn(request);
}
Result<ExitStatus> CountingOs::wait(ProcessId pid) {
  tally(Call::Other);
  return base_.wait(pid);
}

}  // namespace kx
