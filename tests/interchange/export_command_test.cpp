// korvex export --all on a demo office: a line for every contributor, the
// refused questions never end it, and an authority folder that fails midway
// (a full disk, the folder gone) is named once, stops it with status 2 and
// keeps nothing of a contributor not sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "entry/install.h"
#include "interchange/install.h"
#include "platform/core/clock.h"
#include "platform/os/fault_os.h"
#include "shell/subsystems.h"
#include "support/program_fixture.h"
#include "tax/install.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A clock that lets a test act while the command runs.
class HookClock final : public Clock {
 public:
  Date today() const override {
    if (hook) hook();
    return *Date::from_ymd(2013, 3, 10);
  }
  TimeOfDay now() const override {
    if (hook) hook();
    return {};
  }
  std::function<void()> hook;
};

int count(const std::string& text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Eight contributors, in CPF order as the command takes them; two already
// delivered (their question refused: skipped), one final declaration without
// the partition date (its computation's question refused).  Written once;
// each test works on a copy.
struct Office {
  testing::TempDir dir;
  std::vector<std::string> cpfs;
  Office() {
    test::create_reference_tables(dir.path());
    cpfs = test::write_demo_office(dir.path(), 8);
    std::sort(cpfs.begin(), cpfs.end());
    auto a = Area::open(posix_os(), dir.file("IMP0913.DBF"), Share::Exclusive, {});
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) {
      const std::string cpf = (*a)->get("CPF")->text();
      if (cpf == cpfs[1] || cpf == cpfs[6]) {
        EXPECT_TRUE((*a)->replace("RECIBOATU", Value("123456789012")).ok());
      }
    }
    (void)(*a)->close();
  }
};
const Office& office() {
  static const Office made;
  return made;
}

struct ExportAll {
  testing::TempDir dir;
  FaultOs os{posix_os()};
  HookClock clock;
  std::vector<std::string> cpfs;
  std::string authority;
  std::ostringstream out, err;
  std::vector<std::function<void(Session&)>> installers = subsystems().installers;

  ExportAll() {
    os.set_env("KVHOME", dir.path());
    os.unset_env("TERMINAL");
    fs::copy(office().dir.path(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    cpfs = office().cpfs;
    entry::register_entry();
    tax::register_computation();
    interchange::register_interchange();
    authority = dir.file("rfb");
    fs::create_directories(authority);
  }
  ~ExportAll() { subsystems().installers = installers; }

  int run() {
    const std::vector<std::string> args{"--all", "--to", authority};
    CommandIo io{out, err};
    return interchange::export_on(io, args, os, clock);
  }
  // The word and the note of each contributor's line, in the master's order.
  std::vector<std::pair<std::string, std::string>> lines() const {
    std::vector<std::pair<std::string, std::string>> got;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
      if (f.size() != 4) {
        ADD_FAILURE() << line;
        continue;
      }
      std::erase_if(f[0], [](char c) { return c == '.' || c == '-'; });
      EXPECT_EQ(f[0], cpfs[got.size()]) << line;
      got.emplace_back(f[2], f[3]);
    }
    return got;
  }
  bool sent(std::size_t i) const { return fs::exists(authority + "/" + cpfs[i] + "/" + cpfs[i] + ".xml"); }
};

TEST(ExportCommand, EveryContributorGetsALineAndEverySendableOneIsSent) {
  ExportAll t;
  EXPECT_EQ(t.run(), 1) << t.err.str();
  const auto lines = t.lines();
  ASSERT_EQ(lines.size(), t.cpfs.size()) << t.out.str();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool delivered = i == 1 || i == 6;
    EXPECT_EQ(lines[i].first, delivered ? "skipped" : "exported") << i << " " << lines[i].second;
    if (delivered) {
      EXPECT_NE(lines[i].second.find("já entregue"), std::string::npos) << lines[i].second;
    }
    EXPECT_EQ(t.sent(i), !delivered) << i;
    EXPECT_EQ(fs::exists(t.authority + "/" + t.cpfs[i]), !delivered) << i;
  }
  EXPECT_EQ(count(read(t.authority + "/iddeclaracoes.xml"), "<item "), 6);
  EXPECT_NE(t.err.str().find("question refused (answered Não): Na declaração Final"), std::string::npos) << t.err.str();
}

// The fifth contributor's document meets a full disk, or the folder is gone
// once three were sent: the three are sent, the fifth failed with its cause,
// the rest not tried; the folder named once; nothing left for the fifth.
TEST(ExportCommand, AnAuthorityFolderFailingMidwayStopsTheCommandOnce) {
  const struct {
    const char* name;
    const char* cause;
  } cases[] = {{"full", "cannot be used: disco cheio (ENOSPC)"},
               {"gone", "cannot be used: a pasta do programa da receita não existe"}};
  for (const auto& c : cases) {
    ExportAll t;
    bool gone = false;
    if (c.name == std::string("full")) {
      t.os.inject({FaultOs::Op::Write, 1, ENOSPC, true, false, t.cpfs[4] + ".xml.1"});
    } else {
      t.clock.hook = [&] {
        if (!gone && count(read(t.authority + "/iddeclaracoes.xml"), "<item ") == 3) gone = fs::remove_all(t.authority) > 0;
      };
    }
    EXPECT_EQ(t.run(), 2) << c.name << "\n" << t.err.str();
    const auto lines = t.lines();
    ASSERT_EQ(lines.size(), t.cpfs.size()) << t.out.str();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const char* word = i == 1 ? "skipped" : i < 4 ? "exported" : i == 4 ? "failed" : "skipped";
      EXPECT_EQ(lines[i].first, word) << c.name << " " << i << " " << lines[i].second;
      if (i > 4) {
        EXPECT_EQ(lines[i].second, "not tried (the command stopped)");
      }
    }
    EXPECT_NE(lines[4].second.find(c.name == std::string("full") ? "disco cheio (ENOSPC)" : "não existe"),
              std::string::npos)
        << lines[4].second;
    EXPECT_EQ(count(t.err.str(), "cannot be"), 1) << t.err.str();
    EXPECT_EQ(count(t.err.str(), c.cause), 1) << t.err.str();
    EXPECT_EQ(t.err.str().find("iddeclaracoes.xml não encontrado"), std::string::npos) << t.err.str();
    EXPECT_EQ(t.err.str().find("Erro nro"), std::string::npos) << t.err.str();
    EXPECT_FALSE(fs::exists(t.authority + "/" + t.cpfs[4])) << c.name;
    if (!gone) {
      EXPECT_EQ(count(read(t.authority + "/iddeclaracoes.xml"), "<item "), 3);
    }
  }
}

}  // namespace
}  // namespace kx
