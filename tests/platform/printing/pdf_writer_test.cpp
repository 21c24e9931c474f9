#include "platform/printing/pdf_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printing/page_model.h"
#include "support/golden.h"

namespace kx {
namespace {

using namespace std::string_literals;

std::string pdf_of_stream(const std::string& stream) { return pdf_of(interpret(stream, PrinterStrings{})); }

// The golden file is written by hand, never from the writer (so no update
// switch here): "Preço" and a box corner on the first line of one page.
TEST(PdfWriter, OneLineMatchesHandWrittenFile) {
  const std::string expected = test::read_golden("platform/printing/golden/one_line.pdf");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(pdf_of_stream("Pre\207o \332\r\n"), expected);
}

// What a page's content stream holds for a few glyphs (coordinates worked out
// by hand: the form's top is 817 pt up the sheet, the left margin 9.5 pt).
TEST(PdfWriter, ContentOfGlyphs) {
  struct Case {
    const char* what;
    std::string stream, content;
  };
  const Case cases[] = {
      {"string escapes", "(a)\\", "(\\(a\\)\\\\) Tj\n"},
      {"accent as WinAnsi", "\203", "(\\342) Tj\n"},
      {"character WinAnsi lacks", "\362", "(?) Tj\n"},
      {"condensed scale", "\017A", "58.333 Tz\n"},
      {"expanded scale", "\016A", "200 Tz\n"},
      {"bold font", "\033EA", "/F2 12 Tf\n"},
      {"second line", "A\r\nB", "1 0 0 1 9.5 796 Tm\n(B) Tj\n"},
      {"column 10", "          A", "1 0 0 1 81.5 808 Tm\n(A) Tj\n"},
      {"light shade", "\260", "0.75 g\n9.5 805 7.2 12 re\nf\n0 g\n"},
      {"lower half block", "\334", "9.5 805 7.2 6 re\nf\n"},
      {"double corner", "\311",
       "14.35 805 0.5 4.75 re\n11.35 805 0.5 7.75 re\n11.35 812.25 5.35 0.5 re\n14.35 809.25 2.35 0.5 re\nf\n"},
      {"single cross", "\305",
       "12.85 810.75 0.5 6.25 re\n12.85 805 0.5 6.25 re\n9.5 810.75 3.85 0.5 re\n12.85 810.75 3.85 0.5 re\nf\n"},
      {"12-inch form squeezed", "\033C\000\014A"s, "q\n1 0 0 0.917 0 68.083 cm\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(pdf_of_stream(c.stream).find(c.content), std::string::npos) << pdf_of_stream(c.stream);
  }
}

// Structure of any output: the page count, every xref entry at its object,
// startxref at the table, each stream as long as it says.
TEST(PdfWriter, CrossReferenceIsExact) {
  struct Case {
    const char* what;
    std::string stream;
    std::size_t pages;
  };
  const Case cases[] = {
      {"empty stream", "", 1},
      {"three pages", "one\fdois\ftr\210s\f", 3},
      {"boxes, shades, bold and condensed",
       "\311\315\273\r\n\272\260\261\262\333\272\033E b \017 c\r\n\310\315\274\f\fx", 3},
      {"overflowing the form", "x" + std::string(200, '\n') + "y", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pdf = pdf_of_stream(c.stream);
    EXPECT_NE(pdf.find("/Count " + std::to_string(c.pages) + " >>"), std::string::npos);
    const std::size_t objects = 4 + 2 * c.pages;

    const std::size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    const std::string head = "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n";
    ASSERT_EQ(pdf.compare(xref, head.size(), head), 0);
    for (std::size_t n = 1; n <= objects; ++n) {
      const std::string entry = pdf.substr(xref + head.size() + 20 * (n - 1), 20);
      ASSERT_EQ(entry.substr(10), " 00000 n \n");
      const std::string obj = std::to_string(n) + " 0 obj\n";
      EXPECT_EQ(pdf.compare(std::stoul(entry.substr(0, 10)), obj.size(), obj), 0) << "object " << n;
    }
    EXPECT_NE(pdf.find("trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>"), std::string::npos);

    for (std::size_t at = pdf.find("/Length "); at != std::string::npos; at = pdf.find("/Length ", at + 1)) {
      const std::size_t length = std::stoul(pdf.substr(at + 8));
      const std::size_t data = pdf.find(">>\nstream\n", at) + 10;
      EXPECT_EQ(pdf.compare(data + length, 9, "endstream"), 0);
    }
  }
}

TEST(PdfWriter, SameDocumentSameBytes) {
  const std::string stream = "\311\315\273 Relat\242rio\f\033EP\240gina 2";
  EXPECT_EQ(pdf_of_stream(stream), pdf_of_stream(stream));
  EXPECT_EQ(pdf_of(PageDocument{}), pdf_of_stream(""));
}

}  // namespace
}  // namespace kx
