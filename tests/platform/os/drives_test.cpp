/*
 * Tests DriveMap, which turns DOS paths into POSIX paths by swapping a drive letter for its mapped
 * folder and backslashes for slashes. A map is filled either by set or by load. load reads a
 * drives file from a folder, and KORVEX_DRIVE_ variables then override it. A bad entry fails the
 * whole load with a message naming its line or variable.
 */
#include "platform/os/drives.h"

#include <gtest/gtest.h>

#include "platform/os/fault_os.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

using testing::TempDir;

TEST(DrivesResolve, ReplacesTheLetterByItsFolder) {
  DriveMap map;
  ASSERT_TRUE(map.set('C', "/srv/c/").ok());
  ASSERT_TRUE(map.set('a', "/mnt/floppy").ok());
  // Letters match in either case, and the folder's trailing slash is dropped, so "C:" and "C:\\"
  // both give "/srv/c" and "C:KORVEL" gains a slash. Paths with no letter only have their
  // backslashes turned into slashes.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\KORVEL\\2013", "/srv/c/KORVEL/2013"},
      {"c:\\KORVEL\\2013\\", "/srv/c/KORVEL/2013/"},
      {"C:", "/srv/c"},
      {"C:\\", "/srv/c"},
      {"C:KORVEL", "/srv/c/KORVEL"},
      {"A:\\IMPZIP13.ZIP", "/mnt/floppy/IMPZIP13.ZIP"},
      {"\\KORVEL\\X.DBF", "/KORVEL/X.DBF"},
      {"dados\\2013", "dados/2013"},
      {"/já/unix", "/já/unix"},
  };
  for (const auto& c : cases) {
    auto r = map.resolve(c.in);
    ASSERT_TRUE(r.ok()) << c.in << ": " << r.status();
    EXPECT_EQ(*r, c.out) << c.in;
  }
}

TEST(DrivesResolve, UnmappedLetterIsAnErrorNeverARelativePath) {
  DriveMap map;
  ASSERT_TRUE(map.set('C', "/srv/c").ok());
  for (const char* p : {"D:\\KORVEL", "d:", "D:x"}) {
    auto r = map.resolve(p);
    ASSERT_FALSE(r.ok()) << p;
    EXPECT_EQ(r.status().code(), StatusCode::Invalid) << p;
    EXPECT_EQ(r.status().message(), "Drive D: não está mapeado"_cp) << p;
  }
  // Folders must be absolute, and keys must be letters.
  EXPECT_EQ(map.set('E', "relative/dir").code(), StatusCode::Invalid);
  EXPECT_EQ(map.set('1', "/x").code(), StatusCode::Invalid);
}

// A FaultOs whose environment holds no drive variables but the ones a test sets.
struct CleanEnv {
  FaultOs os{posix_os()};
  CleanEnv() {
    // The environment wins over the file, so any drive variable left from the host would change
    // the results.
    for (char l = 'A'; l <= 'Z'; ++l) os.unset_env(std::string("KORVEX_DRIVE_") + l);
  }
};

TEST(DrivesLoad, ReadsTheFileInAnyCase) {
  TempDir dir;
  CleanEnv env;
  // Written in UTF-8 with CRLF lines, as an editor may leave it.
  dir.put("drives.txt",
          "# drives of this office\r\n"
          "\r\n"
          "A=/mnt/floppy\r\n"
          "  c = /srv/declarações/  \r\n"
          "F:=/mnt/f # not a comment: part of the folder\n");
  // The file name matches in any case. Lines starting with # and blank lines are skipped, blanks
  // around key and value and a trailing slash are dropped, and a key may end in a colon. A # later
  // in a line stays part of the folder.
  auto map = DriveMap::load(env.os, dir.path());
  ASSERT_TRUE(map.ok()) << map.status();
  EXPECT_EQ(*map->folder('A'), "/mnt/floppy");
  EXPECT_EQ(*map->folder('c'), "/srv/declarações"_cp);
  EXPECT_EQ(*map->folder('F'), "/mnt/f # not a comment: part of the folder");
  EXPECT_FALSE(map->folder('B').ok());
}

TEST(DrivesLoad, EnvironmentWinsOverTheFile) {
  TempDir dir;
  CleanEnv env;
  dir.put("DRIVES.TXT", "A=/from/file\nC=/srv/c\n");
  env.os.set_env("KORVEX_DRIVE_A", "/mnt/floppy");
  env.os.set_env("KORVEX_DRIVE_Z", "/mnt/z");
  auto map = DriveMap::load(env.os, dir.path());
  ASSERT_TRUE(map.ok()) << map.status();
  EXPECT_EQ(*map->folder('A'), "/mnt/floppy");
  EXPECT_EQ(*map->folder('C'), "/srv/c");
  EXPECT_EQ(*map->resolve("Z:\\X"), "/mnt/z/X");
}

TEST(DrivesLoad, MissingFileGivesAnEmptyMap) {
  TempDir dir;
  CleanEnv env;
  auto map = DriveMap::load(env.os, dir.path());
  ASSERT_TRUE(map.ok()) << map.status();
  EXPECT_FALSE(map->resolve("C:").ok());
}

TEST(DrivesLoad, BadSettingsAreReportedWithTheirPlace) {
  struct Case {
    const char* file;
    const char* env_a;
    const char* where;
  } cases[] = {
      {"A=/ok\nbroken line\n", nullptr, "linha 2"},
      {"AB=/x\n", nullptr, "linha 1"},
      {"A=relative\n", nullptr, "linha 1"},
      {"", "relative", "KORVEX_DRIVE_A"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CleanEnv env;
    dir.put("DRIVES.TXT", c.file);
    if (c.env_a) env.os.set_env("KORVEX_DRIVE_A", c.env_a);
    auto map = DriveMap::load(env.os, dir.path());
    ASSERT_FALSE(map.ok()) << c.file;
    EXPECT_EQ(map.status().code(), StatusCode::Invalid) << c.file;
    EXPECT_NE(map.status().message().find(c.where), std::string::npos) << map.status();
  }
}

}  // namespace
}  // namespace kx
