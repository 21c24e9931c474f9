// Messages to the user: MENS windows and bottom-row notices, the AVISOSN button box, AVISO and the error beep.
#include "platform/ui/messages.h"

#include <algorithm>
#include <sstream>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/window_vars.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

using namespace kx::literals;

// Text answers are right-trimmed, so a padded character variable is logged without its trailing
// blanks. Other types are written with the Value stream operator.
std::string answer_text(const Value& v) {
  if (v.is_text()) return rtrim(v.text());
  std::ostringstream os;
  os << v;
  return os.str();
}

// The rows of a window text as the user sees them (for the log).
std::vector<std::string> rows_of(std::string_view text, int width) {
  std::vector<std::string> out;
  const std::string plain = plain_text(text);
  // A width below 1 would make the loop step by zero and never end. It is forced to at least 1.
  // For example, 25 characters at width 10 give rows of 10, 10 and 5.
  if (width < 1) width = 1;
  for (std::size_t i = 0; i < plain.size(); i += static_cast<std::size_t>(width))
    out.push_back(plain.substr(i, static_cast<std::size_t>(width)));
  // Empty text still yields one empty row, so the log entry always has a row.
  if (out.empty()) out.emplace_back();
  return out;
}

// Row 24 is the bottom row of an 80-column screen, cleared across columns 0 to 79.
void blank_bottom(Screen& scr) { scr.fill(Rect{24, 0, 24, 79}, ' ', colour_or_default("GR+/B")); }

// The width of the answer field (mode 4) for the variable's value; a number also gets its shape.
int answer_width(const Value& v, const MensArgs& a, std::optional<NumberShape>& shape) {
  // Text uses the current value's length. A number uses the requested width (default 10) with no
  // decimals in its shape. A date uses 10 and a logical uses 1.
  switch (v.type()) {
    case Type::C:
    case Type::M:
      return static_cast<int>(v.text().size());
    case Type::N:
      shape = NumberShape{a.width.value_or(10), 0};
      return a.width.value_or(10);
    case Type::D:
      return 10;  // dd/mm/yyyy: the century is always shown
    case Type::L:
      return 1;
  }
  return 0;
}

// The window's left column: a number as given, "E" at the edge, "C" centred, otherwise against the right side.
int window_left(const MensArgs& a, int width, MensFrame frame) {
  // The default places the window against the right side. For example, width 22 starts at column
  // 53.
  int left = 75 - width;
  if (const int* n = std::get_if<int>(&a.left)) left = *n;
  if (const std::string* t = std::get_if<std::string>(&a.left)) {
    if (*t == "E" || *t == "e")
      left = 2;
    else if (*t == "C" || *t == "c")
      left = (80 - width) / 2;
  }
  // The default column is never negative (a long text starts at the edge).
  if (std::holds_alternative<std::monostate>(a.left) || std::holds_alternative<std::string>(a.left))
    left = std::max(frame == MensFrame::Single ? 1 : 0, left);
  return left;
}

// Mode 0: the text on the bottom row, at column 1 or centred.
void bottom_notice(Console& con, const MensArgs& a, const std::string& text) {
  Screen& scr = con.screen();
  blank_bottom(scr);
  const std::string plain = plain_text(text);
  const auto* align = std::get_if<std::string>(&a.left);
  // Alignment looks only for "C"/"c". Any other left value, including a number, puts the notice at
  // column 1.
  const int col = align && (*align == "C" || *align == "c") ? CENTER(plain) : 1;
  scr.write(24, col, plain, colour_or_default("GR+/B"));
  scr.show_cursor(true);
  con.log_message("MENS0", {plain});
  // The refresh makes the notice visible even if no key wait follows.
  con.refresh();  // a notice is often followed by work without a key wait
}

