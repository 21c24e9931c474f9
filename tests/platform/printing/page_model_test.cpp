/*
 * Tests the printing page model. interpret() turns a printer byte stream into a PageDocument of
 * pages holding glyphs, reading it with the escape sequences that a PrinterStrings names for one
 * printer model, and preview_rows() renders one page as rows of cells. The cases cover page
 * breaks, line and column movement, overprinting and bold, pitch and expansion, dot-matrix ESC
 * sequences, and PCL sequences when the strings mark a laser model. They also check glyph
 * positions and widths in points on a page 72 points to the inch.
 */
#include "platform/printing/page_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using namespace std::string_literals;

// kDotMatrix is a default PrinterStrings; kLaser sets the normal and condensed pitch sequences and
// the laser flag, which the PCL cases need.
const PrinterStrings kDotMatrix{};
const PrinterStrings kLaser{.normal = "\033(s10H", .condensed = "\033(s16.67H", .laser = true};

// The preview of a page as text lines, bold cells in braces: "a{bc}d".
std::vector<std::string> picture(const PageDocument& doc, std::size_t page) {
  std::vector<std::string> lines;
  for (const auto& row : preview_rows(doc, page)) {
    std::string line;
    bool bold = false;
    for (const PreviewCell& cell : row) {
      // A brace is written only where boldness changes between cells, so a run of bold cells gets
      // a single pair: cells a, b, c, d with b and c bold give "a{bc}d".
      if (cell.bold != bold) line += (bold = cell.bold) ? '{' : '}';
      line += static_cast<char>(cell.ch);
    }
    // Closes a bold run that is still open at the end of the row.
    if (bold) line += '}';
    lines.push_back(line);
  }
  return lines;
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

TEST(PageModel, PagesAndPreview) {
  struct Case {
    const char* what;
    std::string stream;
    PrinterStrings strings;
    std::size_t pages, page;
    std::vector<std::string> rows;
  };
  // CR returns to column 0 on the same line, and LF alone moves down but keeps the column. The
  // same glyph struck over itself shows as bold, a blank never erases, and another glyph drawn
  // over a letter replaces it in the preview.
  const Case cases[] = {
      {"CR LF", "AB\r\nCD", kDotMatrix, 1, 0, {"AB", "CD"}},
      {"blank lines kept between", "A\r\n\r\n\r\nB", kDotMatrix, 1, 0, {"A", "", "", "B"}},
      {"LF alone keeps the column", "AB\nC", kDotMatrix, 1, 0, {"AB", "  C"}},
      {"form feed", "A\fB", kDotMatrix, 2, 1, {"B"}},
      {"final form feed opens no page", "A\f", kDotMatrix, 1, 0, {"A"}},
      {"blank page between form feeds", "A\f\fB", kDotMatrix, 3, 1, {}},
      {"same glyph over itself: bold", "AB\rA", kDotMatrix, 1, 0, {"{A}B"}},
      {"backspace and overprint", "AB\bB", kDotMatrix, 1, 0, {"A{B}"}},
      {"blank never erases", "AB\r  ", kDotMatrix, 1, 0, {"AB"}},
      {"underscore under a letter", "AB\r__", kDotMatrix, 1, 0, {"AB"}},
      {"other glyph drawn over", "A\rB", kDotMatrix, 1, 0, {"B"}},
      {"backspace stops at the margin", "\bA", kDotMatrix, 1, 0, {"A"}},
      {"ESC E / ESC F", "a\033Ebc\033Fd", kDotMatrix, 1, 0, {"a{bc}d"}},
      {"ESC G / ESC H", "a\033Gb\033Hc", kDotMatrix, 1, 0, {"a{b}c"}},
      {"ESC 3 n: 1/3 inch", "\0333\110A\r\nB", kDotMatrix, 1, 0, {"A", "", "B"}},
      {"ESC A n: 1/3 inch", "\033A\030A\r\nB", kDotMatrix, 1, 0, {"A", "", "B"}},
      {"ESC 0: 1/8 inch", "\0330A\r\nB", kDotMatrix, 1, 0, {"A", "B"}},
      {"66 lines by default", "A" + lines(65) + "B", kDotMatrix, 1, 0, {}},
      {"line 67 on a new page", "A" + lines(66) + "B", kDotMatrix, 2, 1, {"B"}},
      {"ESC C n: page of n lines", "\033C\002A\r\nB\r\nC", kDotMatrix, 2, 1, {"C"}},
      {"ESC C 0 n: page of n inches", "\033C\000\001A"s + lines(6) + "B", kDotMatrix, 2, 1, {"B"}},
      {"ESC @ back to 66 lines", "\033C\002\033@A\r\nB\r\nC", kDotMatrix, 1, 0, {"A", "B", "C"}},
      {"control bytes never drawn", "A\001\007\t\033\033\177\034B", kDotMatrix, 1, 0, {"AB"}},
      {"unknown ESC x swallowed", "A\033PB\033~C", kDotMatrix, 1, 0, {"ABC"}},
      {"argument of a known sequence swallowed", "A\033-\001B\033$\000\000C"s, kDotMatrix, 1, 0, {"ABC"}},
      {"ends after ESC", "A\033", kDotMatrix, 1, 0, {"A"}},
      {"ends inside ESC 3 n", "A\0333", kDotMatrix, 1, 0, {"A"}},
      {"ends inside ESC C 0 n", "A\033C\000"s, kDotMatrix, 1, 0, {"A"}},
      {"ends inside a PCL sequence", "A\033&l6", kLaser, 1, 0, {"A"}},
      {"ends inside PCL data", "A\033*b9Wxy", kLaser, 1, 0, {"A"}},
      {"PCL sequences swallowed", "\033&k2GA\033(10UB\033*p100x200YC\033*b3WxyzD", kLaser, 1, 0, {"ABCD"}},
      {"PCL: not a parameter, read as itself", "\033&l6!A", kLaser, 1, 0, {"!A"}},
      {"PCL &l74P keeps 70 lines on a page", "\033&l6d74PA" + lines(70) + "B", kLaser, 1, 0, {}},
      {"PCL combined &l6d3P", "\033&l6d3PA" + lines(3) + "B", kLaser, 2, 1, {"B"}},
      {"PCL &l8D: 1/8 inch", "\033&l8DA\r\n\r\nB", kLaser, 1, 0, {"A", "", "B"}},
      {"PCL &l2E: top margin", "\033&l2EA", kLaser, 1, 0, {"", "", "A"}},
      {"PCL ESC E ejects a page", "A\033EB", kLaser, 2, 1, {"B"}},
      {"PCL ESC E on an empty page", "\033EA", kLaser, 1, 0, {"A"}},
      {"PCL (s3B bold", "a\033(s3Bb\033(s0Bc", kLaser, 1, 0, {"a{b}c"}},
      {"condensed counts one column each", "\017" + std::string(100, 'x'), kDotMatrix, 1, 0, {std::string(100, 'x')}},
      // A shorter model string that starts a longer one does not win.
      {"model strings longest first", "\033W1A", {.normal = "\033W", .expanded_on = "\033W1"}, 1, 0, {"A"}},
      // The line-spacing string is still read as the sequence it is.
      {"advance string read as bytes", "\033A\030A\r\nB", {.advance = "\033A\030"}, 1, 0, {"A", "", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageDocument doc = interpret(c.stream, c.strings);
    EXPECT_EQ(page_count(doc), c.pages);
    // An empty row list on page 0 means the rows are not checked, and only the count is. Expected
    // rows on a later page are always compared, even when empty, as for the blank page between two
    // form feeds.
    if (!c.rows.empty() || c.page > 0) {
      EXPECT_EQ(picture(doc, c.page), c.rows);
    }
  }
}

// x and y are points from the top left of the first page, and width is the glyph's advance in
// points. Normal pitch is 10 characters to the inch, so 72 / 10 = 7.2 pt. Expansion doubles the
// width: 14.4 pt normal, or 8.4 pt condensed.
TEST(PageModel, GlyphPitchAndPlace) {
  struct Case {
    const char* what;
    std::string stream;
    PrinterStrings strings;
    std::size_t index;  // among the glyphs of the first page
    Pitch pitch;
    bool expanded, bold;
    double x, y, width;
  };
  // The default line is 1/6 inch, 12 pt, which is why B under "SO ends with the line" sits at y
  // 12. ESC 3 n sets n/216 inch, and \066 is 54, so 54/216 inch gives 18 pt. The PCL &l8D case
  // gives 72/8 = 9 pt, and a top margin of 3 lines puts y at 3 × 12 = 36.
  const Case cases[] = {
      {"normal", "A", kDotMatrix, 0, Pitch::normal, false, false, 0, 0, 7.2},
      {"SI condensed", "\017A", kDotMatrix, 0, Pitch::condensed, false, false, 0, 0, 4.2},
      {"DC2 back to normal", "\017A\022B", kDotMatrix, 1, Pitch::normal, false, false, 4.2, 0, 7.2},
      {"SO expanded", "\016A", kDotMatrix, 0, Pitch::normal, true, false, 0, 0, 14.4},
      {"DC4 ends SO", "\016A\024B", kDotMatrix, 1, Pitch::normal, false, false, 14.4, 0, 7.2},
      {"SO ends with the line", "\016A\r\nB", kDotMatrix, 1, Pitch::normal, false, false, 0, 12, 7.2},
      {"ESC W 1 / ESC W 0", "\033W1A\033W\000B"s, kDotMatrix, 1, Pitch::normal, false, false, 14.4, 0, 7.2},
      {"ESC W on a condensed line", "\017\033W\001A", kDotMatrix, 0, Pitch::condensed, true, false, 0, 0, 8.4},
      {"backspace one condensed cell", "\017AB\bC", kDotMatrix, 2, Pitch::condensed, false, false, 4.2, 0, 4.2},
      {"ESC G draws bold", "\033GA", kDotMatrix, 0, Pitch::normal, false, true, 0, 0, 7.2},
      {"ESC 3 n spacing", "\0333\066A\r\nB", kDotMatrix, 1, Pitch::normal, false, false, 0, 18, 7.2},
      {"model string: laser condensed", "\033(s16.67HA", kLaser, 0, Pitch::condensed, false, false, 0, 0, 4.2},
      {"model string: laser normal", "\033(s16.67HA\033(s10HB", kLaser, 1, Pitch::normal, false, false, 4.2, 0, 7.2},
      {"PCL pitch 5: expanded", "\033(s5HA", kLaser, 0, Pitch::normal, true, false, 0, 0, 14.4},
      {"PCL &l8D spacing", "\033&l8DA\r\nB", kLaser, 1, Pitch::normal, false, false, 0, 9, 7.2},
      {"PCL top margin", "\033&l3EA", kLaser, 0, Pitch::normal, false, false, 0, 36, 7.2},
      {"model string the parser lacks", "\033gA", {.condensed = "\033g"}, 0, Pitch::condensed, false, false, 0, 0, 4.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageDocument doc = interpret(c.stream, c.strings);
    // at(0) throws if the document has no page, and gtest reports the exception as a failure; the
    // ASSERT stops an index past the page's glyphs.
    ASSERT_GT(doc.pages.at(0).glyphs.size(), c.index);
    const Glyph& g = doc.pages[0].glyphs[c.index];
    EXPECT_EQ(g.pitch, c.pitch);
    EXPECT_EQ(g.expanded, c.expanded);
    EXPECT_EQ(g.bold, c.bold);
    EXPECT_DOUBLE_EQ(g.x, c.x);
    EXPECT_DOUBLE_EQ(g.y, c.y);
    EXPECT_DOUBLE_EQ(g.width, c.width);
  }
}

TEST(PageModel, OverprintKeepsBothGlyphs) {
  struct Case {
    std::string stream;
    std::size_t glyphs;
  };
  // An overprint of the same glyph merges into one glyph, and a different glyph or an underscore
  // adds a second. A blank adds none, and in "A\rB\rA" the last A merges with the first, giving 2.
  const Case cases[] = {{"A\rA", 1}, {"A\rB", 2}, {"A\r_", 2}, {"A\r ", 1}, {"A\rB\rA", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    EXPECT_EQ(interpret(c.stream, kDotMatrix).pages.at(0).glyphs.size(), c.glyphs);
  }
}

// A laser model's normal pitch has the bytes of its expanded-off: both hold.
TEST(PageModel, ASequenceThatIsTwoOfTheModelsDoesBoth) {
  const PrinterStrings laser{"\033(s10H", "\033(s16.67H", "\033&l6D", "\033(s5H", "\033(s10H", true};
  // Glyphs 0 and 1 are A and B, after the expanding sequence; 2 and 3 are C and D, after the
  // sequence that is both the normal pitch and the end of expansion.
  const Page page = interpret("\033(s5HAB\033(s10HCD", laser).pages.at(0);
  ASSERT_EQ(page.glyphs.size(), 4u);
  EXPECT_TRUE(page.glyphs[0].expanded);
  EXPECT_FALSE(page.glyphs[2].expanded);
  EXPECT_EQ(page.glyphs[2].pitch, Pitch::normal);
}

TEST(PageModel, PageLengthInPoints) {
  // The default 66 lines × 12 pt give 792 pt, which is 11 inches. An ESC C 0 form of 12 inches
  // gives 864 pt. A PCL page of 74 lines at 6 lines per inch gives 74 × 12 = 888 pt.
  EXPECT_DOUBLE_EQ(interpret("A", kDotMatrix).pages[0].length, 792);
  EXPECT_DOUBLE_EQ(interpret("\033C\000\014A"s, kDotMatrix).pages[0].length, 864);
  EXPECT_DOUBLE_EQ(interpret("\033&l6d74PA", kLaser).pages[0].length, 888);
  // A page index past the last page yields no rows rather than failing.
  EXPECT_TRUE(preview_rows(interpret("A", kDotMatrix), 1).empty());
}

}  // namespace
}  // namespace kx
