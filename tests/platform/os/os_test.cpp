/*
 * Tests the POSIX implementation of the Os interface, and the SystemClock built on it, through
 * posix_os() against real files in a TempDir, real child processes and the environment. The Status
 * tests fix how errno values map to StatusCode and how messages read. The File tests cover offset
 * I/O, open modes, close-on-exec, and byte-range locks within one process, across threads and
 * across a second process. The folder, file-system, spawn and env tests cover the rest of the
 * interface. Open files are held as unique_ptr<File>, and the lock tests rely on destroying one to
 * release its locks.
 */
#include "platform/os/os.h"
#include "platform/os/system_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/fork.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

using testing::TempDir;

// Opens through the shared posix_os() and records a non-fatal failure, with the status, when the
// open fails. It then returns nullptr so that callers can ASSERT_TRUE on the pointer and stop the
// test there.
std::unique_ptr<File> open_ok(const std::string& path, OpenMode mode) {
  auto f = posix_os().open(path, mode);
  EXPECT_TRUE(f.ok()) << f.status();
  // The File is a unique_ptr, so it has to be moved out of the result; it cannot be copied.
  return f.ok() ? std::move(f).value() : nullptr;
}

// A message reads operation, quoted path, then the reason, with the errno name in parentheses only
// when the status came from errno. A status built with its own text prints just that text, and a
// default-constructed status prints nothing. The accented ENOENT reason is built with the _cp
// literal so that it compares in the same encoding as the message.
TEST(OsStatus, MessageNamesOperationFileAndError) {
  struct Case {
    Status status;
    std::string message;
  } cases[] = {
      {Status::from_errno(ENOSPC, "write", "/d/IMP0113.DBF"), "write \"/d/IMP0113.DBF\": disco cheio (ENOSPC)"},
      {Status::from_errno(ENOENT, "open", "/d/x"), "open \"/d/x\": " + std::string("não encontrado"_cp) + " (ENOENT)"},
      {Status(StatusCode::Busy, "lock", "/d/t.dbf"), "lock \"/d/t.dbf\": em uso por outro terminal"},
      {Status(StatusCode::Invalid, "", "", 0, "texto próprio"), "texto próprio"},
      {Status(), ""},
  };
  // Streaming the status into the failure output shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(c.status.message(), c.message) << c.status;
}

// Several errno values fold into one code: ENOENT and ENOTDIR both give NotFound, and ENOSPC and
// EDQUOT both give NoSpace. Errno 0 still yields a failing IoError, so a status from errno is not
// ok even then.
TEST(OsStatus, ErrnoMapsToCode) {
  struct Case {
    int err;
    StatusCode code;
  } cases[] = {{ENOENT, StatusCode::NotFound}, {ENOTDIR, StatusCode::NotFound}, {EEXIST, StatusCode::Exists},
               {ENOTEMPTY, StatusCode::Exists},  {EAGAIN, StatusCode::Busy},       {ENOSPC, StatusCode::NoSpace},
               {EDQUOT, StatusCode::NoSpace},     {EACCES, StatusCode::Denied},     {EROFS, StatusCode::Denied},
               {EINVAL, StatusCode::Invalid},     {EIO, StatusCode::IoError},       {0, StatusCode::IoError}};
  for (const auto& c : cases) {
    Status s = Status::from_errno(c.err, "op", "f");
    EXPECT_EQ(s.code(), c.code) << "errno " << c.err;
    EXPECT_FALSE(s.ok()) << "errno " << c.err;
  }
}

