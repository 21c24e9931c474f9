/*
 * Holds the typed text of one field together with slots_, which names for each position the
 * template character that governs it; '\0' marks a literal that the cursor skips. The constructor
 * fills both from the value's type and picture. Number fields hand their text and cursor to a
 * NumberEntry and copy them back after each key. key() sends printable characters to type_char or
 * type_logical and handles movement and deletion itself; shift_right and shift_left move
 * characters among editable positions only. follow_cursor keeps the @S window around the cursor
 * after each change, and value() reads text_ back into a Value of the original type.
 */
#include "platform/ui/edit_buffer.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/term/keys.h"

namespace kx {

using namespace kx::literals;

EditBuffer::EditBuffer(const Value& value, std::string_view picture, std::optional<NumberShape> shape)
    : EditBuffer(value, Picture::parse(picture), shape) {}

EditBuffer::EditBuffer(const Value& value, const Picture& picture, std::optional<NumberShape> shape)
    : type_(value.type()), picture_(picture) {
  switch (type_) {
    case Type::N:
      number_.emplace(value.number(), picture_, shape);
      text_ = number_->text();
      cursor_ = number_->cursor();
      return;
    case Type::D:
      text_ = value.date().dmy();
      slots_ = text_;
      // Each '/' of the date becomes a literal, and every other position a '9' slot.
      for (char& m : slots_) m = m == '/' ? '\0' : '9';
      break;
    case Type::L:
      text_ = std::string(1, logical_char(value.logical(), picture_));
      slots_ = "L";
      break;
    case Type::C:
    case Type::M: {
      const std::string& t = value.text();
      Picture whole = picture_;
      whole.scroll.reset();
      text_ = transform(value, whole);
      if (picture_.mask.empty()) {
        // Without a template, every character of the value is a free 'X' slot.
        slots_.assign(t.size(), 'X');
        break;
      }
      slots_ = picture_.mask;
      // taken counts how much of the original value the template holds: with insert only the slots
      // take characters, otherwise every template position does. A 12-character value under an
      // insert template with 8 slots keeps its last 4 characters in tail_.
      std::size_t taken = picture_.insert ? 0 : slots_.size();
      for (char& m : slots_) {
        if (!is_mask_slot(m))
          m = '\0';
        else if (picture_.insert)
          ++taken;
      }
      if (t.size() > taken) tail_ = t.substr(taken);
      break;
    }
  }
  // The cursor starts on the first editable position, or at 0 when there is none.
  cursor_ = std::max(first_editable(), 0);
  follow_cursor();
}

bool EditBuffer::editable(int pos) const {
  if (number_) return number_->is_digit_position(pos);
  return pos >= 0 && pos < static_cast<int>(slots_.size()) && slots_[static_cast<std::size_t>(pos)] != '\0';
}

int EditBuffer::next_editable(int pos) const {
  for (int i = pos + 1; i < static_cast<int>(text_.size()); ++i)
    if (editable(i)) return i;
  return -1;
}

int EditBuffer::prev_editable(int pos) const {
  for (int i = pos - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}

int EditBuffer::window_width() const {
  const int size = static_cast<int>(text_.size());
  // A scroll of 0, or one not narrower than the text, means no window: @S10 on 30 characters gives
  // 10, while @S40 gives 30.
  return picture_.scroll && *picture_.scroll > 0 && *picture_.scroll < size ? *picture_.scroll : size;
}

std::string EditBuffer::visible_text() const {
  return text_.substr(static_cast<std::size_t>(offset_), static_cast<std::size_t>(window_width()));
}

// Moves offset_ just enough to keep the cursor in the window, then clamps it so the window never
// runs past the end: width 10, text 30 and cursor 25 give offset 16.
void EditBuffer::follow_cursor() {
  const int width = window_width();
  if (cursor_ < offset_) offset_ = cursor_;
  if (cursor_ >= offset_ + width) offset_ = cursor_ - width + 1;
  offset_ = std::clamp(offset_, 0, static_cast<int>(text_.size()) - width);
}

// Moves the characters from `from` on one editable position to the right
// (the last one falls off) and blanks `from`.  False when a character would
// land on a position that does not take it.
bool EditBuffer::shift_right(int from) {
  // Starts at the last editable position and walks back to `from`, copying each character from the
  // previous editable one. On false, text_ is already partly shifted, and type_char puts back its
  // saved copy.
  int to = from;
  while (next_editable(to) >= 0) to = next_editable(to);
  for (int p = to; p != from;) {
    const int q = prev_editable(p);
    const auto c = static_cast<unsigned char>(text_[static_cast<std::size_t>(q)]);
    if (c != ' ' && !mask_accepts(slots_[static_cast<std::size_t>(p)], c)) return false;
    text_[static_cast<std::size_t>(p)] = static_cast<char>(c);
    p = q;
  }
  text_[static_cast<std::size_t>(from)] = ' ';
  return true;
}

// Removes the character at `from`, pulling the following editable ones left.
bool EditBuffer::shift_left(int from) {
  int p = from;
  // Each editable position takes the character from the next editable one, and the last editable
  // position is blanked; blanks fit any slot.
  for (int q = next_editable(p); q >= 0; p = q, q = next_editable(q)) {
    const auto c = static_cast<unsigned char>(text_[static_cast<std::size_t>(q)]);
    if (c != ' ' && !mask_accepts(slots_[static_cast<std::size_t>(p)], c)) return false;
    text_[static_cast<std::size_t>(p)] = static_cast<char>(c);
  }
  text_[static_cast<std::size_t>(p)] = ' ';
  return true;
}

KeyResult EditBuffer::type_logical(unsigned char c) {
  const unsigned char u = cp850::upper(c);
  if (u != 'T' && u != 'Y' && u != 'S' && u != 'F' && u != 'N') return KeyResult::Refused;
  text_[0] = logical_char(u == 'T' || u == 'Y' || u == 'S', picture_);
  changed_ = true;
  return KeyResult::Filled;
}

KeyResult EditBuffer::type_char(unsigned char c) {
  // @K applies only before the first key: all editable positions are emptied, and typing goes to
  // the first one whatever the cursor.
  const bool clear = picture_.clear_first && fresh_;
  const int target = clear ? first_editable() : cursor_;
  if (!editable(target)) return KeyResult::Refused;  // an empty field takes nothing
  const char m = slots_[static_cast<std::size_t>(target)];
  if (picture_.upper || m == '!' || m == 'L' || m == 'Y') c = cp850::upper(c);
  if (!mask_accepts(m, c)) return KeyResult::Refused;

  const std::string before = text_;
  if (clear)
    for (int i = 0; i < static_cast<int>(text_.size()); ++i)
      if (editable(i)) text_[static_cast<std::size_t>(i)] = ' ';
  // Dates are never shifted, even in insert mode, so their digits stay under their slots; a
  // refused shift restores the text saved before any @K clearing, leaving the field unchanged.
  if (insert_ && type_ != Type::D && !shift_right(target)) {
    text_ = before;
    return KeyResult::Refused;
  }
  text_[static_cast<std::size_t>(target)] = static_cast<char>(c);
  fresh_ = false;
  changed_ = true;
  const int next = next_editable(target);
  // When the last position is filled the cursor stays on it, and Filled tells the caller to move
  // to the next field.
  cursor_ = next >= 0 ? next : target;
  follow_cursor();
  return next >= 0 ? KeyResult::Taken : KeyResult::Filled;
}

KeyResult EditBuffer::key(int k) {
  if (k == key::Ins) {
    insert_ = !insert_;
    return KeyResult::Taken;
  }
  // Everything but Ins goes to NumberEntry; text, cursor and the changed flag are copied back so
  // text() and cursor() stay in step.
  if (number_) {
    const KeyResult r = number_->key(k);
    if (r != KeyResult::Ignored) fresh_ = false;
    changed_ = number_->changed();
    text_ = number_->text();
    cursor_ = number_->cursor();
    return r;
  }
  if (key::is_printable(k))
    return type_ == Type::L ? type_logical(static_cast<unsigned char>(k))
                            : type_char(static_cast<unsigned char>(k));

  // Dates keep their digits in place: deleting blanks a position.
  const bool in_place = type_ == Type::D;
  const auto at = [this](int pos) -> char& { return text_[static_cast<std::size_t>(pos)]; };
  switch (k) {
    case key::Left:
      if (const int p = prev_editable(cursor_); p >= 0) cursor_ = p;
      break;
    case key::Right:
      if (const int p = next_editable(cursor_); p >= 0) cursor_ = p;
      break;
    case key::Home:
      cursor_ = std::max(first_editable(), 0);
      break;
    // End goes just past the last non-blank editable character, onto that character when nothing
    // editable follows, or to the first editable position when all are blank.
    case key::End: {
      int last = -1;
      for (int i = 0; i < static_cast<int>(text_.size()); ++i)
        if (editable(i) && at(i) != ' ') last = i;
      const int after = last >= 0 ? next_editable(last) : -1;
      cursor_ = last < 0 ? std::max(first_editable(), 0) : after >= 0 ? after : last;
      break;
    }
    case key::Backspace:
    case key::Del: {
      if (type_ == Type::L) break;
      // When there is no position before the cursor, p is -1, editable() is false, and the key is
      // taken with no change.
      const int p = k == key::Del ? cursor_ : prev_editable(cursor_);
      if (!editable(p)) break;
      const std::string before = text_;
      if (in_place) {
        at(p) = ' ';
      } else if (!shift_left(p)) {
        text_ = before;
        return KeyResult::Refused;
      }
      cursor_ = p;
      changed_ = true;
      break;
    }
    case key::CtrlY:
      if (type_ == Type::L) break;
      for (int i = cursor_; i < static_cast<int>(text_.size()); ++i)
        if (editable(i)) at(i) = ' ';
      changed_ = true;
      break;
    default:
      return KeyResult::Ignored;
  }
  fresh_ = false;
  follow_cursor();
  return KeyResult::Taken;
}

// Number and logical values always succeed; a date fails with a message when its text does not
// parse as day/month/year.
EditBuffer::Result EditBuffer::value() const {
  switch (type_) {
    case Type::N:
      return {Value(number_->value()), {}};
    case Type::D:
      if (auto d = Date::parse_dmy(text_)) return {Value(*d), {}};
      return {std::nullopt, std::string("Data inválida"_cp)};
    case Type::L: {
      const unsigned char u = cp850::upper(static_cast<unsigned char>(text_[0]));
      return {Value(u == 'T' || u == 'Y' || u == 'S'), {}};
    }
    case Type::C:
    case Type::M:
      break;
  }
  std::string out;
  // With insert and a template, only slot characters are kept, so the literals drop out before any
  // right alignment.
  if (picture_.insert && !picture_.mask.empty()) {
    for (std::size_t i = 0; i < text_.size(); ++i)
      if (slots_[i] != '\0') out += text_[i];
    if (aligns_right(picture_)) out = align_right(out);
  } else {
    out = text_;
    if (!picture_.mask.empty() && aligns_right(picture_)) {
      // The slots' characters right-aligned among the literals.
      std::string chars;
      for (std::size_t i = 0; i < out.size(); ++i)
        if (slots_[i] != '\0') chars += out[i];
      chars = align_right(chars);
      for (std::size_t i = 0, k = 0; i < out.size(); ++i)
        if (slots_[i] != '\0') out[i] = chars[k++];
    }
  }
  // tail_ puts back what lay beyond the template, and the Value keeps the field's own type, C or
  // M.
  return {Value(out + tail_, type_), {}};
}

}  // namespace kx
