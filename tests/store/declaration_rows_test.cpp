// The rows that follow a person, an asset or an heir through a removal, and
// the numbering after it, over a contributor's work copies.
#include "store/declaration_rows.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "store/declaration_copy.h"
#include "store/tables.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"
#include "support/store_fixture.h"

namespace kx {
namespace {

using testing::StoreFixture;

// The contributor whose work copies every case uses; `add` stamps this CPF on each row it writes.
const std::string kCpf = "11144477735";
// Two other persons' CPFs: most cases give kHim to the second person row, and kOther marks an
// income or monthly row that is not his.
const std::string kHim = "52998224725", kOther = "39053344705";

// One attempt; the work copies are this terminal's alone.
bool lock_once(Area& a) { return a.lock_record().ok(); }

// A contributor's work copies, emptied again for each case.
struct Copies {
  StoreFixture f;
  // The copies are made once and shared by every case of a test, which is why each case calls
  // `clear` before adding its own rows.
  Copies() { EXPECT_TRUE(copy_out(f.s(), kCpf, "S").ok()); }
  void clear() {
    // Only the six tables the cases fill are emptied, so counts such as `removed.payments` and the
    // `rows` lists see that case's rows alone.
    for (int t : {table::Incomes, table::Dependents, table::Assets, table::Payments, table::MonthlyIncomes,
                  table::HeirShares})
      EXPECT_TRUE(copy(t).zap().ok());
  }
  WorkAreas& areas() { return f.areas(); }
  Area& copy(int t) { return *f.areas().area(table::work_copy(t)); }
  // Appends one row holding `values` plus CPF = kCpf and returns its record number. The shares
  // test uses that number with `go_to` to stand on the row it just added.
  std::uint32_t add(int t, std::vector<std::pair<std::string, Value>> values) {
    Area& a = copy(t);
    EXPECT_TRUE(a.append_blank().ok());
    values.emplace_back("CPF", Value(kCpf));
    EXPECT_TRUE(a.replace(values).ok());
    (void)a.unlock();
    return a.recno();
  }
  // The rows' values of `fields`, joined by ":", in the area's order.
  std::vector<std::string> rows(int t, std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    Area& a = copy(t);
    // Walks the area from the top until end of file or the first failed move, so the result
    // follows the area's current order.
    for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) {
      std::string row;
      for (const char* field : fields) {
        const Value v = *a.get(field);
        // Numbers are printed through `to_string` and texts are right-trimmed, so a padded blank
        // CPFDEPEN compares as "" and a padded "111" as "111".
        row += (row.empty() ? "" : ":") + (v.type() == Type::N ? v.number().to_string() : rtrim(v.text()));
      }
      out.push_back(row);
    }
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST(DeclarationRows, APersonTakesHisIncomeRowsAndPaymentsWithHim) {
  struct Case {
    const char* what;
    std::string cpf;  // the second person's
    std::vector<std::pair<std::string, std::string>> incomes;  // kind, I1_8
    Strings monthly;                                            // CPFDEPEN of the monthly rows
    std::size_t his_incomes;
    bool company, his_monthly;
    Strings incomes_left, monthly_left;
  };
  // Persons 1 to 3 are added, and only person 2 gets `cpf`. In the first case, the D and P incomes
  // naming kHim are his (2), and so is the kHim monthly row. In the last case, a blank CPF matches
  // neither the blank I1_8 nor the blank CPFDEPEN rows.
  const Case cases[] = {
      {"a company's income and his monthly row", kHim, {{"D", kHim}, {"P", kHim}, {"J", kOther}}, {"", kHim},
       2, true, true, {kOther}, {""}},
      {"a private income only", kHim, {{"P", kHim}}, {"", kOther}, 1, false, false, {}, {"", kOther}},
      {"the monthly table's only row is the holder's", kHim, {}, {kHim}, 0, false, false, {}, {kHim}},
      {"no CPF: no income is his", "", {{"D", ""}}, {"", ""}, 0, false, false, {""}, {"", ""}},
  };
  Copies t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.clear();
    // Every person gets code 21, and NRODEPEN follows the order of adding, so record 2 is also
    // person number 2.
    for (int n = 1; n <= 3; ++n)
      t.add(table::Dependents, {{"NRODEPEN", Value(n)}, {"CODIDEPEN", Value(21)}, {"CPFDEPEN", Value(n == 2 ? c.cpf : "")}});
    for (const auto& [kind, who] : c.incomes) t.add(table::Incomes, {{"I1_1", Value(kind)}, {"I1_8", Value(who)}});
    for (const std::string& who : c.monthly) t.add(table::MonthlyIncomes, {{"CPFDEPEN", Value(who)}});
    // Payments carrying a person: codes up to 38; 39 and 40 carry none.
    for (auto [code, person] : {std::pair{1, 1}, {1, 2}, {38, 2}, {1, 3}, {39, 2}, {40, 3}})
      t.add(table::Payments, {{"I6_3", Value(code)}, {"I6_6", Value(person)}});

    Area& persons = t.copy(table::Dependents);
    // `person_rows` reads the row the area stands on, so the area is first placed on person 2.
    ASSERT_TRUE(persons.go_to(2).ok());
    const PersonRows p = person_rows(t.areas(), persons);
    EXPECT_EQ(p.number, 2);
    EXPECT_EQ(p.incomes.size(), c.his_incomes);
    EXPECT_EQ(p.company, c.company);
    EXPECT_EQ(p.monthly != 0, c.his_monthly);
    EXPECT_EQ(p.has_income(), c.his_incomes > 0 || c.his_monthly);

    const RemovedRows removed = remove_person_rows(t.areas(), p, lock_once);
    EXPECT_EQ(removed.incomes, static_cast<int>(c.his_incomes));
    EXPECT_EQ(removed.monthly, c.his_monthly ? 1 : 0);
    // Person 2's payments with codes 1 and 38 go (2). His code 39 row stays, because 39 carries no
    // person.
    EXPECT_EQ(removed.payments, 2);
    // Person 3's code 1 payment moves down to person 2 ("1:3" becomes "1:2"); this is the one
    // move. The code 40 row keeps "3".
    EXPECT_EQ(removed.moved, 1);
    EXPECT_TRUE(removed.failed.ok()) << removed.failed;
    EXPECT_EQ(t.rows(table::Incomes, {"I1_8"}), c.incomes_left);
    EXPECT_EQ(t.rows(table::MonthlyIncomes, {"CPFDEPEN"}), c.monthly_left);
    EXPECT_EQ(t.rows(table::Payments, {"I6_3", "I6_6"}), (Strings{"1:1", "1:2", "39:2", "40:3"}));
  }
}

TEST(DeclarationRows, PersonsAreNumberedAgainFromOneHeirsKeepingTheirs) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> rows;  // CODIDEPEN, NRODEPEN
    std::uint32_t held;                     // a row whose lock is not had (0: none)
    Strings numbers;
    int numbered;
  };
  const Case cases[] = {
      {"a gap after a removal", {{21, 1}, {21, 3}, {22, 4}}, 0, {"1", "2", "3"}, 3},
      {"heirs (codes above 99) keep theirs", {{100, 0}, {21, 5}, {101, 7}, {99, 9}}, 0, {"0", "1", "7", "2"}, 2},
      {"a row held elsewhere keeps its number and takes none", {{21, 2}, {21, 3}, {21, 5}}, 2, {"1", "3", "2"}, 2},
  };
  Copies t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.clear();
    for (auto [code, number] : c.rows) t.add(table::Dependents, {{"CODIDEPEN", Value(code)}, {"NRODEPEN", Value(number)}});
    // Refuses the lock on record `held`, as if another terminal had it. Record numbers start at 1,
    // so `held` 0 refuses none. In the third case, record 2 keeps 3, while records 1 and 3 take 1
    // and 2.
    const RowLock lock = [&c](Area& a) { return a.recno() != c.held && lock_once(a); };
    const Result<int> numbered = renumber_persons(t.copy(table::Dependents), lock);
    ASSERT_TRUE(numbered.ok()) << numbered.status();
    EXPECT_EQ(*numbered, c.numbered);
    EXPECT_EQ(t.rows(table::Dependents, {"NRODEPEN"}), c.numbers);
  }
}

