// One-field prompts in a window (MENS mode 4) for the answers the menus ask.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/value.h"

namespace kx {

class Session;

// A number read in a window (`picture` sets its digits); nothing on Esc.
std::optional<int> ask_number(Session& s, std::string text, int initial, int top,
                              std::variant<std::monostate, int, std::string> where, std::string picture,
                              std::function<bool(const Value&)> valid = {});
// A text read in a window, `width` characters; nothing on Esc.
std::optional<std::string> ask_text(Session& s, std::string text, std::string initial, int width, int top,
                                    std::variant<std::monostate, int, std::string> where,
                                    std::string picture = {}, std::function<bool(const Value&)> valid = {});

}  // namespace kx
