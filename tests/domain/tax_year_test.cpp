/*
 * Tests the tax-year file: the figures read from the embedded file, reading it with CRLF line
 * ends, and the refusals. Each malformed line is made by replacing one line of the embedded text
 * and must fail as Invalid, with the edited line's number and a reason. A figure that is missing
 * entirely is named without a line.
 */
#include "domain/tax_year.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

Decimal dec(std::string_view text) { return *Decimal::parse(text); }
Date ymd(int y, int m, int d) { return *Date::from_ymd(y, m, d); }

TEST(TaxYear, ShippedFileHoldsTheYearsFigures) {
  const TaxYear& y = tax_year();
  EXPECT_EQ(y.calendar_year, 2012);
  EXPECT_EQ(y.declaration_year, 2013);
  EXPECT_EQ(calendar_year(), 2012);
  EXPECT_EQ(declaration_year(), 2013);
  EXPECT_EQ(y.table_suffix, "13");
  // The constants keep file order, so the front, back and index 12 are fixed positions.
  ASSERT_EQ(y.constants.size(), 23u);
  EXPECT_EQ(y.constants.front().name, "NBASEAN1");
  EXPECT_EQ(y.constants.front().value, dec("19645.32"));
  // The scale written in the file is kept: two decimals for constants and three for the dollar
  // rates.
  EXPECT_EQ(y.constants.front().value.scale(), 2);  // the session shows them as written
  EXPECT_EQ(y.constants.back().name, "NMAXINSS");
  EXPECT_EQ(y.constants.back().value, dec("985.96"));
  EXPECT_EQ(y.constants[12].name, "NDEDUME1");
  EXPECT_EQ(y.constants[12].value, dec("122.78"));
  EXPECT_EQ(y.quota_due.front(), ymd(2013, 4, 30));
  EXPECT_EQ(y.quota_due[2], ymd(2013, 6, 28));
  EXPECT_EQ(y.quota_due.back(), ymd(2013, 11, 29));
  EXPECT_EQ(y.debit_deadline, ymd(2013, 4, 1));
  EXPECT_EQ(y.dollar.front(), dec("1.791"));
  EXPECT_EQ(y.dollar.front().scale(), 3);
  EXPECT_EQ(y.dollar.back(), dec("2.067"));
  EXPECT_EQ(y.late_fine_minimum, dec("165.74"));
  EXPECT_EQ(y.late_fine_max_rate, Decimal(20));
}

TEST(TaxYear, CrlfLinesAndCommentsAreRead) {
  std::string crlf;
  // A carriage return is inserted before every newline, so the whole file becomes CRLF.
  for (char c : embedded_year_file()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto y = parse_tax_year(crlf);
  ASSERT_TRUE(y.ok()) << y.status();
  EXPECT_EQ(y->quota_due, tax_year().quota_due);
}

// The shipped file with the line `from` replaced by `to`, and that line's number.
std::pair<std::string, int> edited(std::string_view from, std::string_view to) {
  std::string text(embedded_year_file());
  // The newline is searched as well, so a line that merely starts with `from` is not matched.
  const auto at = text.find(std::string(from) + "\n");
  EXPECT_NE(at, std::string::npos) << from;
  // The line number is the count of newlines before the match plus one; only from.size()
  // characters are replaced, so the newline stays.
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  text.replace(at, from.size(), to);
  return {text, line};
}

TEST(TaxYear, MalformedLinesAreRefusedWithTheirLine) {
  struct Case {
    std::string_view from, to, why;
  };
  const Case cases[] = {
      {"NBASEAN2,29442.00", ",29442.00", "the name is missing"},
      {"NBASEAN2,29442.00", "NBASEAN2 29442.00", "not \"name,value\""},
      {"NBASEAN2,29442.00", "NBASEAN2,29.442,00", "NBASEAN2: not a number"},
      {"NBASEAN2,29442.00", "NBASEAN2,", "NBASEAN2: not a number"},
      {"NBASEAN2,29442.00", "NBASEAN2,-29442", "NBASEAN2: not a number"},
      {"VCTO3,2013-06-28", "VCTO3,2013-06-31", "VCTO3: not a date yyyy-mm-dd"},
      {"VCTO3,2013-06-28", "VCTO3,28/06/2013", "VCTO3: not a date yyyy-mm-dd"},
      {"VCTO3,2013-06-28", "VCTO2,2013-06-28", "VCTO2 given again"},
      {"VCTO3,2013-06-28", "VCTO9,2013-06-28", "unknown name VCTO9"},
      {"CALENDAR_YEAR,2012", "CALENDAR_YEAR,12", "CALENDAR_YEAR: a year must be four digits"},
      {"TABLE_SUFFIX,13", "TABLE_SUFFIX,12", "the table suffix must end the declaration year"},
      {"DECLARATION_YEAR,2013", "DECLARATION_YEAR,2014", "the declaration year must follow the calendar year"},
      {"name,value", "nome,valor", "the header must be \"name,value\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const auto [text, line] = edited(c.from, c.to);
    auto y = parse_tax_year(text);
    ASSERT_FALSE(y.ok());
    EXPECT_EQ(y.status().code(), StatusCode::Invalid);
    EXPECT_EQ(y.status().message(), "line " + std::to_string(line) + ": " + std::string(c.why));
  }
}

TEST(TaxYear, AMissingFigureIsNamed) {
  auto y = parse_tax_year(edited("TAB_DOLAR7,2.029", "# no July").first);
  ASSERT_FALSE(y.ok());
  EXPECT_EQ(y.status().message(), "TAB_DOLAR7 is missing");
  // Empty input fails at the first line, because the header is missing.
  EXPECT_EQ(parse_tax_year("").status().message(), "line 1: the header must be \"name,value\"");
}

}  // namespace
}  // namespace kx
