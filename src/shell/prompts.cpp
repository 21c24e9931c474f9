#include "shell/prompts.h"

#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

namespace kx {

std::optional<int> ask_number(Session& s, std::string text, int initial, int top,
                              std::variant<std::monostate, int, std::string> where, std::string picture,
                              std::function<bool(const Value&)> valid) {
  s.vars().declare("NRO_PERG", Value(initial));
  MensArgs m;
  m.code = 14;
  m.text = std::move(text);
  m.top = top;
  m.left = std::move(where);
  m.letters = "NRO_PERG";
  m.width = 2;
  m.picture = std::move(picture);
  m.valid = std::move(valid);
  const Value n = mens(s, m);
  const int last = console_of(s).last_key();
  s.vars().release("NRO_PERG");
  if (last == key::Esc) return std::nullopt;
  return static_cast<int>(n.number().to_int64());
}

std::optional<std::string> ask_text(Session& s, std::string text, std::string initial, int width, int top,
                                    std::variant<std::monostate, int, std::string> where, std::string picture,
                                    std::function<bool(const Value&)> valid) {
  initial.resize(static_cast<std::size_t>(width), ' ');
  s.vars().declare("TXT_PERG", Value(initial));
  MensArgs m;
  m.code = 14;
  m.text = std::move(text);
  m.top = top;
  m.left = std::move(where);
  m.letters = "TXT_PERG";
  m.picture = std::move(picture);
  m.valid = std::move(valid);
  const Value v = mens(s, m);
  const int last = console_of(s).last_key();
  s.vars().release("TXT_PERG");
  if (last == key::Esc) return std::nullopt;
  return v.is_text() ? v.text() : std::string();
}

}  // namespace kx
