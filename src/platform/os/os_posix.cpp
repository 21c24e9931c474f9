// The Os of Linux (and other POSIX systems with open-file-description locks).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <thread>

#include "platform/core/cp850.h"
#include "platform/os/os.h"

extern char** environ;

namespace kx {
namespace {

// The largest offset the system calls accept; each offset and range is checked against it before
// it is cast to off_t.
constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Paths are CP850 inside the program and UTF-8 for the system, so every path goes through this
// before a system call.
std::string sys(const std::string& path) { return cp850::to_utf8(path); }

// The default argument reads errno when the call is made, so call it before anything else can
// change errno; where a cleanup call comes between, errno is saved first and passed in.
Status fail(std::string op, const std::string& path, int err = errno) {
  return Status::from_errno(err, std::move(op), path);
}

// Owns one descriptor; fd_ == -1 means closed, and every method checks that first so use after
// close gives Invalid instead of touching a reused descriptor number.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  const std::string& path() const override { return path_; }

  // Loops until `size` bytes are in or pread returns 0 (end of file), so a result below `size` can
  // only mean the file ended.
  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t size) override {
    if (fd_ < 0) return closed("read");
    if (offset > kMaxOffset) return Status(StatusCode::Invalid, "read", path_);
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < size) {
      // The position comes from the argument, not the descriptor, so calls at different offsets
      // never disturb each other.
      ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail("read", path_);
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  Status write_at(std::uint64_t offset, std::string_view data) override {
    if (fd_ < 0) return closed("write");
    // Rejects a write whose last byte would lie past the largest off_t, so offset + done never
    // overflows the cast below.
    if (offset > kMaxOffset - data.size()) return Status(StatusCode::Invalid, "write", path_);
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = sequential_ ? ::write(fd_, data.data() + done, data.size() - done)
                              : ::pwrite(fd_, data.data() + done, data.size() - done,
                                         static_cast<off_t>(offset + done));
      // Once pwrite reports ESPIPE, sequential_ stays set for the life of this File, and from then
      // on `offset` is ignored.
      if (n < 0 && errno == ESPIPE && !sequential_) {
        // A port or a pipe has no positions: written in sequence.
        sequential_ = true;
        continue;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail("write", path_);
      }
      // A zero count with no error would otherwise loop forever, so it ends the write as a
      // failure.
      if (n == 0) return Status(StatusCode::IoError, "write", path_, 0, std::string("gravação incompleta"_cp));
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  Result<std::uint64_t> size() override {
    if (fd_ < 0) return closed("size");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail("size", path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  Result<FileInfo> info() override {
    if (fd_ < 0) return closed("fstat");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail("fstat", path_);
    FileInfo fi;
    fi.exists = true;
    fi.size = static_cast<std::uint64_t>(st.st_size);
    fi.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    fi.device = static_cast<std::uint64_t>(st.st_dev);
    fi.inode = static_cast<std::uint64_t>(st.st_ino);
    // Keeps only the permission, setuid, setgid and sticky bits, dropping the file-type bits.
    fi.mode = static_cast<unsigned>(st.st_mode & 07777);
    return fi;
  }

  Status set_mode(unsigned mode) override {
    if (fd_ < 0) return closed("fchmod");
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0) return fail("fchmod", path_);
    return {};
  }

  Status truncate(std::uint64_t size) override {
    if (fd_ < 0) return closed("truncate");
    if (size > kMaxOffset) return Status(StatusCode::Invalid, "truncate", path_);
    // Retried on EINTR only; any other error ends the call.
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      if (errno != EINTR) return fail("truncate", path_);
    return {};
  }

  Status sync(SyncKind kind) override {
    if (fd_ < 0) return closed("sync");
    // SyncKind::Data maps to fdatasync, which may skip metadata such as times; All maps to fsync.
    int rc = kind == SyncKind::Data ? ::fdatasync(fd_) : ::fsync(fd_);
    if (rc != 0) return fail("sync", path_);
    return {};
  }

  Status lock(std::uint64_t offset, std::uint64_t length, LockKind kind, LockWait wait) override {
    if (fd_ < 0) return closed("lock");
    // OFD locks belong to the open file description, not the process, which gives the per-File
    // behaviour the interface promises; the SETLKW form blocks until the range is granted.
    return set_lock("lock", offset, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK,
                    wait == LockWait::Wait ? F_OFD_SETLKW : F_OFD_SETLK);
  }

  Status unlock(std::uint64_t offset, std::uint64_t length) override {
    if (fd_ < 0) return closed("unlock");
    // Unlocking never has to wait, so the non-blocking command is always used.
    return set_lock("unlock", offset, length, F_UNLCK, F_OFD_SETLK);
  }

  Status close() override {
    if (fd_ < 0) return closed("close");
    int fd = fd_;
    // fd_ is cleared before ::close so that a second close() and the destructor both see the File
    // as closed, even when close fails.
    fd_ = -1;
    // On Linux the descriptor is released even when close reports EINTR.
    if (::close(fd) != 0 && errno != EINTR) return fail("close", path_);
    return {};
  }

 private:
  Status closed(const char* op) const {
    return Status(StatusCode::Invalid, op, path_, 0, std::string("arquivo já fechado"_cp));
  }

  Status set_lock(const char* op, std::uint64_t offset, std::uint64_t length, short type, int cmd) {
    // Checked as length > kMaxOffset - offset so the sum cannot overflow: offset = kMaxOffset - 10
    // with length 20 gives Invalid.
    if (length == 0 || offset > kMaxOffset || length > kMaxOffset - offset)
      return Status(StatusCode::Invalid, op, path_, 0, std::string("faixa de bloqueio inválida"_cp));
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required by open-file-description locks
    while (::fcntl(fd_, cmd, &fl) != 0) {
      if (errno == EINTR) continue;
      // With the non-blocking command, a range held elsewhere is reported as EAGAIN or EACCES;
      // both become Busy.
      if (errno == EAGAIN || errno == EACCES)
        return Status(StatusCode::Busy, op, path_, errno);
      return fail(op, path_);
    }
    return {};
  }

  int fd_;
  std::string path_;
  bool sequential_ = false;
};

class PosixOs final : public Os {
 public:
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override {
    // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal; files are
    // created with 0666, which the process umask then narrows.
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
      case OpenMode::Read: flags |= O_RDONLY; break;
      case OpenMode::ReadWrite: flags |= O_RDWR; break;
      case OpenMode::Create: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::CreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    const std::string name = sys(path);
    int fd;
    do fd = ::open(name.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", path);
    return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, path));
  }

  // errno is zeroed before each readdir because a null result means both end of folder and error;
  // only a nonzero errno tells them apart.
  Result<std::vector<std::string>> list(const std::string& dir) override {
    DIR* d = ::opendir(sys(dir).c_str());  // opened close-on-exec by the C library
    if (!d) return fail("list", dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") names.push_back(cp850::from_utf8(n));
      errno = 0;
    }
    int err = errno;
    ::closedir(d);
    if (err != 0) return fail("list", dir, err);
    // std::string ordering compares chars as unsigned bytes, which gives the byte-value order the
    // interface promises.
    std::sort(names.begin(), names.end());
    return names;
  }

  Result<FileInfo> stat(const std::string& path) override {
    struct stat st {};
    if (::stat(sys(path).c_str(), &st) != 0) {
      // ENOENT (missing) and ENOTDIR (a component is not a folder) both mean the path is absent,
      // reported as Ok with exists == false.
      if (errno == ENOENT || errno == ENOTDIR) return FileInfo{};
      return fail("stat", path);
    }
    FileInfo info;
    info.exists = true;
    info.is_dir = S_ISDIR(st.st_mode);
    // Folders report size 0 whatever the system says.
    info.size = info.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
    info.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    info.mode = static_cast<unsigned>(st.st_mode & 07777);
    return info;
  }

  Status mkdir(const std::string& path) override {
    if (::mkdir(sys(path).c_str(), 0777) != 0) return fail("mkdir", path);
    return {};
  }

  Status rmdir(const std::string& path) override {
    if (::rmdir(sys(path).c_str()) != 0) return fail("rmdir", path);
    return {};
  }

  Status unlink(const std::string& path) override {
    if (::unlink(sys(path).c_str()) != 0) return fail("unlink", path);
    return {};
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(sys(from).c_str(), sys(to).c_str()) != 0) return fail("rename", from + " -> " + to);
    return {};
  }

  // The folder is opened and fsynced so its entries reach the device; EINVAL and EROFS mean the
  // file system cannot do that and count as Ok.
  Status sync_dir(const std::string& dir) override {
    int fd = ::open(sys(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail("sync_dir", dir);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL && err != EROFS) return fail("sync_dir", dir, err);
    return {};
  }

  Result<std::uint64_t> free_space(const std::string& path) override {
    struct statvfs vfs {};
    if (::statvfs(sys(path).c_str(), &vfs) != 0) return fail("free_space", path);
    // Free blocks available to an unprivileged user times the fragment size: 1000 blocks of 4096
    // bytes give 4096000.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
  }

  // A value with bit 31 set can come back sign-extended to 64 bits; the mask restores the 32-bit
  // number so fs_type_of_magic can match it.
  Result<FsType> fs_type(const std::string& path) override {
    struct statfs fs {};
    if (::statfs(sys(path).c_str(), &fs) != 0) return fail("fs_type", path);
    // f_type is signed on some ABIs; the numbers are 32-bit.
    return fs_type_of_magic(static_cast<std::uint64_t>(fs.f_type) & 0xFFFFFFFFu);
  }

  Result<std::string> current_dir() override {
    // Starts at 256 bytes and doubles on ERANGE (256, 512, 1024...) until the path fits.
    std::string buf(256, '\0');
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
      if (errno != ERANGE) return fail("getcwd", "");
      buf.resize(buf.size() * 2);
    }
    // getcwd writes a NUL-terminated string; the buffer is cut at that NUL.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return cp850::from_utf8(buf);
  }

  Result<ProcessId> spawn(const SpawnRequest& req) override;

  // Without WUNTRACED, waitpid reports only children that ended, so a child not killed by a signal
  // has exited and WEXITSTATUS is valid.
  Result<ExitStatus> wait(ProcessId pid) override {
    int st = 0;
    while (::waitpid(static_cast<pid_t>(pid), &st, 0) < 0)
      if (errno != EINTR) return fail("wait", std::to_string(pid));
    ExitStatus out;
    if (WIFSIGNALED(st)) {
      out.signaled = true;
      out.signal = WTERMSIG(st);
    } else {
      out.code = WEXITSTATUS(st);
    }
    return out;
  }

  // Anything that is not a character device counts as ready; the device is opened non-blocking so
  // the open itself does not wait on the printer.
  Result<bool> printer_ready(const std::string& path) override {
    struct stat st {};
    if (::stat(sys(path).c_str(), &st) != 0) return fail("stat", path);
    if (!S_ISCHR(st.st_mode)) return true;
    int fd;
    do fd = ::open(sys(path).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", path);
    int status = 0;
    const int rc = ::ioctl(fd, LPGETSTATUS, &status);
    ::close(fd);
    // When the ioctl fails the port cannot report, and it counts as ready.
    if (rc != 0) return true;  // a port that does not report its status
    // On line (select), no paper-out, no error (the error line is active low).
    return (status & LP_PSELECD) != 0 && (status & LP_POUTPA) == 0 && (status & LP_PERRORP) != 0;
  }

  // O_NONBLOCK stops the open from waiting for modem lines; a descriptor that is not a terminal
  // means a plain file, left untouched with Ok.
  Status configure_serial(const std::string& path) override {
    int fd;
    do fd = ::open(sys(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", path);
    termios t{};
    if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
      ::close(fd);
      return {};
    }
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    // cfmakeraw clears IXON, so flow control is set after it; these lines give 8 data bits, no
    // parity, one stop bit, no hardware flow, modem lines ignored, and XON/XOFF both ways.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag |= IXON | IXOFF;
    const int rc = ::tcsetattr(fd, TCSANOW, &t);
    // errno is saved before ::close can overwrite it.
    const int err = errno;
    ::close(fd);
    if (rc != 0) return Status::from_errno(err, "tcsetattr", path);
    return {};
  }

  // The name is converted to UTF-8 for the lookup and the value back to CP850.
  std::optional<std::string> env(const std::string& name) override {
    const char* v = std::getenv(sys(name).c_str());
    if (!v) return std::nullopt;
    return cp850::from_utf8(v);
  }

  std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
  std::chrono::steady_clock::time_point steady_now() override {
    return std::chrono::steady_clock::now();
  }
  void sleep_for(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
};

// posix_spawn attributes and file actions, released on every path out.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The working folder is checked beforehand so a missing or non-folder cwd fails with a status
// naming that folder rather than the program.
Result<ProcessId> PosixOs::spawn(const SpawnRequest& req) {
  if (req.program.empty()) return Status(StatusCode::Invalid, "spawn", req.program);
  const std::string program = sys(req.program);
  const std::string cwd = sys(req.cwd);
  const std::string output = sys(req.output);
  if (!req.cwd.empty()) {
    struct stat st {};
    if (::stat(cwd.c_str(), &st) != 0) return fail("spawn (cwd)", req.cwd);
    if (!S_ISDIR(st.st_mode)) return fail("spawn (cwd)", req.cwd, ENOTDIR);
  }

  // argv[0] is the program as given; argv holds pointers into `args`, which must stay alive until
  // posix_spawn returns.
  std::vector<std::string> args{program};
  for (const auto& a : req.args) args.push_back(sys(a));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  SpawnSetup s;
  // The child starts with default signal handling and nothing blocked,
  // whatever the console layer set up for us.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  // An empty mask and every signal that can have a handler reset to default; the flags are what
  // make the child apply both settings.
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setsigdefault(&s.attr, &all);
  posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The child changes folder before it starts the program.
  if (!req.cwd.empty()) posix_spawn_file_actions_addchdir_np(&s.actions, cwd.c_str());
  if (!req.output.empty()) {
    // The output file becomes the child's stdout (created or emptied), and stderr is then made a
    // copy of it so both streams share one file and offset.
    posix_spawn_file_actions_addopen(&s.actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_adddup2(&s.actions, STDOUT_FILENO, STDERR_FILENO);
  }

  pid_t pid = 0;
  // A name with no '/' is searched in PATH; any name with a '/' is used as a path.
  const bool search = program.find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ)
                  : ::posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ);
  // posix_spawn returns the error number rather than setting errno, so rc is passed explicitly.
  if (rc != 0) return fail("spawn", req.program, rc);
  return static_cast<ProcessId>(pid);
}

}  // namespace

// A function-local static is built on the first call, and the language makes that first
// construction thread-safe.
Os& posix_os() {
  static PosixOs os;  // no state: one shared instance is as good as many
  return os;
}

}  // namespace kx
