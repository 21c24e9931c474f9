// The printed pages as a PDF file: A4 portrait, the standard Courier and
// Courier-Bold fonts (not embedded), each glyph in its cell as on paper.
// Line and block characters that the fonts' encoding lacks are drawn as rules
// and filled rectangles.  The same document always gives the same bytes.
#pragma once

#include <string>

#include "platform/printing/page_model.h"

namespace kx {

// A document without pages gives one blank page.
std::string pdf_of(const PageDocument& doc);

}  // namespace kx
