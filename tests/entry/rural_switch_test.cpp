// The rural activity switched in Brazil / abroad and back within one
// session, then saved: the folder's rows of both activities are exactly as
// they were.  Another terminal holding a rural table: Esc in the wait
// gives up and nothing changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "entry/check_ui.h"
#include "entry/checks.h"
#include "entry/screens.h"
#include "shell/declaration.h"
#include "platform/term/keys.h"
#include "shell/program.h"
#include "shell/session_vars.h"
#include "store/catalog_fields.h"
#include "store/declaration_copy.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/program_fixture.h"

namespace kx {
namespace {

const std::string kCpf = "11144477735";

struct Rural : test::ProgramRun {
  RecordingCheckUi ui;
  Rural() {
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    declare_declaration_variables(s());
    register_entry_checks(s());
    seed();
    vars().set("CPF", Value(kCpf));
    vars().set("TEMRURAL", Value("S"));
    vars().set("ATV_BRASIL", Value("S"));
    EXPECT_TRUE(copy_out(s(), kCpf, "S").ok());
  }
  void seed() {
    // Each rural table: two rows of the contributor in Brazil, one abroad,
    // and another contributor's row.
    for (int n = table::RuralResult; n <= table::RuralCashBook; ++n) {
      auto a = hold_folder_table(s(), n, "");  // made when missing
      ASSERT_TRUE(a.ok()) << n;
      std::string text_field;
      for (const auto& f : table_decl(n)->fields)
        if (dbf::value_type(f) == Type::C && f.name != "CPF" && f.name != "ATV_BRASIL" && text_field.empty())
          text_field = f.name;
      for (auto [cpf, atv, text] : {std::tuple{kCpf, "S", "BRASIL 1"}, std::tuple{kCpf, "S", "BRASIL 2"},
                                    std::tuple{kCpf, "N", "EXTERIOR"}, std::tuple{std::string("52998224725"), "N", "OUTRO"}}) {
        ASSERT_TRUE((*a)->append_blank().ok());
        std::vector<std::pair<std::string, Value>> v{{"CPF", Value(cpf)}, {"ATV_BRASIL", Value(atv)}};
        if (!text_field.empty()) v.emplace_back(text_field, Value(text));
        ASSERT_TRUE((*a)->replace(v).ok());
      }
      ASSERT_TRUE((*a)->close().ok());
    }
  }
  std::string file(int n) { return dir.file("IMP" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "13.DBF"); }
  // The live rows of folder table n, as sorted texts.
  std::vector<std::string> rows(int n) {
    std::vector<std::string> out;
    auto a = Area::open(os, file(n), Share::Shared, {});
    if (!a.ok()) return out;
    (*a)->set_hide_deleted(true);
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip()) out.push_back((*a)->record().substr(1));
    (void)(*a)->close();
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::vector<std::string>> all_rows() {
    std::vector<std::vector<std::string>> v;
    for (int n = table::RuralResult; n <= table::RuralCashBook; ++n) v.push_back(rows(n));
    return v;
  }
  CheckResult muda(const char* to, const char* read_with) {
    FieldContext c(s(), ui, "ATV_BRASIL", Value(to), Value(read_with));
    return checks(s()).run("MUDA_ATV", c);
  }
  std::uint32_t copy_rows(int n) { return s().part<WorkAreas>().area(table::work_copy(n))->reccount(); }
};

TEST(RuralSwitch, BackAndForthThenSavedLeavesBothActivitiesAsTheyWere) {
  Rural t;
  const auto before = t.all_rows();
  ASSERT_EQ(before[1].size(), 4u);
  EXPECT_TRUE(t.muda("N", "S").accepted());
  EXPECT_EQ(loaded_activity(t.s()), "N");
  EXPECT_EQ(t.copy_rows(table::RuralProperties), 1u);
  // Back within the same read (the field was read with "S"): compared with
  // what the copies hold, so the abroad rows are saved and Brazil's reloaded.
  EXPECT_TRUE(t.muda("S", "S").accepted());
  EXPECT_EQ(loaded_activity(t.s()), "S");
  EXPECT_EQ(t.copy_rows(table::RuralProperties), 2u);
  ASSERT_TRUE(write_back(t.s(), kCpf, loaded_activity(t.s()), WriteBack{.rural = true}).ok());
  EXPECT_EQ(t.all_rows(), before);
}

TEST(RuralSwitch, EscWhileAnotherTerminalHoldsATableChangesNothing) {
  Rural t;
  const auto before = t.all_rows();
  auto held = Area::open(t.os, t.file(table::RuralProperties), Share::Exclusive, {});
  ASSERT_TRUE(held.ok());
  t.keys().key(key::Esc);  // in the wait box
  EXPECT_FALSE(t.muda("N", "S").accepted());
  ASSERT_TRUE((*held)->close().ok());
  EXPECT_EQ(loaded_activity(t.s()), "S");
  EXPECT_EQ(t.copy_rows(table::RuralProperties), 2u);
  EXPECT_EQ(t.all_rows(), before);
  EXPECT_TRUE(t.told("Aguardando outro Terminal carregar dados...") ||
              t.log_text().find("Aguardando outro Terminal carregar dados...") != std::string::npos)
      << t.log_text();
}

// Esc on the identification with a rural activity and no place given: the
// activity becomes Brazil's as a typed switch would, loading its rows, so
// the save keeps the folder's rows.
TEST(RuralSwitch, TheDefaultActivityOnLeavingTheIdentificationLoadsItsRows) {
  Rural t;
  const auto before = t.all_rows();
  t.vars().set("ATV_BRASIL", Value(" "));
  ASSERT_TRUE(copy_out(t.s(), kCpf, " ").ok());
  ASSERT_EQ(t.copy_rows(table::RuralProperties), 0u);
  install_entry_screens(t.s());
  for (const char* n : {"QUALBAN", "VE_DEBIT", "CALC"})
    checks(t.s()).add(n, [](FieldContext&) { return CheckResult::accept(); });
  t.vars().set("OPCIR_1", Value(61));
  t.keys().key(key::Esc);
  EXPECT_EQ((*t.s().part<DeclarationParts>().find(part::kScreen))(t.s(), 6), key::Esc);
  EXPECT_EQ(rtrim(t.vars().c("ATV_BRASIL")), "S");
  EXPECT_EQ(t.copy_rows(table::RuralProperties), 2u);
  ASSERT_TRUE(write_back(t.s(), kCpf, loaded_activity(t.s()), WriteBack{.rural = true}).ok());
  EXPECT_EQ(t.all_rows(), before);
}

}  // namespace
}  // namespace kx
