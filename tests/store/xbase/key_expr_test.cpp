/*
 * Checks key expressions from text to key bytes. Text is parsed into a canonical form: names
 * upper-cased, spaces dropped. The parsed expression is then bound to a table header, which checks
 * field names and types and fixes the key's type and length. The bound key is evaluated against
 * raw record bytes. Numeric keys are encoded by numeric_key so that their byte order follows
 * numeric order, and seek_bytes turns a search value into those same bytes.
 */
#include "store/xbase/key_expr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/cp850.h"

namespace kx {
namespace {

// Builds a header with character, numeric, date and logical fields; layout runs here, before
// record() relies on each field's offset.
dbf::Header header() {
  dbf::Header h;
  h.fields = {{"CPF", 'C', 11, 0},  {"I7_0", 'N', 4, 0},      {"NOMECONTR", 'C', 10, 0},
              {"DT_LC", 'D', 8, 0}, {"ATV_BRASIL", 'C', 1, 0}, {"ESTATUS", 'N', 6, 2},
              {"OK", 'L', 1, 0}};
  EXPECT_TRUE(dbf::layout(h, "T").ok());
  return h;
}

TEST(KeyExpr, ParsesAndRendersTheCatalogueKeys) {
  struct Case {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"CPF", "CPF"},
      {"cpf + str( i7_0 , 4 )", "CPF+STR(I7_0,4)"},
      {"UPPER(NOMECONTR)", "UPPER(NOMECONTR)"},
      {"CPF+ATV_BRASIL+DTOS(DT_LC)", "CPF+ATV_BRASIL+DTOS(DT_LC)"},
      {"STR(BEM_NRO,2)+STR(RVAR_NRO,2)+DAY_TRADE", "STR(BEM_NRO,2)+STR(RVAR_NRO,2)+DAY_TRADE"},
      {"STR(ESTATUS,6,2)", "STR(ESTATUS,6,2)"},
      {"MONTH(NASCIMENTO)", "MONTH(NASCIMENTO)"},
  };
  for (const Case& c : cases) {
    auto e = KeyExpr::parse(c.text);
    ASSERT_TRUE(e.ok()) << c.text;
    EXPECT_EQ(e->text(), c.canonical) << c.text;
    // Rendering is a fixed point: parsing the canonical text gives the same text back.
    EXPECT_EQ(KeyExpr::parse(e->text())->text(), c.canonical) << c.text;
  }
  // The builder calls give the same canonical text as parsing, with the lowercase name
  // upper-cased.
  EXPECT_EQ((KeyExpr::field("cpf") + KeyExpr::str(KeyExpr::field("I7_0"), 4)).text(), "CPF+STR(I7_0,4)");
  // Parsing alone rejects empty text, a dangling operator, an unsupported function, an unclosed or
  // extra parenthesis and a leading literal; unknown names such as BEM_NRO above still parse,
  // because fields are only checked at binding.
  for (const char* bad : {"", "CPF+", "SUBSTR(CPF,1,3)", "STR(I7_0,", "CPF)", "1+CPF", "UPPER(CPF"})
    EXPECT_FALSE(KeyExpr::parse(bad).ok()) << bad;
}

TEST(KeyExpr, BindingChecksFieldsAndTypes) {
  const dbf::Header h = header();
  // Binding rejects an unknown field, UPPER of a number, STR or DTOS of text, + joining text to a
  // number, and STR with width 0.
  for (const char* bad : {"NOPE", "UPPER(I7_0)", "STR(CPF,4)", "DTOS(CPF)", "CPF+I7_0", "STR(I7_0,0)"})
    EXPECT_EQ(BoundKey::bind(*KeyExpr::parse(bad), h).status().code(), StatusCode::Invalid) << bad;
  auto k = BoundKey::bind(*KeyExpr::parse("CPF+STR(I7_0,4)"), h);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(k->type(), 'C');
  // CPF's 11 bytes plus STR's width 4 give 15.
  EXPECT_EQ(k->length(), 15u);
}

std::string record(const dbf::Header& h, const char* cpf, const char* n, std::string_view name, const char* date,
                   const char* st) {
  // Starts from a blank record and overwrites each field's bytes at its offset; ATV_BRASIL becomes
  // "1", and an empty date string leaves DT_LC blank.
  std::string r = dbf::blank_record(h);
  auto put = [&](std::size_t f, std::string_view v) { r.replace(h.fields[f].offset, v.size(), v); };
  put(0, cpf);
  put(1, n);
  put(2, name);
  put(3, date);
  put(4, "1");
  put(5, st);
  return r;
}

TEST(KeyExpr, EvaluatesRecordsToKeyBytes) {
  const dbf::Header h = header();
  const std::string r = record(h, "12345678901", "  12", "joão"_cp, "20130105", "  1.50");
  // UPPER pads "JOÃO" to NOMECONTR's 10 bytes; a bare MONTH is a numeric key in numeric_key form,
  // while STR(...,2) makes it the text " 1"; DAY 5 in width 2 is " 5", hence "2013 5".
  struct Case {
    const char* expr;
    std::string key;
  } cases[] = {
      {"CPF+STR(I7_0,4)", "12345678901  12"},
      {"UPPER(NOMECONTR)", std::string("JOÃO"_cp) + "      "},
      {"CPF+ATV_BRASIL+DTOS(DT_LC)", "12345678901120130105"},
      {"DT_LC", "20130105"},
      {"STR(ESTATUS,6,2)", "  1.50"},
      {"MONTH(DT_LC)", numeric_key(Decimal(1), 0)},
      {"STR(MONTH(DT_LC),2)+CPF", " 112345678901"},
      {"STR(YEAR(DT_LC),4)+STR(DAY(DT_LC),2)", "2013 5"},
  };
  for (const Case& c : cases) {
    auto k = BoundKey::bind(*KeyExpr::parse(c.expr), h);
    ASSERT_TRUE(k.ok()) << c.expr;
    EXPECT_EQ(k->eval(r), c.key) << c.expr;
    // Every key is exactly length() bytes long.
    EXPECT_EQ(k->eval(r).size(), k->length()) << c.expr;
  }
}

TEST(KeyExpr, NumericKeysSortAsNumbers) {
  std::vector<Decimal> values = {Decimal(-1000), Decimal::of(-150, 2), Decimal(-1), Decimal(0),
                                 Decimal::of(1, 2), Decimal(1), Decimal::of(150, 2), Decimal(99999)};
  std::vector<std::string> keys;
  // All values are encoded at 2 decimals; the keys must come out sorted with no two equal, so 0.01
  // and 1 stay apart.
  for (const Decimal& d : values) keys.push_back(numeric_key(d, 2));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  const dbf::Header h = header();
  auto k = BoundKey::bind(KeyExpr::field("ESTATUS"), h);
  // ESTATUS is N(6,2): the stored " -2.50" and a seek for -2.5 at scale 1 both give the key of
  // -2.50, so the scale of the value does not change the bytes.
  EXPECT_EQ(k->eval(record(h, "1", "1", "a", "", " -2.50")), numeric_key(Decimal::of(-25, 1), 2));
  EXPECT_EQ(*k->seek_bytes(Value(Decimal::of(-25, 1))), numeric_key(Decimal::of(-250, 2), 2));
  // A text value cannot seek a numeric key.
  EXPECT_FALSE(k->seek_bytes(Value("x")).ok());
}

}  // namespace
}  // namespace kx