// Mode 2: waits for one of the letters (in either case) and answers it in capitals.
Value ask_letter(Console& con, Windows& win, int slot, std::size_t entry, const std::string& given) {
  const std::string letters = cp850::upper(given);
  while (true) {
    // Keys that are not printable are skipped, so the loop ends only on one of the given letters.
    const int k = con.wait_key();
    if (!key::is_printable(k)) continue;
    const char up = static_cast<char>(cp850::upper(static_cast<unsigned char>(k)));
    if (letters.find(up) != std::string::npos) {
      // The window is closed before the answer is logged and returned.
      win.close(slot);
      con.answer(entry, std::string(1, up));
      return Value(std::string(1, up));
    }
  }
}

}  // namespace

int int_var(Session& s, std::string_view name) {
  if (!s.vars().has(name)) return 0;
  const Value& v = s.vars().get(name);
  // The value is truncated to an integer. A variable that is missing or not a number gives 0.
  return v.type() == Type::N ? static_cast<int>(v.number().to_int64()) : 0;
}

Attr colour_var(Session& s, std::string_view name) {
  // The variable is read without a presence check. A number is used as the attribute itself, and
  // anything else goes through the colour string.
  const Value& v = s.vars().get(name);
  if (v.type() == Type::N) return Attr(static_cast<int>(v.number().to_int64()));
  return colour_or_default(v.text());
}

void close_kept_window(Session& s, int slot) {
  s.part<Windows>().close(slot);
  // Forgetting the kept shape makes the next kept message define and open its window again instead
  // of reusing the closed slot.
  forget_kept_window(s);
}

