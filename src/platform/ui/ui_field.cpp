// Form input: drawing fields and reading them in order (READ), with the hot keys and checks of each field.
#include "platform/ui/ui_field.h"

#include <algorithm>

#include "platform/term/console.h"
#include "platform/ui/edit_buffer.h"
#include "platform/term/keys.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/core/vars.h"

namespace kx {

GetField var_field(Vars& vars, std::string name, int row, int col, std::string picture,
                   std::optional<NumberShape> shape) {
  GetField f;
  f.name = name;
  f.row = row;
  f.col = col;
  f.picture = std::move(picture);
  f.shape = shape;
  f.get = [&vars, name] { return vars.get(name); };
  f.set = [&vars, name](const Value& v) { vars.set(name, v); };
  return f;
}

namespace {

void draw_one(Console& c, const GetField& f, Attr colour) {
  const EditBuffer shown(f.get(), f.picture, f.shape);
  c.screen().write(f.row, f.col, shown.visible_text(), colour);
}

enum class Move { Next, Prev, End, Stay };

Move move_of(int k) {
  switch (k) {
    case key::Enter:
    case key::Down:
      return Move::Next;
    case key::Up:
      return Move::Prev;
    case key::Tab:
    case key::ShiftTab:
    case key::PgUp:
    case key::PgDn:
    case key::CtrlW:
      return Move::End;
    default:
      return Move::Stay;
  }
}

bool skipped(const std::vector<GetField>& fields, int j) {
  const GetField& f = fields[static_cast<std::size_t>(j)];
  return f.when && !f.when();
}

// What a hot key did to the field being read.
enum class Hot { None, Taken, Ended };

// One READ: the console, the options and the result shared by the fields it reads in turn.
struct FieldRead {
  Console& console;
  const ReadOptions& opts;
  ReadResult& res;
  int pending_key;  // the key taken as typed before any is read; 0 once used
  int last = key::Enter;  // the key that last left a field

  int next_key() {
    InputEvent ev;
    if (pending_key) {
      ev.key = pending_key;
      pending_key = 0;
    } else {
      ev = console.wait_event();
    }
    return ev.key;
  }

  // The field took a new value: the read reports a change and the field's follow-up runs.
  void accepted(GetField& f) {
    res.changed = true;
    if (f.on_accept) f.on_accept(f.get());
  }

  // The read ends on this field with key k.
  void end_on(GetField& f, int k) {
    draw_one(console, f, opts.shown_colour);
    res.last_key = k;
  }

  // The invalid entry's message on the bottom row.
  void notice(const std::string& error) {
    Screen& scr = console.screen();
    scr.fill(Rect{24, 0, 24, 79}, ' ', opts.notice_colour);
    scr.write(24, 1, error, opts.notice_colour);
    console.log_message("notice", {error});
    console.beep();
  }

  // A hot key ending the read keeps the edit in progress when it is a value the field's check accepts.
  void keep_edit(GetField& f, const EditBuffer& buf) {
    const EditBuffer::Result typed = buf.value();
    if (!typed.ok()) return;
    const Value old = f.get();
    f.set(*typed.value);
    ValidResult vr = f.valid ? f.valid(*typed.value) : ValidResult::accept();
    if (vr.kind == ValidResult::Kind::Refuse) f.set(old);
    else if (vr.kind == ValidResult::Kind::Replace) f.set(vr.value);
    if (vr.kind != ValidResult::Kind::Refuse) accepted(f);
  }

  Hot hot_key(GetField& f, EditBuffer& buf, bool& put, int k) {
    HotKeyContext ctx{console, k, f.name, buf.value().value, std::nullopt, false};
    if (!run_hot_key(opts.hot_keys, ctx)) return Hot::None;
    if (ctx.put) {
      buf = EditBuffer(*ctx.put, f.picture, f.shape);
      put = true;
    }
    if (!ctx.end_read) return Hot::Taken;
    if (opts.hot_end_keeps_edit && !ctx.drop_edit && (buf.changed() || put)) keep_edit(f, buf);
    end_on(f, k);
    res.hot_key_ended = true;
    return Hot::Ended;
  }

