/*
 * Checks the table declarations and the opening catalogue against each other and against fixed
 * expectations. Structures come from table_decl, opening entries from catalog_entry, and default
 * records from default_values, filled from the context that run builds. Key texts are checked
 * twice: once by a scan for field names, and once by parsing and binding them with the index
 * engine. The last tests turn every entry and structure into one text, built by catalogue_dump
 * with default_text and folder_text, and compare it with a golden file. The tests share no state.
 */
#include "store/catalog_fields.h"

#include "store/xbase/key_expr.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "support/golden.h"

namespace kx {
namespace {

// Returns the declared numbers from 0 to kLastTable in ascending order, which is why the result
// can be compared with a plain sorted vector.
std::vector<int> tables_with_structure() {
  std::vector<int> out;
  for (int n = 0; n <= kLastTable; ++n)
    if (table_decl(n)) out.push_back(n);
  return out;
}

// 0 and 71 have no structure, so the expected list is 1 to 70 and then 72 to 75.
TEST(Catalog, EveryTableHasAStructureAndItsRowsOneSupply) {
  std::vector<int> expected;
  for (int n = 1; n <= 70; ++n) expected.push_back(n);
  for (int n = 72; n <= 75; ++n) expected.push_back(n);
  EXPECT_EQ(tables_with_structure(), expected);
  EXPECT_EQ(table_decl(-1), nullptr);
  EXPECT_EQ(table_decl(71), nullptr);
  EXPECT_EQ(table_decl(76), nullptr);
  // Only 41 and up are grouped, since tables 1 to 40 are declaration tables and their work copies.
  // The four sets together hold 34 numbers, exactly 41 to 75 without 71.
  std::map<Supply, std::set<int>> by_supply;
  for (int n = 41; n <= kLastTable; ++n)
    if (const TableDecl* t = table_decl(n)) by_supply[t->supply].insert(n);
  EXPECT_EQ(by_supply[Supply::Program],
            (std::set<int>{42, 43, 44, 50, 52, 53, 56, 57, 63, 67, 68, 70, 72, 73, 74}));
  EXPECT_EQ(by_supply[Supply::Shipped], (std::set<int>{45, 46, 47, 48, 49, 55, 58, 59, 60, 65, 69}));
  EXPECT_EQ(by_supply[Supply::Kept], (std::set<int>{41, 51, 54, 62, 66}));
  EXPECT_EQ(by_supply[Supply::Imported], (std::set<int>{61, 64, 75}));
}

// Names, types and widths every table must respect to be written.
TEST(Catalog, EveryFieldIsWellFormed) {
  for (int n : tables_with_structure()) {
    const TableDecl& t = *table_decl(n);
    EXPECT_EQ(t.number, n);
    std::set<std::string> seen;
    // Starts at 1 for the deletion-flag byte that begins every dBASE record. The total must stay
    // below 65536 because the header stores the record length in 16 bits.
    std::size_t record = 1;
    for (const dbf::FieldDef& f : t.fields) {
      SCOPED_TRACE("table " + std::to_string(n) + " field " + f.name);
      EXPECT_TRUE(seen.insert(f.name).second) << "twice";
      ASSERT_FALSE(f.name.empty());
      EXPECT_LE(f.name.size(), 10u);
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(f.name[0])));
      for (char c : f.name)
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                    c == '_');
      switch (f.type) {
        case 'C': EXPECT_TRUE(f.width >= 1 && f.width <= 512) << f.width; EXPECT_EQ(f.decimals, 0); break;
        case 'N':
          EXPECT_TRUE(f.width >= 1 && f.width <= 20) << f.width;
          // Decimals leave room for the point and at least one digit before it, so a width of 6
          // allows at most 4 decimals.
          EXPECT_TRUE(f.decimals == 0 || f.decimals <= f.width - 2) << f.width << "," << f.decimals;
          break;
        case 'D': EXPECT_EQ(f.width, 8); break;
        case 'L': EXPECT_EQ(f.width, 1); break;
        case 'M': EXPECT_EQ(f.width, 10); break;
        default: ADD_FAILURE() << "type " << f.type;
      }
      record += static_cast<std::size_t>(f.width);
    }
    EXPECT_LT(record, 65536u) << "table " << n;
    // The storage engine's own check of a field list for creation.
    dbf::Header h;
    h.fields = t.fields;
    // Besides these rules, the header must pass the layout check used when a table is created.
    EXPECT_TRUE(dbf::layout(h, "T.DBF").ok()) << "table " << n;
  }
}

