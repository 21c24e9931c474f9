// Crash points and I/O errors through the OS layer: each mutating operation
// is stopped after its k-th write (or fails at its k-th write, sync or
// rename), for every k; every state must reopen to a consistent table (the
// opening repairs what needs it) with no completed row lost, memo texts
// included, and a failure is never reported as success.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "platform/os/fault_os.h"
#include "platform/core/text.h"
#include "support/temp_dir.h"
#include "store/xbase/area.h"
#include "store/xbase/dbf_tool.h"

namespace kx {
namespace {

// Opens the table for repair (exclusively, so the header is set right on
// close), checks table and indexes, and returns its live rows in natural
// order as `row` shows them, sorted.
std::vector<std::string> verified_rows(const std::string& path, const std::vector<IndexSpec>& specs,
                                       const std::string& what, const std::function<std::string(Area&)>& row) {
  {
    auto a = Area::open(posix_os(), path, Share::Exclusive, specs);
    EXPECT_TRUE(a.ok()) << what << ": " << a.status();
  }
  std::ostringstream out, err;
  EXPECT_EQ(dbf_check(posix_os(), path, out, err), 0) << what << ":\n" << out.str() << err.str();
  auto a = Area::open(posix_os(), path, Share::Shared, specs);
  std::vector<std::string> rows;
  if (!a.ok()) return rows;
  (void)(*a)->set_order(0);
  for ((void)(*a)->go_top(); !(*a)->eof(); (void)(*a)->skip()) rows.push_back(row(**a));
  std::sort(rows.begin(), rows.end());
  return rows;
}

struct Tables {
  testing::TempDir dir;
  std::string path = dir.file("T.DBF");
  Tables() {
    auto a = Area::create(posix_os(), path, {{"CPF", 'C', 11, 0}, {"VALOR", 'N', 12, 2}}, Share::Exclusive,
                          {{KeyExpr::field("CPF"), ""}, {KeyExpr::field("VALOR"), dir.file("T_B.CDX")}});
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE((*a)->append_blank().ok());
      EXPECT_TRUE((*a)->replace({{"CPF", Value("C" + std::to_string(100 + i))}, {"VALOR", Value(i)}}).ok());
      if (i % 4 == 1) {
        EXPECT_TRUE((*a)->delete_record().ok());
      }
    }
  }
  std::vector<IndexSpec> specs() const { return {{KeyExpr::field("CPF"), ""}, {KeyExpr::field("VALOR"), dir.file("T_B.CDX")}}; }
  // Opens for repair (exclusively, so the header is set right on close),
  // then checks table and indexes; returns the live rows as "CPF=VALOR".
  std::vector<std::string> verify(const std::string& what) {
    return verified_rows(path, specs(), what, [](Area& a) {
      return rtrim(a.get("CPF")->text()) + "=" + a.get("VALOR")->number().to_string();
    });
  }
};

// A table with a memo field (.DBT): 30 rows whose texts take from none to
// six blocks, every fourth deleted.  Rows read back as "CPF=text".
std::string memo_of(const std::string& cpf, std::size_t length) {
  std::string t;
  while (t.size() < length) t += cpf + ";";
  t.resize(length);
  return t;
}

struct MemoTables {
  testing::TempDir dir;
  std::string path = dir.file("M.DBF");
  MemoTables() {
    auto a = Area::create(posix_os(), path, {{"CPF", 'C', 11, 0}, {"NOTA", 'M', 10, 0}}, Share::Exclusive, specs());
    for (int i = 0; i < 30; ++i) {
      const std::string cpf = "M" + std::to_string(100 + i);
      EXPECT_TRUE((*a)->append_blank().ok());
      const std::size_t length = i % 7 == 3 ? 0 : 40 + 97 * static_cast<std::size_t>(i);
      EXPECT_TRUE((*a)->replace({{"CPF", Value(cpf)}, {"NOTA", Value(memo_of(cpf, length), Type::M)}}).ok());
      if (i % 4 == 1) {
        EXPECT_TRUE((*a)->delete_record().ok());
      }
    }
  }
  std::vector<IndexSpec> specs() const { return {{KeyExpr::field("CPF"), ""}}; }
  std::vector<std::string> verify(const std::string& what) {
    return verified_rows(path, specs(), what, [](Area& a) {
      auto memo = a.get("NOTA");
      const std::string text = memo.ok() ? memo->text() : "<" + memo.status().message() + ">";
      return rtrim(a.get("CPF")->text()) + "=" + text;
    });
  }
  // What a crash left must take a new memo without harm to the texts
  // already there.
  void write_after(const std::string& what, std::vector<std::string> rows) {
    {
      auto a = Area::open(posix_os(), path, Share::Shared, specs());
      ASSERT_TRUE(a.ok()) << what << ": " << a.status();
      ASSERT_TRUE((*a)->append_blank().ok()) << what;
      ASSERT_TRUE((*a)->replace({{"CPF", Value("LATER")}, {"NOTA", Value(memo_of("LATER", 1100), Type::M)}}).ok())
          << what;
    }
    rows.push_back("LATER=" + memo_of("LATER", 1100));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(verify(what + ", then a memo written"), rows);
  }
};

struct Op {
  const char* name;
  Share share;
  std::function<void(Area&)> run;
  // The live rows after the operation completed, from those before.
  std::function<std::vector<std::string>(std::vector<std::string>)> after;
  // A state between the two that is also sound (the blank row of an append
  // whose values were not written yet).
  std::function<std::vector<std::string>(std::vector<std::string>)> between = {};
};

std::vector<std::string> with_blank_row(std::vector<std::string> r) {
  r.push_back("=0.00");
  std::sort(r.begin(), r.end());
  return r;
}

// Runs every operation stopped after each of its writes (or changes of any
// kind), on a fresh `Fixture` each time, until one run completes.
template <class Fixture>
void crash_points(const std::vector<Op>& ops) {
  for (const auto mode : {FaultOs::CrashCount::Writes, FaultOs::CrashCount::Mutations})
  for (const Op& op : ops) {
    std::vector<std::string> before, done, between;
    {
      Fixture s;
      before = s.verify("setup");
      done = op.after(before);
      between = op.between ? op.between(before) : before;
    }
    bool finished = false;
    for (std::uint64_t k = 0; !finished && k < 500; ++k) {
      Fixture s;
      const std::string what = std::string(op.name) + " stopped after " +
                               (mode == FaultOs::CrashCount::Writes ? "write " : "change ") + std::to_string(k);
      {
        FaultOs fo(posix_os());
        auto a = Area::open(fo, s.path, op.share, s.specs());
        ASSERT_TRUE(a.ok()) << what << ": " << a.status();
        fo.crash_after(k, mode);
        op.run(**a);
        (void)(*a)->close();
        finished = !fo.crashed();
      }
      const auto rows = s.verify(what);
      if constexpr (requires { s.write_after(what, rows); }) s.write_after(what, rows);
      if (finished) {
        EXPECT_EQ(rows, done) << what;
      } else {
        EXPECT_TRUE(rows == before || rows == done || rows == between) << what;
      }
    }
    EXPECT_TRUE(finished) << op.name;
  }
}

TEST(CrashPoints, EveryStateReopensConsistentWithNoCompletedRowLost) {
  crash_points<Tables>({
      {"append", Share::Shared,
       [](Area& a) {
         if (a.append_blank().ok()) (void)a.replace({{"CPF", Value("NEW")}, {"VALOR", Value(7)}});
       },
       [](std::vector<std::string> r) { r.push_back("NEW=7.00"); std::sort(r.begin(), r.end()); return r; },
       with_blank_row},
      {"append exclusive", Share::Exclusive,
       [](Area& a) {
         if (a.append_blank().ok()) (void)a.replace({{"CPF", Value("NEW")}, {"VALOR", Value(7)}});
       },
       [](std::vector<std::string> r) { r.push_back("NEW=7.00"); std::sort(r.begin(), r.end()); return r; },
       with_blank_row},
      {"replace key", Share::Shared,
       [](Area& a) {
         if (a.seek(Value("C102")).ok() && a.found() && a.lock_record().ok())
           (void)a.replace({{"CPF", Value("Z999")}, {"VALOR", Value(-5)}});
       },
       [](std::vector<std::string> r) {
         std::replace(r.begin(), r.end(), std::string("C102=2.00"), std::string("Z999=-5.00"));
         std::sort(r.begin(), r.end());
         return r;
       }},
      {"delete", Share::Shared,
       [](Area& a) {
         if (a.seek(Value("C103")).ok() && a.found() && a.lock_record().ok()) (void)a.delete_record();
       },
       [](std::vector<std::string> r) { r.erase(std::find(r.begin(), r.end(), "C103=3.00")); return r; }},
      {"pack", Share::Shared, [](Area& a) { (void)a.pack(); }, [](std::vector<std::string> r) { return r; }},
      {"rebuild", Share::Exclusive, [](Area& a) { (void)a.reindex(); }, [](std::vector<std::string> r) { return r; }},
  });
}

// I/O errors (EIO, ENOSPC) at every write, sync and rename of an operation:
// the operation reports the failure (never success), and the files reopen
// sound with the rows from before or after it.
struct ErrOp {
  const char* name;
  Share share;
  std::function<Status(Area&)> run;
  std::function<std::vector<std::string>(std::vector<std::string>)> after;
  // A state between the two that is also sound (a row appended whose values
  // could not be written: the failure was reported).
  std::function<std::vector<std::string>(std::vector<std::string>)> between = {};
};

template <class Fixture>
void io_errors(const std::vector<ErrOp>& ops) {
  for (const auto op_kind : {FaultOs::Op::Write, FaultOs::Op::Sync, FaultOs::Op::Rename})
    for (const ErrOp& op : ops) {
      for (std::uint64_t k = 1; k < 200; ++k) {
        Fixture s;
        const auto before = s.verify("setup");
        const std::string what = std::string(op.name) + " failing call " + std::to_string(k);
        bool fired = false;
        {
          FaultOs fo(posix_os());
          auto a = Area::open(fo, s.path, op.share, s.specs());
          ASSERT_TRUE(a.ok()) << what;
          const std::uint64_t at = fo.count(op_kind);
          fo.inject({op_kind, k, k % 2 ? EIO : ENOSPC});
          Status st = op.run(**a);
          fired = fo.count(op_kind) >= at + k;
          if (fired) {
            EXPECT_FALSE(st.ok()) << what << " reported success";
          }
          fo.clear();
          (void)(*a)->close();
        }
        const auto rows = s.verify(what);
        EXPECT_TRUE(rows == before || rows == op.after(before) || (op.between && rows == op.between(before))) << what;
        if (!fired) { break; }
      }
    }
}

TEST(IoErrors, EveryFailureIsReportedAndLeavesSoundFiles) {
  io_errors<Tables>({
      {"append", Share::Shared, [](Area& a) { return a.append_blank(); }, with_blank_row},
      {"replace key", Share::Shared,
       [](Area& a) {
         Status s = a.seek(Value("C102"));
         if (s.ok()) s = a.lock_record();
         return s.ok() ? a.replace("CPF", Value("Z999")) : s;
       },
       [](std::vector<std::string> r) {
         std::replace(r.begin(), r.end(), std::string("C102=2.00"), std::string("Z999=2.00"));
         std::sort(r.begin(), r.end());
         return r;
       }},
      {"pack", Share::Shared, [](Area& a) { return a.pack(); }, [](std::vector<std::string> r) { return r; }},
      {"rebuild", Share::Exclusive, [](Area& a) { return a.reindex(); }, [](std::vector<std::string> r) { return r; }},
  });
}

// The same crash points and I/O errors on a table with a memo field:
// appending a row with its memo, replacing a memo by a longer one, packing.
std::vector<std::string> with_row(std::vector<std::string> r, const std::string& row) {
  r.push_back(row);
  std::sort(r.begin(), r.end());
  return r;
}
const std::string kNewMemo = memo_of("NEW", 700), kLongerMemo = memo_of("M102", 1500);

Status append_with_memo(Area& a) {
  Status s = a.append_blank();
  return s.ok() ? a.replace({{"CPF", Value("NEW")}, {"NOTA", Value(kNewMemo, Type::M)}}) : s;
}
Status replace_memo(Area& a) {
  Status s = a.seek(Value("M102"));
  if (s.ok() && !a.found()) s = Status(StatusCode::NotFound, "seek", "M102");
  if (s.ok()) s = a.lock_record();
  return s.ok() ? a.replace("NOTA", Value(kLongerMemo, Type::M)) : s;
}
std::vector<std::string> appended(std::vector<std::string> r) { return with_row(std::move(r), "NEW=" + kNewMemo); }
std::vector<std::string> blank_appended(std::vector<std::string> r) { return with_row(std::move(r), "="); }
std::vector<std::string> replaced(std::vector<std::string> r) {
  std::replace(r.begin(), r.end(), "M102=" + memo_of("M102", 40 + 97 * 2), "M102=" + kLongerMemo);
  std::sort(r.begin(), r.end());
  return r;
}
std::vector<std::string> same(std::vector<std::string> r) { return r; }

TEST(CrashPoints, MemoTextsSurviveEveryStateOfAppendReplaceAndPack) {
  crash_points<MemoTables>({
      {"append with memo", Share::Shared, [](Area& a) { (void)append_with_memo(a); }, appended, blank_appended},
      {"append with memo exclusive", Share::Exclusive, [](Area& a) { (void)append_with_memo(a); }, appended,
       blank_appended},
      {"replace memo by a longer one", Share::Shared, [](Area& a) { (void)replace_memo(a); }, replaced},
      {"pack with memos", Share::Shared, [](Area& a) { (void)a.pack(); }, same},
  });
}

TEST(IoErrors, MemoWritesReportEveryFailureAndLeaveSoundFiles) {
  io_errors<MemoTables>({
      {"append with memo", Share::Shared, append_with_memo, appended, blank_appended},
      {"replace memo by a longer one", Share::Shared, replace_memo, replaced},
      {"pack with memos", Share::Shared, [](Area& a) { return a.pack(); }, same},
  });
}

// A new table whose creation fails at a write, sync or rename leaves no
// file behind (one without its header would make every later opening fail),
// and the next attempt creates it.
TEST(IoErrors, ACreationThatFailsLeavesNoTableBehind) {
  const std::vector<dbf::FieldDef> fields = {{"CPF", 'C', 11, 0}, {"NOTA", 'M', 10, 0}};
  for (const auto op_kind : {FaultOs::Op::Write, FaultOs::Op::Sync, FaultOs::Op::Rename})
    for (std::uint64_t k = 1; k < 20; ++k) {
      testing::TempDir dir;
      const std::string path = dir.file("N.DBF"), what = "failing call " + std::to_string(k);
      FaultOs fo(posix_os());
      fo.inject({op_kind, k, k % 2 ? EIO : ENOSPC});
      auto a = Area::create(fo, path, fields, Share::Shared);
      if (a.ok()) break;  // every call of the creation has been failed once
      EXPECT_FALSE(dir.has("N.DBF")) << what << ": " << a.status();
      auto again = Area::create(posix_os(), path, fields, Share::Shared);
      ASSERT_TRUE(again.ok()) << what << ": " << again.status();
      ASSERT_TRUE((*again)->append_blank().ok());
      ASSERT_TRUE((*again)->replace("NOTA", Value("texto", Type::M)).ok());
      (void)(*again)->close();
      std::ostringstream out, err;
      EXPECT_EQ(dbf_check(posix_os(), path, out, err), 0) << what << ":\n" << out.str() << err.str();
    }
}

}  // namespace
}  // namespace kx
