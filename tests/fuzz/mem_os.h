// An Os whose files live in memory, for the fuzz targets: one flat folder
// (names without '/'; "" and "." are the folder itself), locks always
// granted, a clock that stands still.  It makes no system call, so a target
// runs the engine's own file code over the fuzzer's bytes at full speed.
//
// Like a real system, an open File keeps its contents after the name is
// removed or renamed over.  A write that would grow a file past kMaxFile
// fails as a full disk does (a damaged header may name any offset).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/os/os.h"

namespace kx::fuzz {

class MemOs final : public Os {
 public:
  static constexpr std::uint64_t kMaxFile = 1u << 20;

  // One file's contents, held through a shared_ptr by its name in files_ and by every MemFile
  // opened on it, so unlink or rename only drops the name's reference while open handles keep
  // reading and writing the same bytes.
  struct Data {
    std::string bytes;
    // Taken from inodes_ by put, so every put, even one replacing an existing name, gives the file
    // a new identity that stat and info report alongside device 1.
    std::uint64_t inode;
  };

  // Puts a file in place (replacing any of that name).
  void put(const std::string& name, std::string bytes) {
    // A fresh Data is assigned rather than the old bytes overwritten, so handles opened before
    // keep the previous contents.
    files_[name] = std::make_shared<Data>(Data{std::move(bytes), ++inodes_});
  }
  // The contents of a file ("" when missing).
  std::string get(const std::string& name) const {
    auto it = files_.find(name);
    // Returns a copy, so later writes through an open handle do not change it.
    return it == files_.end() ? std::string() : it->second->bytes;
  }

  // Read and ReadWrite need the file to exist; any other mode creates a missing file empty through
  // put, and CreateExclusive fails with Exists when the name is taken. Only a Read handle is
  // refused writes and truncation.
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override {
    if (is_folder(path)) return Status(StatusCode::Invalid, "open", path);
    auto it = files_.find(path);
    if (mode == OpenMode::CreateExclusive && it != files_.end()) return Status(StatusCode::Exists, "open", path);
    if (it == files_.end()) {
      if (mode == OpenMode::Read || mode == OpenMode::ReadWrite) return Status(StatusCode::NotFound, "open", path);
      put(path, {});
      it = files_.find(path);
    }
    return std::unique_ptr<File>(new MemFile(path, it->second, mode != OpenMode::Read));
  }

  Result<std::vector<std::string>> list(const std::string& dir) override {
    if (!is_folder(dir)) return Status(StatusCode::NotFound, "list", dir);
    std::vector<std::string> names;
    // Every file is listed whatever folder was named, since there is only the one flat folder.
    for (const auto& [name, data] : files_) names.push_back(name);
    return names;  // a std::map: already in byte order
  }
  Result<FileInfo> stat(const std::string& path) override {
    FileInfo info;
    if (is_folder(path)) {
      info.exists = info.is_dir = true;
      return info;
    }
    auto it = files_.find(path);
    // A missing file is not an error: the info comes back with exists left at its default.
    if (it == files_.end()) return info;
    info.exists = true;
    info.size = it->second->bytes.size();
    info.device = 1;
    info.inode = it->second->inode;
    return info;
  }
  Status mkdir(const std::string& path) override { return Status(StatusCode::Denied, "mkdir", path); }
  Status rmdir(const std::string& path) override { return Status(StatusCode::Denied, "rmdir", path); }
  Status unlink(const std::string& path) override {
    if (files_.erase(path) == 0) return Status(StatusCode::NotFound, "unlink", path);
    return {};
  }
  Status rename(const std::string& from, const std::string& to) override {
    auto it = files_.find(from);
    if (it == files_.end()) return Status(StatusCode::NotFound, "rename", from);
    // The shared_ptr is copied before the erase so the Data survives; files_[to] then replaces any
    // file of that name, whose open handles keep their old bytes.
    auto data = it->second;
    files_.erase(it);
    files_[to] = std::move(data);
    return {};
  }
  Status sync_dir(const std::string&) override { return {}; }
  Result<std::uint64_t> free_space(const std::string&) override { return kMaxFile; }
  Result<FsType> fs_type(const std::string&) override { return FsType{0, "memory", false}; }
  Result<std::string> current_dir() override { return std::string("."); }

