/*
 * Runs the pop-up calculator. Calculator turns each key into a change of its typed entry, running
 * result, pending operator and memory, and display() renders that state as a 26-column line.
 * calculadora draws the keypad in a window slot and then loops: it writes the display line over
 * the window's top row, reads a key, and either moves the window on an arrow or passes the key to
 * Calculator::key. The loop ends on a Cancel or Deliver outcome, which closes the window and
 * restores the cursor's visibility. calculator_hot_key wraps calculadora so a field read can take
 * the result. The entry is kept as digit strings, and value() turns it into a Decimal only when
 * apply() or display() needs one.
 */
#include "platform/ui/calculator.h"

#include <algorithm>
#include <stdexcept>

#include "platform/term/console.h"
#include "platform/core/cp850.h"
#include "platform/term/keys.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/ui/window_vars.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

using namespace kx::literals;

// kMaxInt and kMaxDec cap the integer and decimal digits of a typed entry; kScale is the number of
// decimals kept after a multiplication or division.
constexpr int kMaxInt = 10, kMaxDec = 4, kScale = 10;
// Results and the memory stay below what the display shows (11 digits).
const Decimal kLimit = Decimal(100000000000);

}  // namespace

// Resets the entry only when none is in progress, so the second digit of "12" does not wipe the
// first; 'R' and Backspace clear entering_ first to force a reset.
void Calculator::start_entry() {
  if (entering_) return;
  entering_ = true;
  int_digits_.clear();
  dec_digits_.clear();
  point_ = false;
  negative_ = false;
}

// Builds a decimal string from the entry parts: negative_ with "12" and "5" gives "-12.5", and an
// empty integer part becomes "0", so ".5" gives "0.5"; a parse failure yields a zero Decimal.
Decimal Calculator::value() const {
  if (!entering_) return result_;
  std::string t = (negative_ ? "-" : "") + (int_digits_.empty() ? std::string("0") : int_digits_);
  if (!dec_digits_.empty()) t += "." + dec_digits_;
  return Decimal::parse(t).value_or(Decimal{});
}

bool Calculator::apply() {
  // A result the display cannot show (or no number can hold) is an error,
  // like a division by zero: the program goes on.
  const Decimal before = result_;
  try {
    if (!apply_pending()) return false;
  } catch (const std::overflow_error&) {
    // Both failure paths put back the result from before the operation, so an error leaves the
    // last good result in place.
    result_ = before;
    return false;
  }
  // Checked after the operation: 99999999999 + 1 reaches kLimit and is undone.
  if (result_.abs() >= kLimit) {
    result_ = before;
    return false;
  }
  return true;
}

// With no operator pending (pending_ 0), the value simply becomes the result, which is how the
// first number of a chain is taken in; only division can return false here, when Decimal::div
// gives no quotient.
bool Calculator::apply_pending() {
  const Decimal v = value();
  switch (pending_) {
    case '+':
      result_ = result_ + v;
      break;
    case '-':
      result_ = result_ - v;
      break;
    case '*':
      // Products are rounded to kScale decimals, the same scale division uses.
      result_ = (result_ * v).round(kScale);
      break;
    case '/': {
      auto q = Decimal::div(result_, v, kScale);
      if (!q) return false;
      result_ = *q;
      break;
    }
    default:
      result_ = v;
  }
  return true;
}