Value mens(Session& s, const MensArgs& a) {
  Console& con = console_of(s);
  Screen& scr = con.screen();
  Vars& vars = s.vars();
  Windows& win = s.part<Windows>();
  // No style, or an empty text, only blanks the bottom row. Callers use MensArgs{} for this.
  if (!a.style || a.text.empty()) {
    blank_bottom(scr);
    return Value("");
  }
  const MensFrame frame = a.style->frame;
  const MensMode mode = a.style->mode;
  scr.show_cursor(false);

  std::string text = a.text;
  // prompt_len marks where the prompt ends, before the blanks added for the answer field. The
  // one-line prompt puts its field just after that point.
  const int prompt_len = static_cast<int>(text.size());
  int field_width = 0;
  std::optional<NumberShape> shape;
  if (mode == MensMode::Prompt) {
    field_width = answer_width(vars.get(a.letters), a, shape);
    text += space(field_width);
  }
  const int len = static_cast<int>(text.size());
  const int lines = std::max(1, a.lines);
  int width = len + 2;
  if (lines > 1) {
    // Several lines share the text evenly. For example, 40 characters on 2 lines give width 42/2 +
    // 1 = 22 and target 44. Without a shadow frame the target becomes 44 - 3 = 41, so the text is
    // padded to 41.
    width = (len + 2) / lines + 1;
    int target = lines * width;
    if (frame != MensFrame::Shadow) target -= lines + 1;
    if (len < target) text = padr(text, target);
  }

  const int top = a.top.value_or(20);
  const int left = window_left(a, width, frame);

  // A notice never opens a window. Only the "C" in left matters to it, so the window sizes above
  // go unused.
  if (mode == MensMode::Notice) {
    bottom_notice(con, a, text);
    return Value("");
  }

  // A shadow frame takes one more column on the right.
  if (frame == MensFrame::Shadow) width += 1;
  const int slot = a.slot;
  const KeptWindow shape_now{width, lines, static_cast<int>(frame)};
  // A kept window is reused only when its width, lines and frame match the last one and the slot
  // is still open. Otherwise it is defined with top + lines + 1 as its bottom row and left + width
  // as its right column, then opened and blanked.
  const bool reuse = mode == MensMode::Kept && kept_window(s) == shape_now && win.is_open(slot);
  if (!reuse) {
    const WindowColours colours = window_colours(s);
    win.define(slot, colours.tel1, colours.tel2, frame == MensFrame::Shadow ? colours.tel3 : colours.tel2, top, left,
               top + lines + 1, left + width, static_cast<int>(frame));
    win.open(slot);
    win.blank(slot, lines);
  }
  win.write(slot, text);
  // The shape is recorded for every windowed mode, so a later kept message of the same shape
  // reuses this slot if it is still open.
  keep_window(s, shape_now);
  // Keys typed ahead are discarded so they cannot answer or dismiss a message they were not meant
  // for.
  con.flush_keys();

  const WindowSlot* w = win.slot(slot);
  // The log splits the text at the window's usable width, matching the rows on screen.
  const int usable = w->usable_right() - w->left + 1;
  const std::size_t entry = con.log_message("MENS" + std::to_string(a.style->code()), rows_of(text, usable));

  switch (mode) {
    case MensMode::Box:
    case MensMode::QuietBox: {
      // The only difference between Box and QuietBox is the beep. Any key closes both.
      if (mode == MensMode::Box) con.beep();
      con.wait_key();
      win.close(slot);
      return Value("");
    }
    case MensMode::Question:
      return ask_letter(con, win, slot, entry, a.letters);
    case MensMode::Prompt: {
      const int row = w->top + lines - 1;
      // The field sits on the last text row. On one line it follows the prompt. On several lines
      // it is right-aligned to the window's usable edge, where the padding left room for it.
      const int col = lines == 1 ? w->left + prompt_len + 1 : w->usable_right() - field_width + 1;
      std::vector<GetField> fields{
          var_field(vars, a.letters, row, col, a.picture.empty() ? "@KS" : a.picture, shape)};
      if (a.valid) {
        // The validator is copied into the lambda, so the field keeps its own copy after args goes
        // away.
        auto check = a.valid;
        fields[0].valid = [check](const Value& v) { return ValidResult::of(check(v)); };
      }
      ReadOptions opts;
      const WindowColours colours = window_colours(s);
      opts.edit_colour = colours.get;
      opts.shown_colour = w->attr(1);
      opts.notice_colour = colours.notice;
      opts.hot_keys = &s.part<HotKeys>();
      const ReadResult r = read_fields(con, fields, opts);
      if (r.last_key == key::Esc) {
        const Type t = vars.get(a.letters).type();
        // Esc blanks the variable for its type. A date is set to today instead.
        vars.set(a.letters, t == Type::D ? Value(s.clock().today()) : Value::blank(t));
      }
      win.close(slot);
      const Value result = vars.get(a.letters);
      // Esc is logged as "Esc" rather than as the blanked value.
      con.answer(entry, r.last_key == key::Esc ? "Esc" : answer_text(result));
      return result;
    }
    default:
      // Kept mode lands here: the window is left open without waiting for a key, and the refresh
      // makes it visible.
      con.refresh();  // a kept window stays open while the caller works
      return Value("");
  }
}

void mens(Session& s, MensStyle style, std::string_view text) {
  MensArgs a;
  a.style = style;
  a.text = std::string(text);
  mens(s, a);
}

std::string mens_ask(Session& s, MensStyle style, std::string_view text, std::string_view letters) {
  MensArgs a;
  a.style = style;
  a.text = std::string(text);
  a.letters = std::string(letters);
  // For modes other than Question and Prompt the result is "", so this returns an empty string.
  return mens(s, a).text();
}

// ---- AVISOSN ----------------------------------------------------------------

