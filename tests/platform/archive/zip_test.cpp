/*
 * Tests the ZIP writer and reader by writing items to a temporary file, listing them back, and
 * comparing names, kinds, sizes, times, data and CRCs. Writing goes through `Writer::open`, one
 * `add` per member, then `finish`. Reading goes through `Reader::open`, then `next` and `read`
 * until `next` yields no entry. `FaultOs` counts the writes or reads of a clean run, then fails
 * each one in turn to check that the Os's Status comes back unchanged. 7-Zip, when it is on the
 * PATH, checks compatibility in both directions. Archives from the hostile-zip helpers must fail
 * at one step with Corruption, or show their entries as they are.
 */
#include "platform/archive/zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/fault_os.h"
#include "support/hostile_zips.h"
#include "support/temp_dir.h"

namespace kx::zip {
namespace {

using testing::TempDir;
namespace tz = kx::testzip;

// Bytes that deflate poorly (a pseudo-random run) then well (repeated text).
std::string sample(std::size_t n, std::uint32_t seed) {
  // The first n/2 bytes are the high byte of a linear congruential step. The rest cycle through
  // the 18-character text by i % 18. For n = 3000, bytes 0..1499 are pseudo-random and byte 1500
  // is text[1500 % 18] = text[6].
  std::string s;
  s.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += i < n / 2 ? static_cast<char>(seed >> 24) : "IMP0113 12345,67\r\n"[i % 18];
  }
  return s;
}

// The lambda captures `data` by reference, so the string must outlive the returned ReadFn. It
// returns 0 at or past the end, and otherwise at most `size` bytes. For "abc" at offset 1 with
// size 5 it copies 2 bytes.
ReadFn reading(const std::string& data) {
  return [&data](std::uint64_t offset, void* buf, std::size_t size) -> Result<std::size_t> {
    if (offset >= data.size()) return std::size_t{0};
    const std::size_t n = std::min<std::uint64_t>(size, data.size() - offset);
    data.copy(static_cast<char*>(buf), n, offset);
    return n;
  };
}

struct Item {
  std::string name;
  std::int64_t mtime;
  std::string data;
};

// Built once on first use. The CP850-named item must stay last, because the 7-Zip test drops it
// with `end() - 1`.
const std::vector<Item>& items() {
  static const std::vector<Item> all = {
      {"IMP0113.DBF", 1367280000, sample(3000, 1)},
      {"EMPTY.DBT", 1356998399, ""},
      {"BIG.DBF", 1336000000, sample(200 * 1024 + 7, 2)},  // several pieces, deflated past 64 KiB
      {"PIECE.NTX", 1300000000, sample(64 * 1024, 3)},     // exactly one piece
      {"A\x87\x83O.DBF", 1367280001, "cedilha"},           // CP850 bytes as the name
  };
  return all;
}

// On failure it records the Status and returns null, which callers stop on with `ASSERT_TRUE`.
std::unique_ptr<File> create(Os& os, const std::string& path) {
  auto f = os.open(path, OpenMode::Create);
  EXPECT_TRUE(f.ok()) << f.status();
  return f.ok() ? std::move(f).value() : nullptr;
}

// Writes the items; what add gave back for each, or the first failure.
Result<std::vector<Written>> write_zip(File& out, const std::vector<Item>& list) {
  auto w = Writer::open(out);
  if (!w.ok()) return w.status();
  std::vector<Written> written;
  for (const Item& it : list) {
    auto one = (*w)->add(it.name, it.mtime, it.data.size(), reading(it.data));
    if (!one.ok()) return one.status();
    written.push_back(*one);
  }
  if (Status s = (*w)->finish(); !s.ok()) return s;
  return written;
}

struct Member {
  Entry entry;
  std::string data;
  Written written;
};

// What a caller sees of an archive: the entries until the first failure,
// the step that failed ("open", "next", "read"; "" when none) and its Status.
struct Listing {
  std::vector<Member> members;
  std::string failed;
  Status status;
};

// The default limit is 1 << 20 = 1048576 bytes per member. A clean end returns an empty `failed`
// with a default Status.
Listing list_zip(File& in, std::uint64_t limit = 1 << 20) {
  Listing l;
  auto r = Reader::open(in);
  if (!r.ok()) return {{}, "open", r.status()};
  for (;;) {
    auto e = (*r)->next();
    if (!e.ok()) return {std::move(l.members), "next", e.status()};
    if (!*e) return l;
    Member m{**e, {}, {}};
    auto w = (*r)->read(limit, [&m](std::string_view piece) {
      m.data += piece;
      return Status();
    });
    // The member is pushed before its read status is checked, so a failing member still appears
    // with whatever data arrived. Its `written` is filled in only on success.
    l.members.push_back(m);
    if (!w.ok()) return {std::move(l.members), "read", w.status()};
    l.members.back().written = *w;
  }
}

// The bytes go into a file named IN.ZIP, which is the name the hostile-archive test expects in
// every failure message.
Listing list_bytes(const std::string& bytes, std::uint64_t limit = 1 << 20) {
  TempDir dir;
  const std::string path = dir.put("IN.ZIP", bytes);
  auto f = posix_os().open(path, OpenMode::Read);
  EXPECT_TRUE(f.ok()) << f.status();
  if (!f.ok()) return {{}, "open", f.status()};
  return list_zip(**f, limit);
}

TEST(ZipCrc, KnownValueAndContinuation) {
  // 0xCBF43926 is the standard CRC-32 check value for "123456789". The third check shows that
  // passing an earlier result as the start continues the same CRC.
  EXPECT_EQ(crc32(0, "123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(0, ""), 0u);
  EXPECT_EQ(crc32(crc32(0, "1234"), "56789"), 0xCBF43926u);
}

// The names pass as bytes whatever the locale of the program (a UTF-8 one
// must not flag them UTF-8 nor convert them).
TEST(ZipRoundTrip, MembersComeBackAsWritten) {
  // A locale the system lacks is skipped. The locale is set back to "C" right after writing and
  // again after listing, so assertions and reopening run under "C" and only the zip calls see the
  // tested locale.
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (!std::setlocale(LC_ALL, locale)) continue;
    TempDir dir;
    auto out = create(posix_os(), dir.file("OUT.ZIP"));
    ASSERT_TRUE(out);
    auto written = write_zip(*out, items());
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(written.ok()) << written.status();
    ASSERT_TRUE(out->close().ok());

    auto in = posix_os().open(dir.file("OUT.ZIP"), OpenMode::Read);
    ASSERT_TRUE(in.ok());
    if (!std::setlocale(LC_ALL, locale)) continue;
    Listing l = list_zip(**in);
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(l.failed, "") << l.status;
    ASSERT_EQ(l.members.size(), items().size());
    for (std::size_t i = 0; i < items().size(); ++i) {
      const Item& it = items()[i];
      const Member& m = l.members[i];
      SCOPED_TRACE(it.name + " in locale " + locale);
      EXPECT_EQ(m.entry.name, it.name);
      EXPECT_EQ(m.entry.kind, EntryKind::File);
      EXPECT_EQ(m.entry.size, it.data.size());
      EXPECT_EQ(m.entry.mtime, it.mtime);
      EXPECT_TRUE(m.data == it.data);
      EXPECT_EQ((*written)[i].size, it.data.size());
      EXPECT_EQ((*written)[i].crc, crc32(0, it.data));
      EXPECT_EQ(m.written.size, (*written)[i].size);
      EXPECT_EQ(m.written.crc, (*written)[i].crc);
    }
  }
}

TEST(ZipRoundTrip, AnArchiveWithoutMembers) {
  TempDir dir;
  auto out = create(posix_os(), dir.file("OUT.ZIP"));
  ASSERT_TRUE(out);
  ASSERT_TRUE(write_zip(*out, {}).ok());
  // Lists the same File just written, without closing or reopening it.
  Listing l = list_zip(*out);
  EXPECT_EQ(l.failed, "") << l.status;
  EXPECT_TRUE(l.members.empty());
}

TEST(ZipWriter, RefusesNamesThatAreNotBare) {
  // An empty name, either path separator and an embedded NUL must each give Invalid. The size of 1
  // matches the one-byte source.
  for (std::string_view name : {std::string_view(), std::string_view("SUB/A.DBF"), std::string_view("SUB\\A.DBF"),
                                std::string_view("A\0B", 3)}) {
    TempDir dir;
    auto out = create(posix_os(), dir.file("OUT.ZIP"));
    ASSERT_TRUE(out);
    auto w = Writer::open(*out);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ((*w)->add(name, 0, 1, reading("x")).status().code(), StatusCode::Invalid) << name;
  }
}

// A source that fails or ends early fails the member, and the archive stays
// unfinished.
TEST(ZipWriter, SourceFailuresComeBack) {
  // A Denied from the source must come back equal to the original Status. A source that ends after
  // 3 of the 5 announced bytes gives Corruption. In both cases `finish` must repeat the member's
  // failure.
  const Status denied(StatusCode::Denied, "read", "A.DBF", EACCES);
  const std::string three = "abc";
  const struct {
    ReadFn read;
    StatusCode code;
  } cases[] = {
      {[&](std::uint64_t, void*, std::size_t) -> Result<std::size_t> { return denied; }, StatusCode::Denied},
      {reading(three), StatusCode::Corruption},  // 3 bytes of the 5 announced
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto out = create(posix_os(), dir.file("OUT.ZIP"));
    ASSERT_TRUE(out);
    auto w = Writer::open(*out);
    ASSERT_TRUE(w.ok());
    Status s = (*w)->add("A.DBF", 0, 5, c.read).status();
    EXPECT_EQ(s.code(), c.code) << s;
    if (c.code == StatusCode::Denied) {
      EXPECT_EQ(s, denied);
    }
    EXPECT_EQ((*w)->finish(), s);
  }
}

// The k-th write fails, for every k: the call that made it returns the Os's
// Status, later calls the same, and nothing more is written.
TEST(ZipWriter, EveryFailedWriteComesBackAsTheOsSaidIt) {
  // A clean run under `FaultOs` counts how many writes the whole archive takes, so the loop below
  // can fail each one.
  std::uint64_t writes = 0;
  {
    TempDir dir;
    FaultOs os(posix_os());
    auto out = create(os, dir.file("OUT.ZIP"));
    ASSERT_TRUE(out);
    ASSERT_TRUE(write_zip(*out, items()).ok());
    writes = os.count(FaultOs::Op::Write);
  }
  ASSERT_GE(writes, 3u);  // in add and in finish
  for (std::uint64_t k = 1; k <= writes; ++k) {
    for (int err : {EIO, ENOSPC}) {
      TempDir dir;
      FaultOs os(posix_os());
      const std::string path = dir.file("OUT.ZIP");
      auto out = create(os, path);
      ASSERT_TRUE(out);
      // Only the k-th write fails. `first` keeps the first non-ok Status among the adds and
      // `finish`, and every Status after it must equal the same errno Status.
      os.fail_write(k, err);
      const Status expected = Status::from_errno(err, "write", path);
      {
        auto w = Writer::open(*out);
        ASSERT_TRUE(w.ok());
        Status first;
        for (const Item& it : items()) {
          Status s = (*w)->add(it.name, it.mtime, it.data.size(), reading(it.data)).status();
          if (first.ok()) {
            first = s;
          } else {
            EXPECT_EQ(s, expected) << "a later add, write " << k;
          }
        }
        Status s = (*w)->finish();
        if (first.ok()) {
          first = s;
        } else {
          EXPECT_EQ(s, expected) << "finish after the failure, write " << k;
        }
        EXPECT_EQ(first, expected) << "write " << k << " errno " << err;
      }
      // The count stops at k: after the failure neither `add` nor `finish` writes again.
      EXPECT_EQ(os.count(FaultOs::Op::Write), k) << "writes after the failed one " << k;
    }
  }
}

// The k-th read fails, for every k: the step that made it returns the Os's
// Status, not a Corruption of its own.
TEST(ZipReader, EveryFailedReadComesBackAsTheOsSaidIt) {
  TempDir dir;
  const std::string path = dir.file("IN.ZIP");
  {
    auto out = create(posix_os(), path);
    ASSERT_TRUE(out);
    ASSERT_TRUE(write_zip(*out, items()).ok());
  }
  // The archive is written once through `posix_os`. Only the reads go through `FaultOs`, first to
  // count them and then to fail read k in each pass.
  std::uint64_t reads = 0;
  {
    FaultOs os(posix_os());
    auto in = os.open(path, OpenMode::Read);
    ASSERT_TRUE(in.ok());
    ASSERT_EQ(list_zip(**in).failed, "");
    reads = os.count(FaultOs::Op::Read);
  }
  ASSERT_GE(reads, 3u);
  for (std::uint64_t k = 1; k <= reads; ++k) {
    FaultOs os(posix_os());
    auto in = os.open(path, OpenMode::Read);
    ASSERT_TRUE(in.ok());
    os.inject({FaultOs::Op::Read, k, EIO});
    Listing l = list_zip(**in);
    EXPECT_NE(l.failed, "") << "read " << k;
    // The step that failed may be open, next or read, but its Status must be the EIO one, not a
    // Corruption made by the reader.
    EXPECT_EQ(l.status, Status::from_errno(EIO, "read", path)) << "read " << k << " failed in " << l.failed;
  }
}

// ---- Other programs --------------------------------------------------------

// A 7-Zip command on the PATH, or "".
std::string seven_zip() {
  // The loop splits PATH on ':' and runs to `at == size` so the last directory is tried. Empty
  // entries, where `colon == at`, are skipped, so an unset PATH finds nothing. Each name is
  // searched through all directories before the next name is tried.
  const char* path = std::getenv("PATH");
  for (const char* name : {"7z", "7zz", "7za"}) {
    std::string dirs = path ? path : "";
    for (std::size_t at = 0; at <= dirs.size();) {
      const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
      const std::filesystem::path p = std::filesystem::path(dirs.substr(at, colon - at)) / name;
      std::error_code ec;
      if (colon > at && std::filesystem::is_regular_file(p, ec)) return p.string();
      at = colon + 1;
    }
  }
  return "";
}

// Our archive listed and extracted by 7-Zip; its archives, stored and
// deflated, read here.  ASCII names: 7-Zip would convert the others.
TEST(ZipCompatibility, SevenZipReadsOursAndWeReadItsArchives) {
  const std::string seven = seven_zip();
  if (seven.empty()) GTEST_SKIP() << "no 7z on the PATH";
  // Keeps every item but the last, the one with the CP850-byte name.
  std::vector<Item> ascii(items().begin(), items().end() - 1);

  TempDir dir;
  auto out = create(posix_os(), dir.file("OURS.ZIP"));
  ASSERT_TRUE(out);
  ASSERT_TRUE(write_zip(*out, ascii).ok());
  ASSERT_TRUE(out->close().ok());
  // `q` opens a single quote before the directory. Each use closes the quote after the file name.
  const std::string q = "'" + dir.path() + "/";
  // `l -slt` prints one "Path = " and one "Size = " line per member, which the loop below searches
  // for.
  ASSERT_EQ(std::system((seven + " l -slt " + q + "OURS.ZIP' > " + q + "list.txt'").c_str()), 0);
  ASSERT_EQ(std::system((seven + " x -y -o" + q + "x' " + q + "OURS.ZIP' > /dev/null").c_str()), 0);
  const std::string listed = dir.get("list.txt");
  for (const Item& it : ascii) {
    EXPECT_NE(listed.find("Path = " + it.name + "\n"), std::string::npos) << it.name;
    EXPECT_NE(listed.find("Size = " + std::to_string(it.data.size()) + "\n"), std::string::npos) << it.name;
    EXPECT_TRUE(dir.get("x/" + it.name) == it.data) << it.name;
  }

  // Per the file's own note, -mx=0 makes stored members and -mx=5 deflated ones.
  for (const char* level : {"-mx=0", "-mx=5"}) {
    SCOPED_TRACE(level);
    std::string names;
    for (const Item& it : ascii) {
      dir.put("src/" + it.name, it.data);
      names += " '" + it.name + "'";
    }
    const std::string zip = std::string("THEIRS") + level + ".ZIP";
    ASSERT_EQ(std::system(("cd " + q + "src' && " + seven + " a -tzip " + level + " ../" + zip + names +
                           " > /dev/null").c_str()),
              0);
    auto in = posix_os().open(dir.file(zip), OpenMode::Read);
    ASSERT_TRUE(in.ok());
    Listing l = list_zip(**in);
    ASSERT_EQ(l.failed, "") << l.status;
    ASSERT_EQ(l.members.size(), ascii.size());
    // 7-Zip may order members differently from `ascii`, so each member is matched by name.
    for (const Member& m : l.members) {  // in 7-Zip's order
      auto it = std::find_if(ascii.begin(), ascii.end(), [&](const Item& i) { return i.name == m.entry.name; });
      ASSERT_NE(it, ascii.end()) << m.entry.name;
      EXPECT_EQ(m.entry.kind, EntryKind::File);
      EXPECT_TRUE(m.data == it->data) << it->name;
      EXPECT_EQ(m.written.crc, crc32(0, it->data));
    }
  }
}

// ---- Hostile archives ------------------------------------------------------

// Each archive fails at one step with Corruption naming the file, or shows
// entries a caller can refuse by kind or name.
TEST(ZipReader, HostileArchivesFailOrShowWhatTheyAre) {
  // Both archives hold the same two members: `stored` comes from the helper, `deflated` from this
  // writer. A's data is 5000 bytes.
  const std::string data = sample(5000, 4);
  const std::string stored = tz::zip_of({{"A.DBF", data}, {"B.DBF", "second"}});
  std::string deflated;
  {
    TempDir dir;
    auto out = create(posix_os(), dir.file("D.ZIP"));
    ASSERT_TRUE(out);
    ASSERT_TRUE(write_zip(*out, {{"A.DBF", 0, data}, {"B.DBF", 0, "second"}}).ok());
    deflated = dir.get("D.ZIP");
  }
  using K = EntryKind;
  struct Shown {
    K kind;
    std::string name;
  };
  const struct Case {
    const char* what;
    std::string zip;
    std::string fails;         // the step that fails, "" for none
    std::vector<Shown> shown;  // the entries seen before (all of them when none fails)
    // "past the limit" sets 4999, one byte under A's 5000, so reading A must fail without
    // delivering more than the limit.
    std::uint64_t limit = 1 << 20;
  } cases[] = {
      {"not a ZIP", tz::not_a_zip(), "open", {}},
      {"empty file", "", "open", {}},
      {"end record cut", tz::truncated(stored, 10), "open", {}},
      {"directory cut", tz::truncated(stored, 40), "open", {}},
      {"stored, bad CRC", tz::with_bad_crc(stored, 0), "read", {{K::File, "A.DBF"}}},
      {"stored, data flipped", tz::with_flipped_data(stored, 0), "read", {{K::File, "A.DBF"}}},
      {"deflated, bad CRC", tz::with_bad_crc(deflated, 0), "read", {{K::File, "A.DBF"}}},
      {"deflated, data flipped", tz::with_flipped_data(deflated, 0), "read", {{K::File, "A.DBF"}}},
      {"stored, declared smaller", tz::with_declared_size(stored, 0, 100), "read", {{K::File, "A.DBF"}}},
      {"deflated, declared smaller", tz::with_declared_size(deflated, 0, 100), "read", {{K::File, "A.DBF"}}},
      {"deflated, declared larger", tz::with_declared_size(deflated, 0, 6000), "read", {{K::File, "A.DBF"}}},
      {"past the limit", stored, "read", {{K::File, "A.DBF"}}, 4999},
      {"second member damaged", tz::with_bad_crc(stored, 1), "read", {{K::File, "A.DBF"}, {K::File, "B.DBF"}}},
      {"kinds",
       tz::zip_of({{"LINK", "/etc/passwd", tz::Kind::Link},
                   {"DIR/", "", tz::Kind::Folder},
                   {"DEV", "", tz::Kind::Other},
                   {"A.DBF", "a"}}),
       "",
       {{K::Link, "LINK"}, {K::Folder, "DIR/"}, {K::Other, "DEV"}, {K::File, "A.DBF"}}},
      // The library turns the backslash of a name it can read into '/'; the
      // names stay paths a caller refuses.
      {"paths as names",
       tz::zip_of({{"../IMP0113.DBF", "1"},
                   {"..\\IMP0113.DBF", "2"},
                   {"..\\\x87O.DBF", "3"},
                   {"/IMP0113.DBF", "4"},
                   {"C:IMP0113.DBF", "5"},
                   {"IMP0113.DBF", "6"},
                   {"imp0113.dbf", "7"}}),
       "",
       {{K::File, "../IMP0113.DBF"},
        {K::File, "../IMP0113.DBF"},
        {K::File, "..\\\x87O.DBF"},
        {K::File, "/IMP0113.DBF"},
        {K::File, "C:IMP0113.DBF"},
        {K::File, "IMP0113.DBF"},
        {K::File, "imp0113.dbf"}}},
      // The central directory lists the members and their kinds; the name
      // comes from the local header.
      {"local header named otherwise",
       tz::with_local_name(stored, 0, "../AB"),
       "",
       {{K::File, "../AB"}, {K::File, "B.DBF"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing l = list_bytes(c.zip, c.limit);
    EXPECT_EQ(l.failed, c.fails) << l.status;
    // Every failing case must be Corruption whose message names IN.ZIP. A member cut short must
    // not hold more than the limit.
    if (!c.fails.empty()) {
      EXPECT_EQ(l.status.code(), StatusCode::Corruption) << l.status;
      EXPECT_NE(l.status.message().find("IN.ZIP"), std::string::npos) << l.status;
      if (!l.members.empty()) {
        EXPECT_LE(l.members.back().data.size(), c.limit);
      }
    }
    // When nothing fails, `shown` lists every entry in order. Otherwise it lists those seen up to
    // and including the failing one.
    ASSERT_EQ(l.members.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(l.members[i].entry.kind, c.shown[i].kind) << i;
      EXPECT_EQ(l.members[i].entry.name, c.shown[i].name) << i;
    }
  }
}

}  // namespace
}  // namespace kx::zip