  Result<ProcessId> spawn(const SpawnRequest& r) override { return Status(StatusCode::Denied, "spawn", r.program); }
  Result<ExitStatus> wait(ProcessId) override { return Status(StatusCode::Invalid, "wait", ""); }

  std::optional<std::string> env(const std::string&) override { return std::nullopt; }
  std::chrono::system_clock::time_point now() override {
    // A fixed instant, so anything stamped with the time is the same on every run.
    return std::chrono::system_clock::time_point(std::chrono::seconds(1367280000));  // 2013-04-30
  }
  std::chrono::steady_clock::time_point steady_now() override { return steady_; }
  // Nothing blocks: sleeping only moves the steady clock that steady_now returns, so timed waits
  // in the engine pass at once and the same way each run.
  void sleep_for(std::chrono::milliseconds d) override { steady_ += d; }

 private:
  class MemFile final : public File {
   public:
    MemFile(std::string path, std::shared_ptr<Data> data, bool writable)
        : path_(std::move(path)), data_(std::move(data)), writable_(writable) {}
    const std::string& path() const override { return path_; }
    Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t size) override {
      // close empties data_, so every operation after close returns Invalid through closed().
      if (!data_) return closed("read");
      const std::string& b = data_->bytes;
      // Reading at or past the end gives 0 bytes rather than an error; a read crossing the end is
      // cut short, e.g. 10 bytes asked at offset 95 of a 100-byte file copy 5.
      if (offset >= b.size()) return std::size_t{0};
      const std::size_t n = std::min<std::uint64_t>(size, b.size() - offset);
      std::memcpy(buf, b.data() + offset, n);
      return n;
    }
    Status write_at(std::uint64_t offset, std::string_view data) override {
      if (!data_) return closed("write");
      if (!writable_) return Status(StatusCode::Denied, "write", path_);
      // Checked so the sum cannot overflow: offset is first held to at most kMaxFile, then the
      // size is compared with the room left. With kMaxFile at 1,048,576, 8 bytes at offset
      // 1,048,572 fail.
      if (offset > kMaxFile || data.size() > kMaxFile - offset) return Status(StatusCode::NoSpace, "write", path_);
      std::string& b = data_->bytes;
      // Writing past the end fills the gap with zero bytes, as a sparse file reads back.
      if (b.size() < offset + data.size()) b.resize(offset + data.size(), '\0');
      std::memcpy(b.data() + offset, data.data(), data.size());
      return {};
    }
    Result<std::uint64_t> size() override {
      if (!data_) return closed("size");
      return std::uint64_t{data_->bytes.size()};
    }
    Status truncate(std::uint64_t size) override {
      if (!data_) return closed("truncate");
      if (!writable_) return Status(StatusCode::Denied, "truncate", path_);
      if (size > kMaxFile) return Status(StatusCode::NoSpace, "truncate", path_);
      data_->bytes.resize(size, '\0');
      return {};
    }
    Status sync(SyncKind) override { return data_ ? Status() : closed("sync"); }
    Status lock(std::uint64_t, std::uint64_t length, LockKind kind, LockWait) override {
      if (!data_) return closed("lock");
      // Locks are never contended; only a zero length, or an exclusive lock through a read-only
      // handle, is refused.
      if (length == 0 || (kind == LockKind::Exclusive && !writable_)) return Status(StatusCode::Invalid, "lock", path_);
      return {};
    }
    Status unlock(std::uint64_t, std::uint64_t) override { return data_ ? Status() : closed("unlock"); }
    Status close() override {
      if (!data_) return closed("close");
      // Drops only this handle's reference; the file stays in place under its name.
      data_.reset();
      return {};
    }
    Result<FileInfo> info() override {
      if (!data_) return closed("fstat");
      FileInfo i;
      i.exists = true;
      i.size = data_->bytes.size();
      i.device = 1;
      i.inode = data_->inode;
      return i;
    }

   private:
    Status closed(const char* op) const { return Status(StatusCode::Invalid, op, path_); }
    std::string path_;
    std::shared_ptr<Data> data_;
    bool writable_;
  };

  // Only "", "." and "./" name the folder; any other path is used as a file name exactly as given.
  static bool is_folder(const std::string& path) { return path.empty() || path == "." || path == "./"; }

  std::map<std::string, std::shared_ptr<Data>> files_;
  std::uint64_t inodes_ = 0;
  std::chrono::steady_clock::time_point steady_{};
};

}  // namespace kx::fuzz