namespace {

struct Buttons {
  std::vector<std::string> captions;
};

Buttons buttons_of(int kind) {
  switch (kind) {
    case 1:
    case 2:
      // The "_cp" literal makes the caption a CP850 string, so its size counts one byte per
      // character. This matters for the width and column arithmetic of the buttons.
      return {{"Sim", std::string("Não"_cp)}};
    case 3:
      return {{"Sim", std::string("Não"_cp), "Ignore"}};
    case 4:
      return {{"Sim", std::string("Não"_cp), "Fim"}};
    case 5:
      return {{"1", "2", "3"}};
    case 6:
      return {{"Abandona", "Pronto", "Ignore"}};
    case 7:
      return {{"1", "2", "3", "4", "5", "6", "7"}};
    default:
      return {{"Ok"}};
  }
}

// The answer for button `b` (0-based), or for Esc when b is -1.
Value answer_of(int kind, int b) {
  // Numeric kinds answer the 1-based button number. Kind 5 answers the same number as text.
  switch (kind) {
    case 1:
      return Value(b + 1);
    case 2:
      return Value(b == 0 ? "S" : "N");
    case 3:
      return Value(b < 0 ? "N" : b == 0 ? "S" : b == 1 ? "N" : "I");
    case 4:
      return Value(b < 0 ? "N" : b == 0 ? "S" : b == 1 ? "N" : "F");
    case 5:
      return Value(std::to_string(b + 1));
    case 6:
      return Value(b < 0 ? "A" : b == 0 ? "A" : b == 1 ? "P" : "I");
    case 7:
      return Value(b + 1);
    default:
      return Value("");
  }
}

}  // namespace

