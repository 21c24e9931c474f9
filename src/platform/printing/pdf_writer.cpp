#include "platform/printing/pdf_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/cp850.h"

namespace kx {
namespace {

// Sheet and layout, in points.  80 columns at 10 cpi take 576 pt and 136 at
// 17.14 cpi 571.2 pt: a left margin of 9.5 pt centres the first and keeps
// both on the sheet.  The form starts 25 pt below the top of the sheet, so
// 11 inches (66 lines at 6 per inch) end 25 pt above its bottom; a longer form
// is squeezed vertically to that height.
constexpr double kSheetWidth = 595, kSheetHeight = 842;
constexpr double kLeft = 9.5, kTop = 25;
constexpr double kFormTop = kSheetHeight - kTop;
constexpr double kUsable = kSheetHeight - 2 * kTop;
constexpr double kFontSize = 12;  // Courier advances 0.6 em: 7.2 pt, 10 cpi
constexpr double kBaseline = 9;   // below the top of the cell
constexpr double kRule = 0.5;     // thickness of a drawn line
constexpr double kGap = 1.5;      // a double line's rules this far either side of the middle

// Up to three decimals, no trailing zeros.
std::string num(double v) {
  const long long m = std::llround(v * 1000);
  const long long a = std::llabs(m);
  std::string out = (m < 0 ? "-" : "") + std::to_string(a / 1000);
  if (const long long f = a % 1000; f != 0) {
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03lld", f);
    out += frac;
    while (out.back() == '0') out.pop_back();
  }
  return out;
}

// The WinAnsiEncoding byte of a CP850 byte, when that encoding has it.
std::optional<unsigned char> win_ansi(unsigned char b) {
  const char32_t u = cp850::to_unicode(b);
  if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
  if (u == 0x0192) return static_cast<unsigned char>(0x83);  // florin
  return std::nullopt;
}

enum Side { kUp, kDown, kToLeft, kToRight };
using Arms = std::array<int, 4>;  // weight of each arm: 0 none, 1 single, 2 double

std::optional<Arms> box_arms(char32_t u) {
  switch (u) {
    case 0x2502: return Arms{1, 1, 0, 0};  // │
    case 0x2524: return Arms{1, 1, 1, 0};  // ┤
    case 0x2510: return Arms{0, 1, 1, 0};  // ┐
    case 0x2514: return Arms{1, 0, 0, 1};  // └
    case 0x2534: return Arms{1, 0, 1, 1};  // ┴
    case 0x252C: return Arms{0, 1, 1, 1};  // ┬
    case 0x251C: return Arms{1, 1, 0, 1};  // ├
    case 0x2500: return Arms{0, 0, 1, 1};  // ─
    case 0x253C: return Arms{1, 1, 1, 1};  // ┼
    case 0x2518: return Arms{1, 0, 1, 0};  // ┘
    case 0x250C: return Arms{0, 1, 0, 1};  // ┌
    case 0x2563: return Arms{2, 2, 2, 0};  // ╣
    case 0x2551: return Arms{2, 2, 0, 0};  // ║
    case 0x2557: return Arms{0, 2, 2, 0};  // ╗
    case 0x255D: return Arms{2, 0, 2, 0};  // ╝
    case 0x255A: return Arms{2, 0, 0, 2};  // ╚
    case 0x2554: return Arms{0, 2, 0, 2};  // ╔
    case 0x2569: return Arms{2, 0, 2, 2};  // ╩
    case 0x2566: return Arms{0, 2, 2, 2};  // ╦
    case 0x2560: return Arms{2, 2, 0, 2};  // ╠
    case 0x2550: return Arms{0, 0, 2, 2};  // ═
    case 0x256C: return Arms{2, 2, 2, 2};  // ╬
    default: return std::nullopt;
  }
}

struct Cell {
  double x0, x1, y0, y1, cx, cy;  // sheet coordinates, y up
};

void rect(std::string& out, double x, double y, double w, double h) {
  out += num(x) + ' ' + num(y) + ' ' + num(w) + ' ' + num(h) + " re\n";
}

// One arm of a line character, from the middle of the cell to its edge.  The
// rules of a double arm meet those of the arms beside it: inside a corner
// they stop short, on the outside they run on to close it.
void arm(std::string& out, const Cell& c, const Arms& arms, int side) {
  const bool vertical = side == kUp || side == kDown;
  const bool forward = side == kUp || side == kToRight;
  const double edge = vertical ? (forward ? c.y1 - c.cy : c.cy - c.y0) : (forward ? c.x1 - c.cx : c.cx - c.x0);
  // A rule `offset` to the side of the arm's axis, starting `inner` along the
  // arm from the middle (behind it when negative) and running to the edge.
  const auto rule = [&](double offset, double inner) {
    const double from = inner - kRule / 2;
    const double a0 = forward ? from : -edge, a1 = forward ? edge : -from;
    if (vertical)
      rect(out, c.cx + offset - kRule / 2, c.cy + a0, kRule, a1 - a0);
    else
      rect(out, c.cx + a0, c.cy + offset - kRule / 2, a1 - a0, kRule);
  };
  const auto has = [&](int s) { return arms[static_cast<std::size_t>(s)] != 0; };
  if (arms[static_cast<std::size_t>(side)] == 1) return rule(0, 0);
  const int plus = vertical ? kToRight : kUp, minus = vertical ? kToLeft : kDown;
  for (const auto& [beside, offset] : {std::pair{plus, kGap}, std::pair{minus, -kGap}})
    rule(offset, has(beside) ? kGap : has(side ^ 1) ? 0 : -kGap);  // side ^ 1: the opposite arm
}

// Draws a character the fonts lack; false when it is not one that is drawn.
bool draw(std::string& out, const Cell& c, char32_t u) {
  const double w = c.x1 - c.x0, h = c.y1 - c.y0;
  std::string gray;
  if (const auto arms = box_arms(u)) {
    for (int side = kUp; side <= kToRight; ++side)
      if ((*arms)[static_cast<std::size_t>(side)] != 0) arm(out, c, *arms, side);
  } else if (u >= 0x2591 && u <= 0x2593) {  // shades: a quarter, half, three quarters of ink
    gray = u == 0x2591 ? "0.75" : u == 0x2592 ? "0.5" : "0.25";
    out += gray + " g\n";
    rect(out, c.x0, c.y0, w, h);
  } else if (u == 0x2588) {
    rect(out, c.x0, c.y0, w, h);
  } else if (u == 0x2584) {
    rect(out, c.x0, c.y0, w, h / 2);
  } else if (u == 0x2580) {
    rect(out, c.x0, c.cy, w, h / 2);
  } else if (u == 0x25A0) {  // small square
    const double side = std::min(w, h) / 2;
    rect(out, c.cx - side / 2, c.cy - side / 2, side, side);
  } else {
    return false;
  }
  out += "f\n";
  if (!gray.empty()) out += "0 g\n";
  return true;
}

// A run of text: glyphs side by side on one line in one font and pitch.
struct Run {
  double x = 0, y = 0, end = 0;
  bool bold = false;
  std::string scale;  // horizontal scaling, percent
  std::string bytes;  // escaped for a string literal
};

struct TextState {
  int font = 0;  // 1 Courier, 2 Courier-Bold; 0 none chosen yet
  std::string scale = "100";
};

void put_run(std::string& out, TextState& state, const Run& run) {
  if (run.bytes.empty()) return;
  const int font = run.bold ? 2 : 1;
  if (font != state.font) out += "/F" + std::to_string(font) + ' ' + num(kFontSize) + " Tf\n";
  if (run.scale != state.scale) out += run.scale + " Tz\n";
  state.font = font;
  state.scale = run.scale;
  out += "1 0 0 1 " + num(run.x) + ' ' + num(run.y) + " Tm\n(" + run.bytes + ") Tj\n";
}

std::string content_of(const Page& page) {
  std::vector<const Glyph*> glyphs;
  for (const Glyph& g : page.glyphs) glyphs.push_back(&g);
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const Glyph* a, const Glyph* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
  std::string text, shapes;
  TextState state;
  Run run;
  for (const Glyph* g : glyphs) {
    const double left = kLeft + g->x, top = kFormTop - g->y;
    const Cell cell{left, left + g->width, top - kLineHeight, top, left + g->width / 2, top - kLineHeight / 2};
    const char32_t u = cp850::to_unicode(g->ch);
    const auto code = win_ansi(g->ch);
    if (!code && draw(shapes, cell, u)) continue;
    const std::string scale = num(100 * g->width / (kFontSize * 0.6));
    const double baseline = top - kBaseline;
    if (run.bytes.empty() || baseline != run.y || g->bold != run.bold || scale != run.scale ||
        std::abs(left - run.end) > 1e-6) {
      put_run(text, state, run);
      run = Run{left, baseline, left, g->bold, scale, {}};
    }
    const unsigned char b = code.value_or('?');
    if (b == '(' || b == ')' || b == '\\') {
      run.bytes += '\\';
      run.bytes += static_cast<char>(b);
    } else if (b >= 0x80) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      run.bytes += octal;
    } else {
      run.bytes += static_cast<char>(b);
    }
    run.end = left + g->width;
  }
  put_run(text, state, run);
  std::string out;
  if (!text.empty()) out += "BT\n" + text + "ET\n";
  out += shapes;
  if (page.length > kUsable) {  // squeezed about the top of the form
    const double s = kUsable / page.length;
    out = "q\n1 0 0 " + num(s) + " 0 " + num(kFormTop * (1 - s)) + " cm\n" + out + "Q\n";
  }
  return out;
}

}  // namespace

std::string pdf_of(const PageDocument& doc) {
  std::vector<Page> blank(1);
  const std::vector<Page>& pages = doc.pages.empty() ? blank : doc.pages;
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  // 1 catalog, 2 page tree, 3 and 4 fonts, then each page and its content.
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += (i ? " " : "") + std::to_string(5 + 2 * i) + " 0 R";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (const char* font : {"Courier", "Courier-Bold"})
    object(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + font + " /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(kSheetWidth) + ' ' + num(kSheetHeight) +
           "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + std::to_string(6 + 2 * i) + " 0 R >>");
    const std::string content = content_of(pages[i]);
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace kx