// Tables 1 to 20 hold declaration data, and each one starts with the 11-character CPF field.
TEST(Catalog, DeclarationTablesBeginWithTheContributor) {
  for (int n = 1; n <= 20; ++n) {
    const dbf::FieldDef& f = table_decl(n)->fields.front();
    EXPECT_EQ(f, (dbf::FieldDef{"CPF", 'C', 11, 0})) << "table " << n;
  }
}

// Table k+20 is the work copy of table k, with identical fields. Table 29, the copy of 9, has 99
// fields, and its file for terminal "07" is TMP_0907.
TEST(Catalog, WorkCopiesHaveExactlyTheFieldsOfTheirTable) {
  for (int k = 1; k <= 20; ++k) {
    const TableDecl* copy = table_decl(k + 20);
    ASSERT_NE(copy, nullptr) << k;
    EXPECT_EQ(copy->fields, table_decl(k)->fields) << "table " << k;
    EXPECT_EQ(copy->number, k + 20);
  }
  EXPECT_EQ(table_decl(29)->fields.size(), 99u);
  EXPECT_EQ(catalog_file(29, "07"), "TMP_0907");
}

// Each of the five markers must name an existing field of its table with the same type, or the
// lookup below fails.
TEST(Catalog, UpgradeMarkersAreFieldsOfTheirTables) {
  ASSERT_EQ(upgrade_markers().size(), 5u);
  for (const UpgradeMarker& m : upgrade_markers()) {
    const TableDecl* t = table_decl(m.table);
    const int i = t->find(m.field);
    ASSERT_GE(i, 0) << m.field;
    EXPECT_EQ(t->fields[static_cast<std::size_t>(i)].type, m.type) << m.field;
  }
}

// ---- Default records ------------------------------------------------------------

DefaultContext run() {
  // Terminal "03", program and work folders, today as 2013-03-15, and a printer name. The cases
  // below expect these exact values wherever a default is a placeholder.
  return {"03", "C:\\KORVEX", "D:\\KV", *Date::from_ymd(2013, 3, 15), "Impressora"};
}

// Returns a pointer into the given vector, or nullptr when the field has no value.
const Value* value_of(const std::vector<FieldValue>& values, std::string_view field) {
  for (const auto& v : values)
    if (v.field == field) return &v.value;
  return nullptr;
}

TEST(Catalog, DefaultRecordsAreWhereTheyBelong) {
  for (int n : tables_with_structure()) {
    const TableDecl& t = *table_decl(n);
    // Only 42, 43, 56 and 57 have defaults. Table 43 gets its row at creation; the other three get
    // one per terminal.
    const bool has = n == 42 || n == 43 || n == 56 || n == 57;
    EXPECT_EQ(!t.defaults.empty(), has) << "table " << n;
    EXPECT_EQ(t.default_row, n == 43 ? DefaultRow::AtCreation : has ? DefaultRow::PerTerminal : DefaultRow::None)
        << "table " << n;
    // Every default names a field and fits its type (default_values throws otherwise).
    for (const FieldDefault& d : t.defaults) EXPECT_GE(t.find(d.field), 0) << d.field;
    // default_values throws on a default that does not fit its field, so not throwing shows every
    // default converts.
    EXPECT_NO_THROW(default_values(t, run())) << "table " << n;
  }
  // The layouts give a default for every field of these four tables.
  for (int n : {42, 43, 56, 57}) EXPECT_EQ(table_decl(n)->defaults.size(), table_decl(n)->fields.size()) << n;
}