Value avisosn(Session& s, const std::vector<std::string>& lines_in, AskKind asked, int top) {
  const int kind = static_cast<int>(asked);
  Console& con = console_of(s);
  Screen& scr = con.screen();
  const Buttons bt = buttons_of(kind);
  std::vector<std::string> lines;
  // A line wider than the box is broken at blanks, never cut.
  for (const auto& l : lines_in) {
    const std::string plain = plain_text(l);
    if (plain.size() <= 74) {
      lines.push_back(plain);
      continue;
    }
    for (auto& part : wrap_text(plain, 74)) lines.push_back(std::move(part));
  }
  // At most 19 lines are kept, so the box's height of 23 still fits the 25 rows.
  if (lines.size() > 19) lines.resize(19);

  // Buttons: " Sim " each, two blanks apart.
  int buttons_len = 0;
  for (const auto& c : bt.captions) buttons_len += static_cast<int>(c.size()) + 2;
  // For example, "Sim" and "Não" each take 3 + 2 columns, and one gap of 2 is added, giving 12.
  buttons_len += 2 * (static_cast<int>(bt.captions.size()) - 1);
  int inner = buttons_len;
  for (const auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  const int width = inner + 4;
  // The height is the two frame rows, the text lines, one blank row and the button row.
  const int height = static_cast<int>(lines.size()) + 4;
  // With no top given the box is centred. For example, height 7 starts on row 9. A given top is
  // clamped so the whole box stays on screen.
  const int first_row = top < 0 ? (25 - height) / 2 : std::clamp(top, 0, 25 - height);
  const Rect box{first_row, (80 - width) / 2, first_row + height - 1, (80 - width) / 2 + width - 1};
  // The area under the box is saved and restored after the answer, so the box leaves the screen as
  // it found it.
  const SavedArea saved = scr.save(box);
  const WindowColours colours = window_colours(s);
  const Attr colour = colours.say;
  const Attr chosen = colours.chosen;
  scr.fill(box, ' ', colour);
  // Frame.
  for (int c = box.left + 1; c < box.right; ++c) {
    scr.put(box.top, c, 0xC4, colour);
    scr.put(box.bottom, c, 0xC4, colour);
  }
  for (int r = box.top + 1; r < box.bottom; ++r) {
    scr.put(r, box.left, 0xB3, colour);
    scr.put(r, box.right, 0xB3, colour);
  }
  // The corners are put after the edges and overwrite the ends of the edge lines.
  scr.put(box.top, box.left, 0xDA, colour);
  scr.put(box.top, box.right, 0xBF, colour);
  scr.put(box.bottom, box.left, 0xC0, colour);
  scr.put(box.bottom, box.right, 0xD9, colour);
  for (std::size_t i = 0; i < lines.size(); ++i)
    scr.write(box.top + 1 + static_cast<int>(i), box.left + 2, lines[i], colour);

  const int brow = box.bottom - 1;
  // The row of buttons is centred within the inner width.
  const int bleft = box.left + 2 + (inner - buttons_len) / 2;
  std::vector<int> bcol;
  {
    int c = bleft;
    for (const auto& cap : bt.captions) {
      bcol.push_back(c);
      // Each button advances by its caption plus its two padding blanks plus the two-blank gap.
      c += static_cast<int>(cap.size()) + 4;
    }
  }
  const std::size_t entry = con.log_message("AVISOSN" + std::to_string(kind), lines);
  con.flush_keys();
  // The cursor's visibility is remembered, so it is turned back on only if it was visible before
  // the box.
  const bool hidden = !scr.cursor_visible();
  scr.show_cursor(false);
  int sel = 0;
  const int n = static_cast<int>(bt.captions.size());
  // -2 means still waiting, -1 means Esc, and 0 or more is the index of the chosen button.
  int result = -2;
  while (result == -2) {
    for (int b = 0; b < n; ++b)
      scr.write(brow, bcol[static_cast<std::size_t>(b)], " " + bt.captions[static_cast<std::size_t>(b)] + " ",
                b == sel ? chosen : colour);
    const InputEvent ev = con.wait_event();
    const int k = ev.key;
    if (k == key::Esc)
      result = -1;
    else if (k == key::Enter)
      result = sel;
    else if (k == key::Left || k == key::ShiftTab)
      sel = (sel + n - 1) % n;
    else if (k == key::Right || k == key::Tab)
      sel = (sel + 1) % n;
    else if (k == key::MouseLeft && ev.row == brow) {
      for (int b = 0; b < n; ++b) {
        const int c0 = bcol[static_cast<std::size_t>(b)];
        // A click counts if it falls within the caption or its two padding blanks.
        if (ev.col >= c0 &&
            ev.col < c0 + static_cast<int>(bt.captions[static_cast<std::size_t>(b)].size()) + 2)
          result = b;
      }
    } else if (key::is_printable(k)) {
      const unsigned char up = cp850::upper(static_cast<unsigned char>(k));
      for (int b = 0; b < n; ++b)
        if (cp850::upper(static_cast<unsigned char>(bt.captions[static_cast<std::size_t>(b)][0])) == up) {
          result = b;
          break;
        }
    }
  }
  scr.restore(saved);
  scr.show_cursor(!hidden);
  con.answer(entry, result < 0 ? "Esc" : bt.captions[static_cast<std::size_t>(result)]);
  // Esc has an answer of its own for each kind, as listed by AskKind.
  if (result < 0) {
    switch (kind) {
      case 1:
      case 7:
        return Value(0);
      case 5:
        return Value("0");
      case 6:
        return Value("A");
      case 2:
      case 3:
      case 4:
        return Value("N");
      default:
        return Value("");
    }
  }
  return answer_of(kind, result);
}

Value avisosn(Session& s, std::string_view line, AskKind kind) {
  return avisosn(s, std::vector<std::string>{std::string(line)}, kind);
}

void aviso(Session& s, std::string_view text, int row, int col) {
  Console& con = console_of(s);
  const std::string plain = plain_text(text);
  // Nothing around the text is cleared first, so a shorter notice leaves the end of an older one
  // visible.
  con.screen().write(row, col, plain, window_colours(s).notice);
  con.log_message("AVISO", {plain});
  con.refresh();
}

void beep_erro(Session& s, int repetitions) {
  Console& con = console_of(s);
  // Each repetition sounds four beeps. A count of zero or less sounds none.
  for (int r = 0; r < repetitions; ++r)
    for (int t = 0; t < 2; ++t) {
      con.beep(300, 1);
      con.beep(499, 1);
    }
}

}  // namespace kx