  std::optional<Move> edit(GetField& f);
  bool read(std::vector<GetField>& fields);
};

// Edits one field until a key leaves it (the move returned) or ends the whole read (nothing returned).
std::optional<Move> FieldRead::edit(GetField& f) {
  Screen& scr = console.screen();
  EditBuffer buf(f.get(), f.picture, f.shape);
  buf.set_insert_mode(console.insert_mode());
  bool put = false;
  Move move = Move::Stay;
  while (move == Move::Stay) {
    scr.write(f.row, f.col, buf.visible_text(), opts.edit_colour);
    scr.set_cursor(f.row, f.col + buf.visible_cursor());
    scr.show_cursor(true);
    const int k = next_key();
    if (opts.hot_keys) {
      const Hot hot = hot_key(f, buf, put, k);
      if (hot == Hot::Ended) return std::nullopt;
      if (hot == Hot::Taken) continue;
    }
    if (k == key::MouseLeft) continue;
    if (k == key::Esc) {
      end_on(f, key::Esc);
      return std::nullopt;
    }
    const KeyResult r = buf.key(k);
    console.set_insert_mode(buf.insert_mode());
    if (r == KeyResult::Taken) continue;
    if (r == KeyResult::Refused) {
      console.beep();
      continue;
    }
    if (r == KeyResult::Filled) {
      if (opts.bell) console.beep();
      if (opts.confirm) continue;
      move = Move::Next;
    } else {
      move = std::find(opts.end_keys.begin(), opts.end_keys.end(), k) != opts.end_keys.end() ? Move::End : move_of(k);
      if (move == Move::Stay) continue;  // not a key of the read
    }
    // Leaving the field: the typed value must be a value and pass the check.
    const EditBuffer::Result typed = buf.value();
    if (!typed.ok()) {
      notice(typed.error);
      move = Move::Stay;
      continue;
    }
    Value v = *typed.value;
    const bool changed = buf.changed() || put;
    // The variable takes the value before the check runs, so a check that
    // reads the variables sees what was typed (as the procedures expect).
    if (changed) f.set(v);
    bool vr_replaced = false;
    if (f.valid) {
      ValidResult vr = f.valid(v);
      if (vr.kind == ValidResult::Kind::Refuse) {
        move = Move::Stay;
        buf = EditBuffer(f.get(), f.picture, f.shape);
        continue;
      }
      if (vr.kind == ValidResult::Kind::Replace) {
        f.set(vr.value);
        vr_replaced = true;
      }
      if (vr.end_read) {
        if (changed || vr_replaced) accepted(f);
        end_on(f, k);
        res.check_ended = true;
        return std::nullopt;
      }
    }
    if (changed || vr_replaced) accepted(f);
    last = k;
  }
  return move;
}

// Reads the fields from the start one, moving between them; false when the read ended early (res complete).
bool FieldRead::read(std::vector<GetField>& fields) {
  const int n = static_cast<int>(fields.size());
  int i = opts.start < 0 ? 0 : opts.start;
  int dir = 1;
  while (true) {
    if (i < 0) {
      i = 0;
      dir = 1;
    }
    if (i >= n) break;
    GetField& f = fields[static_cast<std::size_t>(i)];
    if (f.when && !f.when()) {
      i += dir;
      continue;
    }
    res.field = i;
    const std::optional<Move> move = edit(f);
    if (!move) return false;
    draw_one(console, f, opts.shown_colour);
    if (*move == Move::End) {
      res.last_key = last;
      return false;
    }
    if (*move == Move::Prev) {
      // Up on the first enterable field stays there (or ends the read).
      int j = i - 1;
      while (j >= 0 && skipped(fields, j)) --j;
      if (j < 0 && opts.up_exits) {
        res.last_key = key::Up;
        return false;
      }
      if (j >= 0) i = j;
      dir = -1;
      continue;
    }
    if (opts.last_down_stays && last == key::Down) {
      // Down on the last enterable field stays there.
      int j = i + 1;
      while (j < n && skipped(fields, j)) ++j;
      if (j >= n) continue;
    }
    dir = 1;
    ++i;
  }
  return true;
}

}  // namespace

void draw_fields(Console& console, const std::vector<GetField>& fields, Attr colour) {
  for (const auto& f : fields) draw_one(console, f, colour);
}

ReadResult read_fields(Console& console, std::vector<GetField>& fields, const ReadOptions& opts) {
  ReadResult res;
  FieldRead reader{console, opts, res, opts.first_key};
  if (reader.read(fields)) res.last_key = reader.last;
  return res;
}

}  // namespace kx