Calculator::Outcome Calculator::key(int k) {
  // Keys are compared after CP850 upper-casing, so 'm' acts as 'M'; non-printable keys get up = 0
  // and fall through to the Enter, Esc and Backspace checks at the end.
  const unsigned char up = key::is_printable(k) ? cp850::upper(static_cast<unsigned char>(k)) : 0;
  // A preceding 'M' makes only this one key a memory command: the flag is cleared first, so an
  // unknown key after 'M' beeps and normal keys resume.
  if (memory_prefix_) {
    memory_prefix_ = false;
    switch (up) {
      case '+':
      case '-': {
        // The memory keeps what the display can show; beyond that the key is refused.
        const Decimal m = up == '+' ? memory_ + value() : memory_ - value();
        if (m.abs() >= kLimit) return Outcome::Beep;
        memory_ = m;
        return Outcome::Continue;
      }
      case 'R':
        // entering_ is cleared so that start_entry really resets the entry before the memory's
        // digits replace it; a memory of -3.25 gives negative_ true, int_digits_ "3" and
        // dec_digits_ "25".
        entering_ = false;
        start_entry();
        {
          // The memory becomes the entry.
          const Decimal m = memory_;
          negative_ = m.sign() < 0;
          const std::string t = m.abs().to_string();
          const auto dot = t.find('.');
          int_digits_ = t.substr(0, dot);
          if (dot != std::string::npos) {
            // At most kMaxDec decimals are taken, so 1.23456 is recalled as 1.2345, cut and not
            // rounded.
            dec_digits_ = t.substr(dot + 1, kMaxDec);
            point_ = true;
            decimals_shown_ = true;
          }
        }
        return Outcome::Continue;
      case 'C':
        memory_ = Decimal{};
        return Outcome::Continue;
      default:
        return Outcome::Beep;
    }
  }
  if (up >= '0' && up <= '9') {
    start_entry();
    if (point_) {
      if (static_cast<int>(dec_digits_.size()) >= kMaxDec) return Outcome::Beep;
      dec_digits_ += static_cast<char>(up);
    } else {
      // A leading zero is never stored: a lone "0" is dropped before the length check, and a '0'
      // into an empty integer part is skipped, so typing 0 0 7 leaves "7".
      if (int_digits_ == "0") int_digits_.clear();
      if (static_cast<int>(int_digits_.size()) >= kMaxInt) return Outcome::Beep;
      if (!(int_digits_.empty() && up == '0')) int_digits_ += static_cast<char>(up);
    }
    return Outcome::Continue;
  }
  switch (up) {
    case ',':
    case '.':
      start_entry();
      point_ = true;
      decimals_shown_ = true;
      return Outcome::Continue;
    case 'I':
      if (entering_)
        negative_ = !negative_;
      else
        result_ = -result_;
      return Outcome::Continue;
    case '+':
    case '-':
    case '*':
    case '/':
      // An operator applies the previous one only if a number was typed since or none is pending,
      // so pressing '+' then '*' just replaces the operator. The error path also clears pending_,
      // so after an error every operator beeps until 'C'.
      if (entering_ || !pending_) {
        if (error_) return Outcome::Beep;
        if (!apply()) {
          error_ = true;
          entering_ = false;
          pending_ = 0;
          return Outcome::Beep;
        }
      }
      entering_ = false;
      pending_ = static_cast<char>(up);
      // The four-decimal display stays on until 'C' resets the calculator.
      if (up == '/') decimals_shown_ = true;
      return Outcome::Continue;
    case '=':
      break;  // as Enter, below
    case 'M':
      memory_prefix_ = true;
      return Outcome::Continue;
    // Calculator{} resets every field to its default, and then the saved memory is put back.
    case 'C': {  // everything but the memory
      const Decimal m = memory_;
      *this = Calculator{};
      memory_ = m;
      return Outcome::Continue;
    }
    case 'X':
      return Outcome::Cancel;
    default:
      break;
  }
  // After a failed apply, Ctrl+Enter still returns Deliver, with error() set so the caller takes
  // no result, while Enter and '=' beep. With an error or nothing to apply, the result is kept and
  // the operator is dropped.
  if (up == '=' || k == key::Enter || k == key::CtrlEnter) {
    if (!error_ && (entering_ || pending_)) {
      if (!apply()) {
        error_ = true;
        entering_ = false;
        pending_ = 0;
        return k == key::CtrlEnter ? Outcome::Deliver : Outcome::Beep;
      }
    }
    entering_ = false;
    pending_ = 0;
    return k == key::CtrlEnter ? Outcome::Deliver : Outcome::Continue;
  }
  if (k == key::Esc) return Outcome::Cancel;
  if (k == key::Backspace) {
    // Clearing entering_ first makes start_entry empty the digits, leaving a zero entry in
    // progress.
    entering_ = false;
    start_entry();
    return Outcome::Continue;
  }
  return Outcome::Beep;
}

