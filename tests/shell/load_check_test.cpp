// The office load check catches each fault it is there for: a row doubled
// or lost, a saved value not read back, a contributor left marked open;
// and passes a folder whose saves all came back.
#include "shell/load_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/text.h"
#include "platform/os/os.h"
#include "shell/demo_folder.h"
#include "store/xbase/area.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

// Runs `change` on the first row of `table` held exclusively.
void on_first_row(const std::string& path, const std::function<void(Area&)>& change) {
  auto a = Area::open(posix_os(), path, Share::Exclusive, {});
  ASSERT_TRUE(a.ok()) << a.status().message();
  ASSERT_TRUE((*a)->go_top().ok());
  change(**a);
  ASSERT_TRUE((*a)->close().ok());
}

std::string first_cpf(const std::string& office) {
  std::string cpf;
  on_first_row(office + "/IMP0913.DBF", [&](Area& a) { cpf = rtrim(a.get("CPF")->text()); });
  return cpf;
}

// The token saved into tables 9 and 1 of the first contributor.
void put_token(const std::string& office, const std::string& token) {
  on_first_row(office + "/IMP0913.DBF",
               [&](Area& a) { ASSERT_TRUE(a.replace(load_detail::kMasterField, Value(token)).ok()); });
  on_first_row(office + "/IMP0113.DBF",
               [&](Area& a) { ASSERT_TRUE(a.replace(load_detail::kSummaryField, Value(token)).ok()); });
}

// A demo office of three contributors, written once and copied per case.
std::string fresh_office(const testing::TempDir& dir) {
  static testing::TempDir pristine;
  static const bool written =
      write_demo_folder(posix_os(), pristine.file("office"), DemoOptions{.contributors = 3}).ok();
  EXPECT_TRUE(written);
  std::filesystem::copy(std::filesystem::path(pristine.file("office")), std::filesystem::path(dir.file("office")),
                        std::filesystem::copy_options::recursive);
  return dir.file("office");
}

struct Case {
  const char* name;
  std::function<void(const std::string& office)> fault;  // nothing: a sound run
  const char* finding;                                   // in the check's output
};

TEST(LoadCheck, FindsEachFaultAndPassesASoundRun) {
  const Case cases[] = {
      {"sound", nullptr, "folder problems: 0"},
      {"doubled", [](const std::string& o) {
         on_first_row(o + "/IMP0213.DBF", [](Area& a) {
           auto cpf = a.get("CPF");
           ASSERT_TRUE(cpf.ok());
           const Value v = *cpf;
           ASSERT_TRUE(a.append_blank().ok());
           ASSERT_TRUE(a.replace("CPF", v).ok());
         });
       }, "rows, 1 before (doubled)"},
      {"lost", [](const std::string& o) {
         on_first_row(o + "/IMP0113.DBF", [](Area& a) { ASSERT_TRUE(a.delete_record().ok()); });
       }, "0 rows, 1 before (lost)"},
      {"not read back", [](const std::string& o) { put_token(o, "K01000000"); }, "saved K01000001"},
      {"left marked", [](const std::string& o) {
         on_first_row(o + "/IMP0913.DBF", [](Area& a) { ASSERT_TRUE(a.replace("NUSUAT", Value("03")).ok()); });
       }, "left marked open on terminal 03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string office = fresh_office(dir);
    std::ostringstream out, err;
    CommandIo io{out, err};
    ASSERT_EQ(load_detail::snapshot_command(io, office, office, dir.file("snap.txt")), 0) << err.str();
    // A worker saved K01000000 and then K01000001, both read back unless the fault says otherwise.
    const std::string cpf = first_cpf(office);
    std::ofstream(dir.file("w1.log")) << load_detail::log_line({"save", true, 12, cpf, "K01000000", ""}) << '\n'
                                      << load_detail::log_line({"save", true, 15, cpf, "K01000001", ""}) << '\n';
    put_token(office, "K01000001");
    if (c.fault) c.fault(office);
    const int status = load_detail::check_command(io, office, office, dir.file("snap.txt"), {dir.file("w1.log")});
    EXPECT_NE(out.str().find(c.finding), std::string::npos) << out.str();
    EXPECT_EQ(status, c.fault ? 1 : 0) << out.str();
    EXPECT_NE(out.str().find("save            2        0"), std::string::npos) << out.str();
  }
}

// A failed save may still reach the folder (a save cut short is completed at
// the next start), but only after the last that succeeded; a failed operation
// fails the run.
TEST(LoadCheck, AFailedSaveAfterTheLastGoodOneMayBeReadBack) {
  testing::TempDir dir;
  const std::string office = fresh_office(dir);
  std::ostringstream out, err;
  CommandIo io{out, err};
  ASSERT_EQ(load_detail::snapshot_command(io, office, office, dir.file("snap.txt")), 0) << err.str();
  const std::string cpf = first_cpf(office);
  std::ofstream(dir.file("w1.log")) << load_detail::log_line({"save", true, 12, cpf, "K01000000", ""}) << '\n'
                                    << load_detail::log_line({"save", false, 9, cpf, "K01000001", "held"}) << '\n';
  put_token(office, "K01000001");
  EXPECT_EQ(load_detail::check_command(io, office, office, dir.file("snap.txt"), {dir.file("w1.log")}), 1);
  EXPECT_NE(out.str().find("folder problems: 0"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("1x save: held"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kx
