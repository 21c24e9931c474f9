// The printed page as a model: the byte stream sent to a printer (dot-matrix
// ESC/P, or a laser printer that also takes PCL) read back into pages of
// placed glyphs, for the PDF writer and the console preview.
//
// Vertical positions run from the top of the form; a glyph's cell is one
// character wide at its pitch and 1/6 inch high from its y down.  Blanks are
// not kept: only what ink would show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printing/sequences.h"

namespace kx {

// The five sequences of the printer model in use, as bytes (any may be empty).
using PrinterStrings = ModelStrings;

enum class Pitch : unsigned char { normal, condensed };  // 10 cpi, 17.14 cpi

struct Glyph {
  double x = 0, y = 0;  // points from the left edge and the top of the form
  double width = 0;     // cell width in points
  int column = 0;       // characters (blanks included) from the start of the line
  unsigned char ch = 0;  // CP850
  bool bold = false;
  Pitch pitch = Pitch::normal;
  bool expanded = false;  // double width
};

struct Page {
  double length = 0;  // form length in points
  // In the order printed; a cell overprinted with another glyph holds both.
  std::vector<Glyph> glyphs;
};

struct PageDocument {
  std::vector<Page> pages;
};

inline constexpr double kLineHeight = 12.0;  // points: 1/6 inch, the height of a cell

// Reads the stream.  There is always at least one page; an empty page left
// open at the end (after a final form feed) is not counted.
PageDocument interpret(std::string_view stream, const PrinterStrings& strings);

std::size_t page_count(const PageDocument& doc);

struct PreviewCell {
  unsigned char ch = ' ';
  bool bold = false;
};

// Page `page` as console text: one row per printed line, top down, with empty
// rows for the lines skipped between (counted at 6 lines per inch); each row
// as long as its last character, one column per character whatever its
// pitch.  An overprinted cell shows its last glyph other than an underscore.
// A page out of range gives no rows.
std::vector<std::vector<PreviewCell>> preview_rows(const PageDocument& doc, std::size_t page);

}  // namespace kx