std::string Calculator::display() const {
  std::string line(26, ' ');
  if (!memory_.is_zero()) line[2] = 'M';
  std::string shown;
  if (error_) {
    shown = "ERRO";
  } else if (!entering_ && result_.is_zero()) {
    shown = "";  // "@Ez": zero is shown blank
  } else {
    const char* pic = decimals_shown_ ? "@E 99,999,999,999.9999" : "@E 99,999,999,999";
    shown = trim(transform(Value(value().round(decimals_shown_ ? 4 : 0)), pic));
    if (entering_ && point_) {
      // While decimals are typed, only those typed so far are shown.
      const Decimal whole = Decimal::parse(int_digits_.empty() ? "0" : int_digits_).value_or(Decimal{});
      shown = (negative_ ? "-" : "") + trim(transform(Value(whole), "@E 99,999,999,999")) + "," + dec_digits_;
    }
  }
  // Only the last 20 characters are kept, so the units and decimals stay visible; the text always
  // ends at index 23, and a 5-character text occupies indexes 19-23.
  if (shown.size() > 20) shown = shown.substr(shown.size() - 20);
  line.replace(24 - shown.size(), shown.size(), shown);
  // Division is shown with the CP850 division sign instead of '/'.
  if (pending_) line[25] = pending_ == '/' ? static_cast<char>("÷"_cp[0]) : pending_;
  return line;
}

// ---- The window -------------------------------------------------------------

namespace {

// Joins the 14 rows of 26 columns, each converted from UTF-8 to CP850, matching the 14 x 26 window
// that place() defines; the first row is left blank for the display line.
std::string keypad_text() {
  const char* rows[] = {
      "                          ",  // display
      "┌────────────────────────┐", "│ Mr  Mc  M-  M+  ^Enter │", "│                        │",
      "│  7   8   9   *    ESC  │", "│                        │", "│  4   5   6   +  (C)lear│",
      "│                        │", "│  1   2   3   -     .   │", "│                        │",
      "│  0   =   /   I +/-     │", "│                        │", "│                        │",
      "└────────────────────────┘",
  };
  std::string t;
  for (const char* r : rows) t += cp850::from_utf8(r);
  return t;
}

}  // namespace

std::optional<Decimal> calculadora(Session& s, int slot, int row, int col) {
  Windows& win = s.part<Windows>();
  Console& con = console_of(s);
  const std::string pad = keypad_text();
  const WindowColours colours = window_colours(s);
  auto place = [&](int r, int c) {
    // Clamping keeps the window on the 25 x 80 screen (rows 0-11 end by row 24, columns 0-48 end
    // by column 73) and updates the captured row and col for the display line and later moves.
    row = std::clamp(r, 0, 11);
    col = std::clamp(c, 0, 48);
    win.define(slot, colours.tel1, colours.tel2, colours.tel2, row, col, row + 13, col + 25, 0);
    win.open(slot);
    win.write(slot, pad);
  };
  place(row, col);
  // The cursor's visibility is saved here and restored on exit.
  const bool cursor = con.screen().cursor_visible();
  con.screen().show_cursor(false);
  Calculator calc;
  std::optional<Decimal> result;
  while (true) {
    con.screen().write(row, col, calc.display(), win.slot(slot)->attr(2));
    const int k = con.wait_key();
    int dr = 0, dc = 0;
    if (k == key::Up)
      dr = -1;
    else if (k == key::Down)
      dr = 1;
    else if (k == key::Left)
      dc = -1;
    else if (k == key::Right)
      dc = 1;
    // An arrow closes the window, redraws it one step over and records the new place; the
    // Calculator object is untouched, so the calculation goes on.
    if (dr || dc) {
      win.close(slot);
      place(row + dr, col + dc);
      keep_calculator_place(s, ScreenPlace{row, col});
      continue;
    }
    const auto out = calc.key(k);
    if (out == Calculator::Outcome::Beep) con.beep(800, 1);
    if (out == Calculator::Outcome::Cancel) break;
    if (out == Calculator::Outcome::Deliver) {
      if (!calc.error()) result = calc.result();
      break;
    }
  }
  win.close(slot);
  con.screen().show_cursor(cursor);
  return result;
}

// The handler captures the session by reference, so the session must outlive it. A field of any
// type other than number or text, or a cancelled calculator, leaves ctx.put unset.
HotKeys::Handler calculator_hot_key(Session& s) {
  return [&s](HotKeyContext& ctx) {
    const ScreenPlace at = calculator_place(s);
    const auto r = calculadora(s, 9, at.row, at.col);
    if (!r || !ctx.value) return;
    if (ctx.value->type() == Type::N) {
      ctx.put = Value(*r);
    } else if (ctx.value->is_text()) {
      const std::string& old = ctx.value->text();
      const std::string shown = trim(transform(Value(*r), "@EZ 9,999,999,999.99"));
      ctx.put = Value(padr(trim(old) + " " + shown, static_cast<int>(old.size())));
    }
  };
}

}  // namespace kx