TEST(DeclarationRows, AnAssetsOrAnHeirsSharesGoWithIt) {
  struct Case {
    const char* what;
    int table;
    std::vector<std::pair<std::string, Value>> row;
    bool persons;
    Strings left;  // REFEREN:NOMEDEPEN:CPFHERDE
  };
  // The four heir-share rows, written as REFEREN:NOMEDEPEN:CPFHERDE.
  const Strings all{"1:UM:111", "1:DOIS:222", "2:UM:111", "2:UM:999"};
  // The heir case removes only rows matching both name and CPF: 1:UM:111 and 2:UM:111 go, while
  // 1:DOIS:222 (other name) and 2:UM:999 (other CPF) stay.
  const Case cases[] = {
      {"an asset's, by its reference", table::Assets, {{"I7_6", Value(1)}}, false, {"2:UM:111", "2:UM:999"}},
      {"an asset without a reference has none", table::Assets, {{"I7_6", Value(0)}}, false, all},
      {"an heir's, by name and CPF both", table::Dependents,
       {{"CODIDEPEN", Value(100)}, {"NOMEDEPEN", Value("UM")}, {"CPFHERDE", Value("111")}}, true,
       {"1:DOIS:222", "2:UM:999"}},
      {"a dependent of the same name has none", table::Dependents,
       {{"CODIDEPEN", Value(21)}, {"NOMEDEPEN", Value("UM")}, {"CPFHERDE", Value("111")}}, true, all},
      {"nor an heir's row outside the persons' list", table::Dependents,
       {{"CODIDEPEN", Value(100)}, {"NOMEDEPEN", Value("UM")}, {"CPFHERDE", Value("111")}}, false, all},
  };
  Copies t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.clear();
    for (auto [ref, name, id] : {std::tuple{1, "UM", "111"}, {1, "DOIS", "222"}, {2, "UM", "111"}, {2, "UM", "999"}})
      t.add(table::HeirShares, {{"REFEREN", Value(ref)}, {"NOMEDEPEN", Value(name)}, {"CPFHERDE", Value(id)}});
    Area& rows = t.copy(c.table);
    ASSERT_TRUE(rows.go_to(t.add(c.table, c.row)).ok());
    // `shares_owner` reads the current row, and `persons` says whether it is a row of the persons'
    // list; with no owner there is nothing to remove.
    const std::optional<SharesOwner> owner = shares_owner(rows, c.persons);
    const Result<int> removed = owner ? remove_shares(t.areas(), *owner, lock_once) : Result<int>(0);
    ASSERT_TRUE(removed.ok()) << removed.status();
    // The removed count is the number of rows gone, for example 4 - 2 = 2 in the
    // asset-by-reference case.
    EXPECT_EQ(*removed, static_cast<int>(all.size() - c.left.size()));
    EXPECT_EQ(t.rows(table::HeirShares, {"REFEREN", "NOMEDEPEN", "CPFHERDE"}), c.left);
  }
}

}  // namespace
}  // namespace kx