// Writing 3 bytes at offset 4 of an empty file grows it to 7 and leaves a hole that reads back as
// four zero bytes. After close the File object stays callable, but later calls, a second close
// included, return Invalid.
TEST(OsFile, ReadsWritesAtOffsetsAndReportsTheEnd) {
  TempDir dir;
  auto f = open_ok(dir.file("a.dat"), OpenMode::Create);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->write_at(4, "abc").ok());
  EXPECT_EQ(*f->size(), 7u);
  char buf[16] = {};
  auto got = f->read_at(0, buf, sizeof buf);
  ASSERT_TRUE(got.ok());
  // The explicit length 7 is needed because the literal starts with NUL bytes.
  EXPECT_EQ(std::string(buf, *got), std::string("\0\0\0\0abc", 7));
  // Offset 100 lies past the 7-byte end, so read_at returns 0 bytes rather than an error.
  EXPECT_EQ(*f->read_at(100, buf, 4), 0u);
  // read_exact needs bytes 5 to 8, but only 5 and 6 exist; the short read counts as Corruption,
  // not as end of file.
  Status past = f->read_exact(5, buf, 4);
  EXPECT_EQ(past.code(), StatusCode::Corruption) << past;
  ASSERT_TRUE(f->truncate(2).ok());
  EXPECT_EQ(*f->size(), 2u);
  ASSERT_TRUE(f->sync(SyncKind::All).ok());
  ASSERT_TRUE(f->close().ok());
  EXPECT_EQ(f->close().code(), StatusCode::Invalid);
  EXPECT_EQ(f->write_at(0, "x").code(), StatusCode::Invalid);
}

TEST(OsFile, OpenModes) {
  TempDir dir;
  dir.put("old.dat", "keep");
  Os& os = posix_os();
  // Read and ReadWrite both need an existing file; only Create may make one.
  EXPECT_EQ(os.open(dir.file("none.dat"), OpenMode::Read).status().code(), StatusCode::NotFound);
  EXPECT_EQ(os.open(dir.file("none.dat"), OpenMode::ReadWrite).status().code(), StatusCode::NotFound);
  EXPECT_EQ(os.open(dir.file("old.dat"), OpenMode::CreateExclusive).status().code(), StatusCode::Exists);
  // A directory opened for writing gives Invalid, not Denied.
  EXPECT_EQ(os.open(dir.path(), OpenMode::ReadWrite).status().code(), StatusCode::Invalid);
  {
    auto f = open_ok(dir.file("old.dat"), OpenMode::Create);  // keeps what is there
    ASSERT_TRUE(f);
    EXPECT_EQ(*f->size(), 4u);
  }
  auto ro = open_ok(dir.file("old.dat"), OpenMode::Read);
  ASSERT_TRUE(ro);
  // The write through a read-only descriptor fails, its message names the file, and the content
  // stays "keep".
  Status s = ro->write_at(0, "x");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("old.dat"), std::string::npos) << s;
  EXPECT_EQ(dir.get("old.dat"), "keep");
}