TEST(Catalog, DefaultValuesFillPlaceholdersAndKeepBlanksOut) {
  struct Case {
    int table;
    std::string_view field;
    Value expected;
  };
  // Placeholders resolve from the context: NRO_TERM becomes "03" and ULTBACK the context date.
  // Literal texts such as ROTAANTER are kept as declared.
  const Case cases[] = {
      {42, "NRO_TERM", Value("03")},
      {42, "ROTAANTER", Value("C:\\KORVEL")},
      {42, "ROTADOANO", Value("C:\\KORVEX")},
      {42, "DIRTRAB", Value("C:\\KORVEX")},
      {42, "DIRPROV", Value("D:\\KV")},
      {42, "ROTAJAVA", Value("C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2013\\APLICACAO\\DADOS")},
      {42, "NRO_LIN", Value(60)},
      {42, "MARESQ", Value(0)},
      {42, "ULTBACK", Value(*Date::from_ymd(2013, 3, 15))},
      {42, "OPCIRPF", Value("J")},
      {43, "VCTO1", Value(*Date::from_ymd(2013, 4, 30))},
      {43, "VCTO8", Value(*Date::from_ymd(2013, 11, 29))},
      {43, "VAL_DOLAR", Value(*Decimal::parse("2.0429"))},
      {43, "VAL_SEG", Value(3)},
      {43, "PROGCOMP", Value("S")},
      {56, "NRO_TERM", Value("03")},
      {56, "COR_MENS", Value(112)},
      {56, "COR_ENCH_C", Value("W+/B")},
      {57, "NOMEREDE", Value("Impressora")},
      {57, "SEQ3", Value("<014>//<020>")},
      {57, "NROCOM", Value(0)},
  };
  for (const Case& c : cases) {
    const auto values = default_values(*table_decl(c.table), run());
    const Value* v = value_of(values, c.field);
    ASSERT_NE(v, nullptr) << c.table << " " << c.field;
    EXPECT_EQ(*v, c.expected) << c.table << " " << c.field;
  }
  // Blank defaults yield no entry at all, so these fields are absent from the result rather than
  // empty.
  for (auto [table, field] : {std::pair{42, "ROTABACK"}, {42, "NOVOIT"}, {43, "BOL_NOSNRO"}, {57, "SAIDAPR"}})
    EXPECT_EQ(value_of(default_values(*table_decl(table), run()), field), nullptr) << field;
}

// ---- Opening catalogue ------------------------------------------------------------

