/*
 * Replays a printer byte stream through a small state machine and records where ink would land.
 * interpret builds an Interpreter whose run loop tries the model's own sequences first, then ESC
 * sequences (ESC/P, or PCL on laser models), control bytes and printable bytes. Each step moves
 * the head position x_/y_ in whole units or pushes a Glyph onto the last page. Modes and the
 * one-line SO flag set the cell width, and line feeds past the form length or form feeds open a
 * new page. preview_rows then groups one page's glyphs by y into console rows indexed by column.
 */
#include "platform/printing/page_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kx {
namespace {

// Positions are counted in whole units, horizontally 1/120 inch and
// vertically 1/432 inch: every pitch and line spacing the printers take is a
// whole number of them, so overprinted cells meet exactly.
constexpr int kVPerInch = 432;
// Widths in 1/120 inch: 12 units is 1/10 inch, and 120/7 gives about 17.14 characters per inch.
constexpr int kNormalWidth = 12;     // 10 cpi
constexpr int kCondensedWidth = 7;   // 17.14 cpi
constexpr int kSixthInch = kVPerInch / 6;
// 66 lines of 72 units each: 4752 units, 11 inches.
constexpr int kDefaultLength = 66 * kSixthInch;

// Units to points: 12 horizontal units are 7.2 points, and 72 vertical units are 12 points.
double h_points(int units) { return units * 72.0 / 120.0; }
double v_points(int units) { return units * 72.0 / kVPerInch; }

constexpr unsigned char kBS = 8, kLF = 10, kFF = 12, kCR = 13, kSO = 14, kSI = 15, kDC2 = 18, kDC4 = 20,
                        kESC = 27;

// Modes last across lines until changed, or reset by ESC @ or a PCL reset; spacing, length and top
// are vertical units.
struct Modes {
  bool condensed = false, expanded = false, bold = false, double_strike = false;
  int spacing = kSixthInch, length = kDefaultLength, top = 0;
};

enum class Action { normal, condensed, advance, expanded_on, expanded_off };

class Interpreter {
 public:
  // Only non-empty model strings are kept, sorted longest first so a longer sequence wins over a
  // shorter one that is its prefix; stable_sort keeps equal lengths in the order listed here.
  Interpreter(std::string_view stream, const PrinterStrings& strings) : s_(stream), laser_(strings.laser) {
    const std::pair<const std::string*, Action> all[] = {{&strings.normal, Action::normal},
                                                         {&strings.condensed, Action::condensed},
                                                         {&strings.advance, Action::advance},
                                                         {&strings.expanded_on, Action::expanded_on},
                                                         {&strings.expanded_off, Action::expanded_off}};
    for (const auto& [bytes, action] : all)
      if (!bytes->empty()) strings_.push_back({*bytes, action});
    std::stable_sort(strings_.begin(), strings_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  }

  PageDocument run() {
    // The first page opens at the default length before any byte is read, so back() is always
    // valid.
    doc_.pages.push_back(Page{v_points(m_.length), {}});
    while (pos_ < s_.size()) {
      // Model strings are tried before anything else, so a model sequence that starts with ESC or
      // a control byte never reaches the generic handlers.
      if (model_string()) continue;
      const auto b = static_cast<unsigned char>(s_[pos_++]);
      if (b == kESC)
        escape();
      else if (b < 32 || b == 127)
        control(b);
      else
        print(b);
    }
    // Only a trailing page with no glyphs is dropped, and the first page is always kept.
    if (doc_.pages.size() > 1 && doc_.pages.back().glyphs.empty()) doc_.pages.pop_back();
    return std::move(doc_);
  }

 private:
  // The printer model's own sequences, longest first.  The line-spacing one
  // is then read as the bytes it is.
  // Sequences with the same bytes (a laser model's normal pitch is also its
  // expanded-off) do all they stand for.
  bool model_string() {
    const std::string* matched = nullptr;
    for (const auto& [bytes, action] : strings_) {
      if (matched && bytes != *matched) continue;
      if (!matched && !s_.substr(pos_).starts_with(bytes)) continue;
      matched = &bytes;
      switch (action) {
        // This returns without moving pos_, even when an earlier entry with the same bytes has
        // already changed modes.
        case Action::advance: return false;
        case Action::normal: m_.condensed = false; break;
        case Action::condensed: m_.condensed = true; break;
        case Action::expanded_on: m_.expanded = true; break;
        case Action::expanded_off: m_.expanded = line_expanded_ = false; break;
      }
    }
    if (!matched) return false;
    pos_ += matched->size();
    return true;
  }

  // Gives false at the end of the stream, so a sequence cut short simply stops.
  bool next(unsigned char& b) {
    if (pos_ >= s_.size()) return false;
    b = static_cast<unsigned char>(s_[pos_++]);
    return true;
  }

  // Cell width in horizontal units: 12 normal, 7 condensed, doubled by ESC W, ESC ! or SO; for
  // example, condensed with SO gives 14.
  int width() const {
    return (m_.condensed ? kCondensedWidth : kNormalWidth) * (m_.expanded || line_expanded_ ? 2 : 1);
  }

  void control(unsigned char b) {
    switch (b) {
      // Carriage return homes x and the column but leaves y, so the next text overprints the same
      // line.
      case kCR: x_ = col_ = 0; break;
      case kLF: line_feed(); break;
      case kFF: new_page(); break;
      // Backspace steps back by the current width, not the width of the glyph last printed, and
      // stops at the margin.
      case kBS:
        x_ = std::max(0, x_ - width());
        col_ = std::max(0, col_ - 1);
        break;
      case kSI: m_.condensed = true; break;
      case kDC2: m_.condensed = false; break;
      case kSO: line_expanded_ = true; break;
      case kDC4: line_expanded_ = false; break;
      default: break;  // never drawn
    }
  }

  void line_feed() {
    // SO's double width lasts only until the line feed.
    line_expanded_ = false;
    y_ += m_.spacing;
    // For example, with 72-unit spacing from top 0, the 66th line feed reaches 4752 and opens a
    // new page.
    if (y_ >= m_.length) new_page();
  }

  void new_page() {
    line_expanded_ = false;
    doc_.pages.push_back(Page{v_points(m_.length), {}});
    x_ = col_ = 0;
    // A new page starts at the top margin set by PCL &l E, which is 0 otherwise.
    y_ = m_.top;
  }

  void set_length(int units) {
    // Zero or negative lengths are ignored; the page already open takes the new length too.
    if (units <= 0) return;
    m_.length = units;
    doc_.pages.back().length = v_points(units);
  }

  void print(unsigned char b) {
    const int w = width();
    // Space and 0xFF advance the head and the column but leave no glyph.
    if (b != ' ' && b != 0xFF) place(b, w);
    x_ += w;
    ++col_;
  }

  // Same glyph over itself: bold.  Anything else is drawn over what is there.
  void place(unsigned char b, int w) {
    Page& page = doc_.pages.back();
    const double x = h_points(x_), y = v_points(y_);
    // Only the glyphs at the end of the page that share this y are searched. The same glyph again
    // at the same x marks the earlier one bold instead of adding a second.
    for (auto it = page.glyphs.rbegin(); it != page.glyphs.rend() && it->y == y; ++it)
      if (it->x == x && it->ch == b) {
        it->bold = true;
        return;
      }
    page.glyphs.push_back(Glyph{x, y, h_points(w), col_, b, m_.bold || m_.double_strike,
                                m_.condensed ? Pitch::condensed : Pitch::normal, m_.expanded || line_expanded_});
  }

  void escape() {
    unsigned char c = 0, n = 0;
    if (!next(c)) return;
    // On laser models ESC ( ) & * start PCL sequences; other models fall through to ESC/P
    // handling.
    if (laser_ && (c == '(' || c == ')' || c == '&' || c == '*')) return pcl(c);
    switch (c) {
      case 'E':
        if (laser_) return pcl_reset();
        m_.bold = true;
        break;
      case 'F': m_.bold = false; break;
      case 'G': m_.double_strike = true; break;
      case 'H': m_.double_strike = false; break;
      // In 1/432 inch, ESC 0 gives 54 (1/8 inch), ESC 1 gives 42 (7/72 inch) and ESC 2 gives 72.
      case '0': m_.spacing = kVPerInch / 8; break;
      case '1': m_.spacing = kVPerInch * 7 / 72; break;
      case '2': m_.spacing = kSixthInch; break;
      case '3':
        // n/216 inch: for example, n = 36 gives 36*432/216 = 72 units.
        if (next(n)) m_.spacing = n * kVPerInch / 216;
        break;
      case 'A':
        // n/72 inch: for example, n = 12 gives 72 units.
        if (next(n)) m_.spacing = n * kVPerInch / 72;
        break;
      case 'W':
        // Only 0, 1 and the digits '0' and '1' are taken; any other value leaves expanded as it
        // was.
        if (next(n) && (n == 0 || n == '0' || n == 1 || n == '1')) m_.expanded = n == 1 || n == '1';
        break;
      case 'C':
        // ESC C n sets n lines at the current spacing; ESC C 0 n sets n inches, so ESC C 0 11
        // gives 4752 units.
        if (!next(n)) break;
        if (n != 0)
          set_length(n * m_.spacing);
        else if (next(n))
          set_length(n * kVPerInch);
        break;
      case '!':  // master select: condensed, bold, double-strike, double width
        if (!next(n)) break;
        // Bits 4, 8, 16 and 32 each set one mode and other bits are ignored; a clear bit turns its
        // mode off.
        m_.condensed = n & 4;
        m_.bold = n & 8;
        m_.double_strike = n & 16;
        m_.expanded = n & 32;
        break;
      case '@':
        // The modes and the open page's length reset, but the head keeps its position.
        m_ = Modes{};
        line_expanded_ = false;
        doc_.pages.back().length = v_points(m_.length);
        break;
      case kSI: m_.condensed = true; break;
      case kSO: line_expanded_ = true; break;
      default: {
        // Argument bytes of the common sequences this model does not keep.
        constexpr std::string_view one_argument = "-JQRUaijklNpSwtx", two_arguments = "$\\";
        // Unknown commands skip 1 or 2 argument bytes according to their letter, or none, and
        // never past the end of the stream.
        const int skip = one_argument.find(static_cast<char>(c)) != std::string_view::npos    ? 1
                         : two_arguments.find(static_cast<char>(c)) != std::string_view::npos ? 2
                                                                                              : 0;
        pos_ = std::min(s_.size(), pos_ + static_cast<std::size_t>(skip));
        break;
      }
    }
  }

  // ESC E on a laser printer: every mode back to its default; a page with
  // anything on it is ejected.
  void pcl_reset() {
    m_ = Modes{};
    line_expanded_ = false;
    // A page with glyphs is ejected by new_page, which also homes the head; an empty page is
    // reused at the default length.
    if (!doc_.pages.back().glyphs.empty()) return new_page();
    doc_.pages.back().length = v_points(m_.length);
    x_ = col_ = 0;
    y_ = m_.top;
  }

  // ESC, kind, group, then values each ended by a parameter letter: lower
  // case continues the sequence, upper case ends it.
  void pcl(unsigned char kind) {
    unsigned char group = 0;
    if (!next(group)) return;
    for (;;) {
      std::string digits;
      unsigned char c = 0;
      for (;;) {
        if (!next(c)) return;
        // Digits, point and signs make up the value; the first other byte is the parameter letter.
        if ((c < '0' || c > '9') && c != '.' && c != '+' && c != '-') break;
        digits += static_cast<char>(c);
      }
      const double value = number(digits);
      if (c >= 'a' && c <= 'z') {
        // A lower-case letter applies its value and reads on in the same kind and group: ESC & l 6
        // d 66 P sets spacing 72, then length 66*72 = 4752.
        apply(kind, group, static_cast<unsigned char>(c - 'a' + 'A'), value);
      } else if (c >= 'A' && c <= 'Z') {
        apply(kind, group, c, value);
        // W announces a count of binary data bytes, which are skipped so they are never printed.
        if (c == 'W' && value > 0)  // data follows: skipped
          pos_ = std::min(s_.size(), pos_ + static_cast<std::size_t>(value));
        return;
      } else {  // not a parameter: the byte is read again as itself
        // The byte is put back for run() to read as itself.
        --pos_;
        return;
      }
    }
  }

  // A sign counts only as the first character, and a second point is ignored. For example, "7.5"
  // gives value 75 and scale 10, so 7.5, while "12" leaves scale 0 and stays 12.
  static double number(const std::string& digits) {
    double value = 0, scale = 0;
    for (const char d : digits) {
      if (d == '.' && scale == 0)
        scale = 1;
      else if (d >= '0' && d <= '9') {
        value = value * 10 + (d - '0');
        scale *= 10;
      }
    }
    if (scale > 1) value /= scale;
    // A printer takes parameters up to 32767; anything larger is held there.
    value = std::min(value, 32767.0);
    return !digits.empty() && digits[0] == '-' ? -value : value;
  }

  // A length in vertical units, held to 100 inches.
  static int units(long long u) { return static_cast<int>(std::clamp<long long>(u, 0, 100LL * kVPerInch)); }

  void apply(unsigned char kind, unsigned char group, unsigned char letter, double value) {
    // Rounded for parameters that count lines.
    const long long whole = std::llround(value);
    if (kind == '(' && group == 's') {
      if (letter == 'H' && value > 0) {
        // &s H is characters per inch: 16 or more is condensed and below 7.5 is double width, so
        // 10 is normal and 5 is expanded.
        m_.condensed = value >= 16;
        m_.expanded = value < 7.5;
      } else if (letter == 'B') {
        // &s B is stroke weight; 3 or more counts as bold.
        m_.bold = value >= 3;
      }
    } else if (kind == '&' && group == 'l') {
      if (letter == 'P') {
        // &l P is the page length in lines at the current spacing.
        set_length(units(whole * m_.spacing));
      } else if (letter == 'E' && whole >= 0) {
        // The head follows the new top margin only while the page is empty and still at the old
        // top.
        const bool at_top = doc_.pages.back().glyphs.empty() && y_ == m_.top;
        m_.top = units(whole * m_.spacing);
        if (at_top) y_ = m_.top;
      } else if (letter == 'D' && value > 0) {
        // &l D is lines per inch: 6 gives 432/6 = 72 units, and the spacing is never below one
        // unit.
        m_.spacing = std::max(1, units(std::llround(kVPerInch / std::max(value, 0.01))));
      } else if (letter == 'C' && value >= 0) {  // vertical motion index, 1/48 inch
        // For example, 8/48 inch gives 8*432/48 = 72 units.
        m_.spacing = std::max(1, units(std::llround(value * kVPerInch / 48)));
      }
    }
  }

  std::string_view s_;
  bool laser_;
  std::vector<std::pair<std::string, Action>> strings_;
  std::size_t pos_ = 0;
  Modes m_;
  bool line_expanded_ = false;  // SO: until the end of the line
  // x_ and y_ are in horizontal and vertical units; col_ counts cells from the line start, blanks
  // included.
  int x_ = 0, col_ = 0, y_ = 0;
  PageDocument doc_;
};

}  // namespace

PageDocument interpret(std::string_view stream, const PrinterStrings& strings) {
  return Interpreter(stream, strings).run();
}

std::size_t page_count(const PageDocument& doc) { return doc.pages.size(); }

std::vector<std::vector<PreviewCell>> preview_rows(const PageDocument& doc, std::size_t page) {
  std::vector<std::vector<PreviewCell>> rows;
  if (page >= doc.pages.size()) return rows;
  // Glyphs are grouped by exact y, and the ordered map lays the rows out top down.
  std::map<double, std::vector<const Glyph*>> lines;
  for (const Glyph& g : doc.pages[page].glyphs) lines[g.y].push_back(&g);
  double above = 0;  // y of the row above, the top of the form for the first
  for (const auto& [y, glyphs] : lines) {
    // Empty rows fill the gap in 12-point lines, less the row itself: a first row at y 24 gets two
    // empty rows above, and a row at 48 after one at 24 gets one.
    const long long skipped = std::llround((y - above) / kLineHeight) - (rows.empty() ? 0 : 1);
    for (long long i = 0; i < skipped; ++i) rows.emplace_back();
    above = y;
    auto& row = rows.emplace_back();
    for (const Glyph* g : glyphs) {
      // Each row grows to its highest column, padded with blank cells.
      if (static_cast<std::size_t>(g->column) >= row.size()) row.resize(static_cast<std::size_t>(g->column) + 1);
      PreviewCell& cell = row[static_cast<std::size_t>(g->column)];
      // An underscore does not replace a character already in the cell, so underlined text keeps
      // its letters; bold accumulates.
      if (g->ch == '_' && cell.ch != ' ') continue;
      cell.ch = g->ch;
      cell.bold = cell.bold || g->bold;
    }
  }
  return rows;
}

}  // namespace kx
