// An Os that counts the calls made through it, by kind, and passes each on
// to another Os.  A count of system calls per operation does not move from
// one machine to the next (unlike a time), and over a network share each
// call is a round trip: tests hold the table engine to budgets of calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/os/os.h"

namespace kx {

class CountingOs final : public Os {
 public:
  enum class Call : std::size_t {
    Open, Read, Write, Size, Truncate, Sync, Lock, Unlock, Close, Info,  // on files
    Stat, List, Mkdir, Rmdir, Unlink, Rename, SyncDir, Other,             // on the file system
    Count_
  };
  static constexpr std::size_t kCalls = static_cast<std::size_t>(Call::Count_);

  explicit CountingOs(Os& base) : base_(base) {}

  std::uint64_t count(Call c) const { return counts_[static_cast<std::size_t>(c)]; }
  // Every call that reaches the system (environment and clock reads excluded).
  std::uint64_t total() const;
  void reset() { counts_.fill(0); }
  // "read 1, lock 2" for the calls made since the last reset, in the order of Call.
  std::string summary() const;

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  Result<std::vector<std::string>> list(const std::string& dir) override;
  Result<FileInfo> stat(const std::string& path) override;
  Status mkdir(const std::string& path) override;
  Status rmdir(const std::string& path) override;
  Status unlink(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status sync_dir(const std::string& dir) override;
  Result<std::uint64_t> free_space(const std::string& path) override;
  Result<FsType> fs_type(const std::string& path) override;
  Result<std::string> current_dir() override;
  Result<ProcessId> spawn(const SpawnRequest& request) override;
  Result<ExitStatus> wait(ProcessId pid) override;
  Result<bool> printer_ready(const std::string& path) override { return base_.printer_ready(path); }
  Status configure_serial(const std::string& path) override { return base_.configure_serial(path); }
  std::optional<std::string> env(const std::string& name) override { return base_.env(name); }
  std::chrono::system_clock::time_point now() override { return base_.now(); }
  std::chrono::steady_clock::time_point steady_now() override { return base_.steady_now(); }
  void sleep_for(std::chrono::milliseconds d) override { base_.sleep_for(d); }

  void tally(Call c) { ++counts_[static_cast<std::size_t>(c)]; }

  // Tests: runs `hook` before each lock call goes on (with the file's path),
  // so a test can act at the moment another opening waits for a lock.
  void before_lock(std::function<void(const std::string& path)> hook) { before_lock_ = std::move(hook); }
  void run_before_lock(const std::string& path) {
    if (before_lock_) before_lock_(path);
  }

  // Benchmarks only: syncs (of files and folders) are counted but not made,
  // to show what durability costs.  Never for real data.
  void skip_syncs(bool on) { skip_syncs_ = on; }
  bool skipping_syncs() const { return skip_syncs_; }

 private:
  Os& base_;
  bool skip_syncs_ = false;
  std::function<void(const std::string&)> before_lock_;
  std::array<std::uint64_t, kCalls> counts_{};
};

}  // namespace kx
