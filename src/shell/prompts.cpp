/*
 * Shows a one-field framed prompt through mens that edits a temporary session variable holding the
 * starting value, then reads the answer back. Esc is recognised from the console's last key, so a
 * cancelled prompt yields nothing instead of a value. ask_number and ask_text fill the MensArgs,
 * name their own variable and convert the answer to an int or a string.
 */
#include "shell/prompts.h"

#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

namespace kx {
namespace {

// MENS's one-field prompt over a variable of its own; nothing on Esc.
std::optional<Value> ask(Session& s, MensArgs m, std::string_view var, Value initial) {
  // The variable must exist before mens runs, because m.letters names it as the field being
  // edited.
  s.vars().declare(var, std::move(initial));
  m.style = msg::kFramedPrompt;
  m.letters = std::string(var);
  const Value v = mens(s, m);
  const int last = console_of(s).last_key();
  // Released on every path, Esc included, so the next prompt can declare the same name again.
  s.vars().release(var);
  // Cancellation is judged by the last key, not by the value mens returns.
  if (last == key::Esc) return std::nullopt;
  return v;
}

}  // namespace

std::optional<int> ask_number(Session& s, std::string text, int initial, int top,
                              std::variant<std::monostate, int, std::string> where, std::string picture,
                              std::function<bool(const Value&)> valid) {
  MensArgs m;
  m.text = std::move(text);
  m.top = top;
  m.left = std::move(where);
  m.width = 2;
  m.picture = std::move(picture);
  m.valid = std::move(valid);
  auto v = ask(s, std::move(m), "NRO_PERG", Value(initial));
  if (!v) return std::nullopt;
  // The edited number is converted to int64 and then narrowed to int.
  return static_cast<int>(v->number().to_int64());
}

std::optional<std::string> ask_text(Session& s, std::string text, std::string initial, int width, int top,
                                    std::variant<std::monostate, int, std::string> where, std::string picture,
                                    std::function<bool(const Value&)> valid) {
  // Pads with blanks or cuts to exactly `width` characters, so "AB" with width 5 becomes "AB   ".
  initial.resize(static_cast<std::size_t>(width), ' ');
  MensArgs m;
  m.text = std::move(text);
  m.top = top;
  m.left = std::move(where);
  m.picture = std::move(picture);
  m.valid = std::move(valid);
  auto v = ask(s, std::move(m), "TXT_PERG", Value(initial));
  if (!v) return std::nullopt;
  // An answer that is not text comes back as an empty string.
  return v->is_text() ? v->text() : std::string();
}

}  // namespace kx