// Field names a key expression refers to (words not followed by "(").
std::vector<std::string> key_fields(std::string_view key) {
  std::vector<std::string> out;
  // A word is a letter followed by letters, digits or underscores. For "UPPER(NOMEMUNI)+UNIFED",
  // UPPER is dropped because "(" follows it, giving NOMEMUNI and UNIFED. A word at the very end is
  // kept.
  for (std::size_t i = 0; i < key.size();) {
    if (!std::isalpha(static_cast<unsigned char>(key[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < key.size() && (std::isalnum(static_cast<unsigned char>(key[j])) || key[j] == '_')) ++j;
    if (j >= key.size() || key[j] != '(') out.emplace_back(key.substr(i, j - i));
    i = j;
  }
  return out;
}

// Entry 0 exists with no folder. Entries 1 to 20 are in the data folder, 21 to 40 in the work
// folder as work copies, and 41 and up in the program folder.
TEST(Catalog, EveryNumberButSeventyOneHasAnEntry) {
  for (int n = 0; n <= kLastTable; ++n) {
    const CatalogEntry* e = catalog_entry(n);
    if (n == 71) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->number, n);
    EXPECT_EQ(e->folder, n == 0 ? Folder::None : n <= 20 ? Folder::Data : n <= 40 ? Folder::Work : Folder::Program)
        << n;
    EXPECT_EQ(e->work_copy, n >= 21 && n <= 40) << n;
  }
  EXPECT_EQ(catalog_entry(76), nullptr);
}

TEST(Catalog, KeysReferToFieldsOfTheTable) {
  for (int n = 1; n <= kLastTable; ++n) {
    const CatalogEntry* e = catalog_entry(n);
    const TableDecl* t = table_decl(n);
    // Entry 0 has no structure and is skipped here; its keys are still parsed in the next test.
    if (!e || !t) continue;
    std::vector<std::string> keys;
    for (const auto& ix : e->indexes) keys.push_back(ix.key);
    if (!e->temporary_key.empty()) keys.emplace_back(e->temporary_key);
    for (const auto& k : keys)
      for (const auto& f : key_fields(k)) EXPECT_GE(t->find(f), 0) << "table " << n << " key " << k;
  }
}

// The key texts are what the index engine parses; bound to the table's
// fields they must evaluate (field names and types agree).
TEST(Catalog, KeysParseAndBindToTheirTables) {
  // Both the index keys and any temporary key must parse. Binding is tried only where a structure
  // exists, against a header that first passed layout.
  for (int n = 0; n <= kLastTable; ++n) {
    const CatalogEntry* e = catalog_entry(n);
    if (!e) continue;
    std::vector<std::string> keys;
    for (const auto& ix : e->indexes) keys.push_back(ix.key);
    if (!e->temporary_key.empty()) keys.emplace_back(e->temporary_key);
    for (const auto& k : keys) {
      auto parsed = KeyExpr::parse(k);
      ASSERT_TRUE(parsed.ok()) << "table " << n << " key " << k << ": " << parsed.status();
      const TableDecl* t = table_decl(n);
      if (!t) continue;
      dbf::Header h;
      h.fields = t->fields;
      ASSERT_TRUE(dbf::layout(h, "T.DBF").ok());
      auto bound = BoundKey::bind(*parsed, h);
      EXPECT_TRUE(bound.ok()) << "table " << n << " key " << k << ": " << bound.status();
    }
  }
}

// The expectations show declaration tables named IMP plus the table number plus a two-digit year,
// with "13" when no year is given. The terminal code ("03") appears in the name only for table 50.
TEST(Catalog, DeclarationFileNamesCarryTheYear) {
  EXPECT_EQ(declaration_base(4), "IMP0413");
  EXPECT_EQ(declaration_base(4, "12"), "IMP0412");
  EXPECT_EQ(catalog_file(9, "03"), "IMP0913");
  EXPECT_EQ(catalog_file(50, "03"), "DIRET03");
}

// The exclusive flag is honoured only for tables 1 to 20 and for 66 and 67.
TEST(Catalog, OpeningNotes) {
  std::set<int> closes, honours;
  for (int n = 0; n <= kLastTable; ++n)
    if (const CatalogEntry* e = catalog_entry(n)) {
      if (e->closes_progress_window) closes.insert(n);
      if (e->exclusive_flag_honoured) honours.insert(n);
    }
  EXPECT_EQ(closes, (std::set<int>{42, 43, 55, 56, 57, 59, 60, 61, 62, 63, 64, 65, 66, 67}));
  std::set<int> expected_honours{66, 67};
  for (int n = 1; n <= 20; ++n) expected_honours.insert(n);
  EXPECT_EQ(honours, expected_honours);
  EXPECT_TRUE(catalog_entry(45)->needs_memo_file);
  EXPECT_TRUE(catalog_entry(50)->seeds_program_folder);
  EXPECT_EQ(catalog_entry(64)->temporary_key, "UPPER(NOMEMUNI)+UNIFED");
  // Reference tables: every field the program reads is in the structure.
  for (int n : {45, 46, 47, 48, 49, 51, 55, 58, 59, 60, 61, 62, 64, 65, 66, 69, 75}) {
    EXPECT_FALSE(catalog_entry(n)->fields_read.empty()) << n;
    for (std::string_view f : catalog_entry(n)->fields_read) EXPECT_GE(table_decl(n)->find(f), 0) << n << " " << f;
  }
}

// A work copy announces its source file, so 29 gives IMP09. Table 42 has no notice and yields an
// empty string.
TEST(Catalog, CreationNotices) {
  EXPECT_EQ(creation_notice(1), "Criando IMP01.DBF");
  EXPECT_EQ(creation_notice(20), "Criando IMP20.DBF");
  EXPECT_EQ(creation_notice(29), "Criando IMP09.DBF");
  EXPECT_EQ(creation_notice(50), "Criando DIRETOR.DBF");
  EXPECT_EQ(creation_notice(42), "");
}

// ---- Every structure and catalogue entry as one golden file ------------------------

// How a declared default reads in the dump.
std::string default_text(const FieldDefault& d) {
  // Text defaults are converted from CP850 to UTF-8 so the golden file is readable. Placeholders
  // print in angle brackets; any value outside the enum prints "?".
  switch (d.kind) {
    case DefaultKind::Blank: return "blank";
    case DefaultKind::Text: return "\"" + cp850::to_utf8(d.value) + "\"";
    case DefaultKind::Number: return d.value;
    case DefaultKind::Date: return "date " + d.value;
    case DefaultKind::Terminal: return "<terminal>";
    case DefaultKind::ProgramFolder: return "<program folder>";
    case DefaultKind::HomeVariable: return "<KVHOME>";
    case DefaultKind::Today: return "<today>";
    case DefaultKind::SystemPrinter: return "<system printer>";
  }
  return "?";
}

std::string_view folder_text(Folder f) {
  switch (f) {
    case Folder::None: return "no folder";
    case Folder::Data: return "data folder";
    case Folder::Program: return "program folder";
    case Folder::Work: return "work folder";
  }
  return "?";
}

// Table by table in number order, in the style of `korvex dbf`: the entry of
// the opening catalogue (file on terminal "nn", folder, mode, notes, index
// files and keys), then the fields with their defaults.  A work copy whose
// fields are those of its table names the table instead of repeating them.
std::string catalogue_dump() {
  std::ostringstream out;
  out << "# Table structures and the opening catalogue (tests/store/catalog_test.cpp).\n"
      << "# NAME TYPE WIDTH[,DECIMALS] [= default]; per-terminal file names end in \"nn\".\n";
  for (int n = 0; n <= kLastTable; ++n) {
    const CatalogEntry* e = catalog_entry(n);
    const TableDecl* t = table_decl(n);
    if (!e && !t) continue;
    // One header line per number, starting with the number as nn prints it; numbers with neither
    // an entry nor a structure print nothing.
    out << '\n' << nn(n) << ' ';
    if (e) {
      // An entry with an empty base prints "-"; otherwise the file name is shown with "nn" in
      // place of the terminal.
      out << (e->base.empty() ? "-" : e->file("nn")) << ", " << folder_text(e->folder) << ", "
          << (e->mode == OpenAs::Exclusive ? "exclusive" : "shared");
      if (e->exclusive_flag_honoured) out << ", exclusive on request";
      if (e->work_copy) out << ", work copy";
      if (e->closes_progress_window) out << ", closes the progress window";
      if (e->needs_memo_file) out << ", needs its memo file";
      if (e->seeds_program_folder) out << ", seeded with the program folder";
    } else {
      out << "(not in the opening catalogue)";
    }
    out << '\n';
    if (e) {
      if (!e->note.empty()) out << "  note: " << e->note << '\n';
      for (const IndexDecl& ix : e->indexes)
        out << "  index " << (ix.file.empty() ? e->file("nn") : ix.file) << ": " << ix.key << '\n';
      if (!e->temporary_key.empty()) out << "  temporary key: " << e->temporary_key << '\n';
      if (!e->fields_read.empty()) {
        out << "  fields read:";
        for (auto f : e->fields_read) out << ' ' << f;
        out << '\n';
      }
    }
    if (!t) {
      out << "  no structure\n";
      continue;
    }
    if (t->default_row != DefaultRow::None)
      out << "  default record " << (t->default_row == DefaultRow::AtCreation ? "at creation" : "per terminal") << '\n';
    // A work copy whose fields match table n-20 prints a reference instead of its fields, for
    // example "fields of table 09 (99)" for 29.
    const int source = n - 20;
    if (e && e->work_copy && table_decl(source) && table_decl(source)->fields == t->fields) {
      out << "  fields of table " << nn(source) << " (" << t->fields.size() << ")\n";
      continue;
    }
    out << "  " << t->fields.size() << " fields\n";
    for (const dbf::FieldDef& f : t->fields) {
      // Names are padded to 10 columns; default and upgrade-marker notes are placed after padding
      // the line to 24 columns.
      std::string line = "  " + padr(f.name, 10) + ' ' + f.type + ' ' + std::to_string(f.width);
      if (f.type == 'N') line += ',' + std::to_string(f.decimals);
      for (const FieldDefault& d : t->defaults)
        if (d.field == f.name) line = padr(line, 24) + "= " + default_text(d);
      for (const UpgradeMarker& m : upgrade_markers())
        if (m.table == n && m.field == f.name) line = padr(line, 24) + "(upgrade marker)";
      out << line << '\n';
    }
  }
  return out.str();
}

TEST(Catalog, EveryStructureAndEntryMatchesTheGolden) {
  // Any change to a structure or entry changes this dump, so the golden file must be updated along
  // with it.
  EXPECT_TRUE(test::matches_golden("store/goldens/catalogue.txt", catalogue_dump()));
}

// The line number is the record number times 10, capped at 9999. So 999 gives 9990, while 1000 and
// above give 9999 instead of five digits.
TEST(Catalog, NewLineNumbersStayInsideTheirFourDigitField) {
  struct Case {
    long recno;
    int line;
  } cases[] = {{1, 10}, {99, 990}, {999, 9990}, {1000, 9999}, {54321, 9999}};
  for (const Case& c : cases) EXPECT_EQ(new_line_number(c.recno), c.line) << "record " << c.recno;
}

}  // namespace
}  // namespace kx
