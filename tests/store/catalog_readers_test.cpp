// Every table the program creates, read back by Debian's python3-dbfread:
// the same fields, types, widths and decimals as declared, and the default
// record of DEFINE with its values.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/os/files.h"
#include "store/catalog_fields.h"
#include "store/opening.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

// The interpreter is called by this absolute path, so the test does not depend on PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Runs a script that only imports dbfread; true only if the spawn succeeded and the interpreter
// exited successfully, with its output sent to out.txt in a throwaway directory.
bool have_dbfread() {
  testing::TempDir dir;
  dir.put("probe.py", "import dbfread\n");
  auto st = posix_os().run(SpawnRequest(kPython, {dir.file("probe.py")}, dir.path(), dir.file("out.txt")));
  return st.ok() && st->success();
}

TEST(CatalogReaders, DbfreadReadsEveryTableWeCreateWithItsDeclaredFields) {
  // Skipping rather than failing keeps the suite green on machines without the package.
  if (!have_dbfread()) GTEST_SKIP() << "python3-dbfread is not installed (scripts/deps.sh)";
  testing::StoreFixture f;
  std::ostringstream expected;
  std::vector<std::string> files;
  // Numbers without a declaration, such as 71, are skipped; the out folder is made on the first
  // pass, before any file is created in it.
  for (int n = 1; n <= kLastTable; ++n) {
    const TableDecl* t = table_decl(n);
    if (!t) continue;
    const std::string base = f.dir.file("out/T" + nn(n));
    if (n == 1) f.dir.mkdir("out");
    // Imported tables must refuse creation with NotFound; they get no file and no expected line.
    if (t->supply == Supply::Imported) {  // only an import makes these
      EXPECT_EQ(cria(f.s(), n, base).code(), StatusCode::NotFound) << n;
      continue;
    }
    ASSERT_TRUE(cria(f.s(), n, base).ok()) << n;
    files.push_back(base + ".DBF");
    // Each expected line, such as "T01: CPF/C/11/0 ...", uses the exact format the script writes.
    expected << "T" << nn(n) << ":";
    for (const auto& fd : t->fields)
      expected << " " << fd.name << "/" << fd.type << "/" << fd.width << "/" << fd.decimals;
    expected << "\n";
    // Table 43 is created with its default record; the script prints these five of its values.
    if (n == 43) expected << "DEFINE 2013-04-30 2013-11-29 2.0429 N 15\n";
  }
  std::string script =
      "import dbfread, sys\n"
      "out = open('fields.txt', 'w')\n"
      "for path in sys.argv[1:]:\n"
      "    t = dbfread.DBF(path, load=True)\n"
      "    name = path.rsplit('/', 1)[1][:-4]\n"
      "    out.write(name + ':' + ''.join(' %s/%s/%d/%d' % (f.name, f.type, f.length, f.decimal_count)"
      " for f in t.fields) + '\\n')\n"
      "    if name == 'T43':\n"
      "        r = t.records[0]\n"
      "        out.write('DEFINE %s %s %s %s %s\\n' % (r['VCTO1'], r['VCTO8'], r['VAL_DOLAR'], r['PROCESSA'],"
      " r['TEMP_SAL']))\n";
  f.dir.put("read.py", script);
  std::vector<std::string> args{f.dir.file("read.py")};
  args.insert(args.end(), files.begin(), files.end());
  // The working directory is the fixture folder, so fields.txt lands there; err.txt is shown if
  // the run fails.
  auto st = posix_os().run(SpawnRequest(kPython, args, f.dir.path(), f.dir.file("err.txt")));
  ASSERT_TRUE(st.ok() && st->success()) << f.dir.get("err.txt");
  EXPECT_EQ(f.dir.get("fields.txt"), expected.str());
}

}  // namespace
}  // namespace kx