TEST(OsFile, DescriptorsAreCloseOnExec) {
  TempDir dir;
  auto held = open_ok(dir.file("held.dat"), OpenMode::Create);
  ASSERT_TRUE(held);
  // The child lists the targets of its own descriptors: it must see its
  // output file but not the file we hold open.
  auto st = posix_os().run({"sh", {"-c", "ls -l /proc/$$/fd"}, "", dir.file("fds.txt")});
  ASSERT_TRUE(st.ok()) << st.status();
  EXPECT_TRUE(st->success());
  const std::string listing = dir.get("fds.txt");
  EXPECT_NE(listing.find("fds.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("held.dat"), std::string::npos) << listing;
}

// a holds [0, 10) with the first kind, and b asks for one byte at second_offset with the second
// kind. Shared locks coexist, and any exclusive lock on an overlapping byte conflicts. Offset 9 is
// the last byte inside the range and 10 the first outside. Both Files belong to this one process,
// so the locks must belong to each open file rather than to the process.
TEST(OsLock, TwoDescriptorsOfOneProcessConflict) {
  struct Case {
    LockKind first, second;
    std::uint64_t second_offset;
    bool busy;
  } cases[] = {
      {LockKind::Shared, LockKind::Shared, 5, false},
      {LockKind::Shared, LockKind::Exclusive, 5, true},
      {LockKind::Exclusive, LockKind::Shared, 5, true},
      {LockKind::Exclusive, LockKind::Exclusive, 9, true},
      {LockKind::Exclusive, LockKind::Exclusive, 10, false},  // just past [0, 10)
  };
  TempDir dir;
  const std::string path = dir.put("t.dbf", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first " << int(c.first) << " second " << int(c.second) << " at "
                                      << c.second_offset);
    // Fresh handles are opened in each case. The previous case's handles, and b's lock with them,
    // go away at the end of the loop body; otherwise case 3's exclusive lock would meet case 2's
    // leftover lock.
    auto a = open_ok(path, OpenMode::ReadWrite);
    auto b = open_ok(path, OpenMode::ReadWrite);
    ASSERT_TRUE(a && b);
    // Try returns Busy at once instead of blocking, which is what the busy column compares
    // against.
    ASSERT_TRUE(a->lock(0, 10, c.first, LockWait::Try).ok());
    Status s = b->lock(c.second_offset, 1, c.second, LockWait::Try);
    EXPECT_EQ(s.code(), c.busy ? StatusCode::Busy : StatusCode::Ok) << s;
    // Once the first lock goes, the second always gets its range.
    ASSERT_TRUE(a->unlock(0, 10).ok());
    EXPECT_TRUE(b->lock(c.second_offset, 1, c.second, LockWait::Try).ok());
  }
}

// Three descriptors share one file. Closing b, which holds no lock, must leave a's exclusive byte
// in force, so c still gets Busy. Destroying a through reset then frees the byte for c.
TEST(OsLock, ClosingAFileReleasesOnlyItsOwnLocks) {
  TempDir dir;
  const std::string path = dir.put("t.dbf", "");
  auto a = open_ok(path, OpenMode::ReadWrite);
  auto b = open_ok(path, OpenMode::ReadWrite);
  auto c = open_ok(path, OpenMode::ReadWrite);
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(a->lock(0, 1, LockKind::Exclusive, LockWait::Try).ok());
  ASSERT_TRUE(b->close().ok());  // with process-wide locks this would drop a's lock
  EXPECT_EQ(c->lock(0, 1, LockKind::Shared, LockWait::Try).code(), StatusCode::Busy);
  a.reset();
  EXPECT_TRUE(c->lock(0, 1, LockKind::Exclusive, LockWait::Try).ok());
}

// A zero length is Invalid rather than meaning the whole file. An exclusive lock through a
// read-only descriptor is Invalid, while a shared one is allowed. Ranges at offsets far past the
// file's size must still be accepted.
TEST(OsLock, RejectsBadRangesAndModes) {
  TempDir dir;
  const std::string path = dir.put("t.dbf", "");
  auto rw = open_ok(path, OpenMode::ReadWrite);
  auto ro = open_ok(path, OpenMode::Read);
  ASSERT_TRUE(rw && ro);
  EXPECT_EQ(rw->lock(0, 0, LockKind::Shared, LockWait::Try).code(), StatusCode::Invalid);
  EXPECT_EQ(ro->lock(0, 1, LockKind::Exclusive, LockWait::Try).code(), StatusCode::Invalid);
  EXPECT_TRUE(ro->lock(0, 1, LockKind::Shared, LockWait::Try).ok());
  // Far beyond any data, as lock tables place them.
  EXPECT_TRUE(rw->lock(0x7FFFFFFE00000000ull, 0x100, LockKind::Exclusive, LockWait::Try).ok());
}

// A Wait lock on a taken byte must block. After 100 ms the flag is still false; the unlock then
// lets the waiter finish, and join makes its write visible before the last check. The sleep can
// only make an early grant likely to show; it cannot prove that the call blocked.
TEST(OsLock, WaitBlocksUntilTheRangeIsFree) {
  TempDir dir;
  const std::string path = dir.put("t.dbf", "");
  auto a = open_ok(path, OpenMode::ReadWrite);
  auto b = open_ok(path, OpenMode::ReadWrite);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->lock(0, 1, LockKind::Exclusive, LockWait::Try).ok());
  // The flag is atomic because the waiter thread writes it while this thread reads it.
  std::atomic<bool> granted{false};
  std::thread waiter([&] {
    EXPECT_TRUE(b->lock(0, 1, LockKind::Exclusive, LockWait::Wait).ok());
    granted = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(granted);
  ASSERT_TRUE(a->unlock(0, 1).ok());
  waiter.join();
  EXPECT_TRUE(granted);
}

TEST(OsLock, ConflictsWithAnotherProcess) {
  TempDir dir;
  const std::string path = dir.put("t.dbf", "");
  auto mine = open_ok(path, OpenMode::ReadWrite);
  ASSERT_TRUE(mine);
  ASSERT_TRUE(mine->lock(100, 1, LockKind::Exclusive, LockWait::Try).ok());
  // Another process: its own open file must find 100 taken and 101 free.
  const pid_t pid = testing::run_child([&] {
    int rc = 0;
    auto f = posix_os().open(path, OpenMode::ReadWrite);
    if (!f.ok()) rc |= 1;
    else {
      if ((*f)->lock(100, 1, LockKind::Shared, LockWait::Try).code() != StatusCode::Busy) rc |= 2;
      if (!(*f)->lock(101, 1, LockKind::Exclusive, LockWait::Try).ok()) rc |= 4;
    }
    return rc;
  });
  // A non-positive pid means the child could not be started, so there is nothing to wait for.
  ASSERT_GT(pid, 0);
  EXPECT_EQ(testing::wait_child(pid), 0) << "bit 1: open failed, 2: lock not busy, 4: free range refused";
}

TEST(OsFolder, CreatesListsRenamesAndRemoves) {
  TempDir dir;
  Os& os = posix_os();
  const std::string sub = dir.file("SUB");
  // mkdir refuses an existing folder with Exists and a missing parent with NotFound.
  ASSERT_TRUE(os.mkdir(sub).ok());
  EXPECT_EQ(os.mkdir(sub).code(), StatusCode::Exists);
  EXPECT_EQ(os.mkdir(dir.file("no/such")).code(), StatusCode::NotFound);

  const std::string accented = "AÇÃO.DBF"_cp.data();
  dir.put("SUB/" + accented, "new");
  dir.put("SUB/b.txt", "old");
  auto names = os.list(sub);
  ASSERT_TRUE(names.ok()) << names.status();
  // The expected vector fixes the order as well as the names.
  EXPECT_EQ(*names, (std::vector<std::string>{accented, "b.txt"}));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(cp850::to_utf8(dir.path())) / "SUB/AÇÃO.DBF"));

  auto info = os.stat(sub + "/" + accented);
  ASSERT_TRUE(info.ok());
  EXPECT_TRUE(info->exists);
  EXPECT_FALSE(info->is_dir);
  EXPECT_EQ(info->size, 3u);
  // mtime must be a real timestamp in seconds, not left at zero.
  EXPECT_GT(info->mtime, 1'600'000'000);
  EXPECT_TRUE(os.stat(sub)->is_dir);
  // stat on a missing name, even one under a missing folder, succeeds with exists false instead of
  // failing.
  EXPECT_FALSE(os.stat(dir.file("none"))->exists);
  EXPECT_FALSE(os.stat(dir.file("none/deeper"))->exists);

  // rename onto an existing name replaces that file, so b.txt now holds "new".
  ASSERT_TRUE(os.rename(sub + "/" + accented, sub + "/b.txt").ok());  // replaces
  EXPECT_EQ(dir.get("SUB/b.txt"), "new");
  ASSERT_TRUE(os.sync_dir(sub).ok());
  // A non-empty folder gives ENOTEMPTY, which maps to Exists.
  EXPECT_EQ(os.rmdir(sub).code(), StatusCode::Exists);
  ASSERT_TRUE(os.unlink(sub + "/b.txt").ok());
  EXPECT_EQ(os.unlink(sub + "/b.txt").code(), StatusCode::NotFound);
  ASSERT_TRUE(os.rmdir(sub).ok());
  EXPECT_EQ(os.list(sub).status().code(), StatusCode::NotFound);
}

TEST(OsFolder, FreeSpaceAndFileSystemType) {
  TempDir dir;
  auto free = posix_os().free_space(dir.path());
  ASSERT_TRUE(free.ok()) << free.status();
  // The test checks only that some free space is reported, not any unit or amount.
  EXPECT_GT(*free, 0u);
  auto type = posix_os().fs_type(dir.path());
  ASSERT_TRUE(type.ok()) << type.status();
  EXPECT_FALSE(type->name.empty());
  // A path that does not exist gives NotFound rather than a guessed type.
  EXPECT_EQ(posix_os().fs_type(dir.file("none")).status().code(), StatusCode::NotFound);
  EXPECT_TRUE(posix_os().current_dir().ok());
}

// fs_type_of_magic maps a file-system number from the table below to a name and a network flag. A
// number it does not know gives "unknown" and counts as local.
TEST(OsFolder, FileSystemNumbersTellNetworkFromLocal) {
  struct Case {
    std::uint64_t magic;
    const char* name;
    bool network;
  } cases[] = {{0x6969, "nfs", true},          {0xFF534D42, "cifs", true}, {0xFE534D42, "smb2", true},
               {0x517B, "smb", true},           {0x65735546, "fuse", true}, {0x01021997, "9p", true},
               {0x00C36400, "ceph", true},      {0xEF53, "ext4", false},    {0x01021994, "tmpfs", false},
               {0x12345678, "unknown", false}};
  for (const auto& c : cases) {
    FsType t = fs_type_of_magic(c.magic);
    EXPECT_EQ(t.name, c.name) << std::hex << c.magic;
    EXPECT_EQ(t.network, c.network) << std::hex << c.magic;
  }
}

TEST(OsSpawn, ReportsExitCodesSignalsAndMissingPrograms) {
  Os& os = posix_os();
  // run waits for the child and reports how it ended; exit 3 is a plain exit, not a signal, and
  // any nonzero code is not success.
  auto three = os.run({"sh", {"-c", "exit 3"}});
  ASSERT_TRUE(three.ok()) << three.status();
  EXPECT_FALSE(three->signaled);
  EXPECT_EQ(three->code, 3);
  EXPECT_FALSE(three->success());

  // kill -9 $$ makes the shell kill itself, so the result carries the signal number instead of an
  // exit code.
  auto killed = os.run({"sh", {"-c", "kill -9 $$"}});
  ASSERT_TRUE(killed.ok()) << killed.status();
  EXPECT_TRUE(killed->signaled);
  EXPECT_EQ(killed->signal, 9);

  // spawn reports a failure to start through its own status. The three cases are a program not
  // found by name, an absolute path that does not exist, and a working folder that does not exist
  // (the third field).
  EXPECT_EQ(os.spawn({"kx-no-such-program"}).status().code(), StatusCode::NotFound);
  EXPECT_EQ(os.spawn({"/nonexistent/prog"}).status().code(), StatusCode::NotFound);
  EXPECT_EQ(os.spawn({"sh", {}, "/nonexistent/folder"}).status().code(), StatusCode::NotFound);
}

TEST(OsSpawn, PassesArgumentsUnsplitAndRunsInTheFolder) {
  TempDir dir;
  // After the script, sh takes "sh" as $0 and the rest as $1 onward. printf then shows that "a b"
  // stays one argument and that "*" and "$HOME" reach the child unexpanded. pwd prints the folder
  // given as the third field.
  auto st = posix_os().run(
      {"sh", {"-c", "printf '%s|' \"$@\"; pwd", "sh", "a b", "*", "$HOME"}, dir.path(), dir.file("out.txt")});
  ASSERT_TRUE(st.ok()) << st.status();
  EXPECT_TRUE(st->success());
  // The expected folder is converted to UTF-8 and made canonical before comparing, so it matches
  // the path pwd prints.
  EXPECT_EQ(dir.get("out.txt"), "a b|*|$HOME|" + std::filesystem::canonical(cp850::to_utf8(dir.path())).string() + "\n");
}

TEST(OsEnv, LooksUpVariables) {
  // The test assumes PATH is set wherever it runs, and that the second name is not.
  EXPECT_TRUE(posix_os().env("PATH").has_value());
  EXPECT_FALSE(posix_os().env("KX_SURELY_UNSET_VARIABLE").has_value());
}

TEST(Clock, SystemClockReadsTheOsTime) {
  // SystemClock reads the time through the Os it is given.
  SystemClock clock{posix_os()};
  Date today = clock.today();
  EXPECT_FALSE(today.is_empty());
  EXPECT_GE(today.year(), 2024);
  // now().seconds is the time of day, so it stays below the 86400 seconds in a day.
  EXPECT_LT(clock.now().seconds, 86400);
}

}  // namespace
}  // namespace kx
