/*
 * Stores session variables in a map keyed by the normalized name, so every public method
 * normalizes through find or directly. Each entry records whether it is a list. A scalar keeps its
 * single value at values.front(). Errors throw std::logic_error carrying a message and the name as
 * given.
 */
#include "platform/core/vars.h"

#include <stdexcept>

#include "platform/core/text.h"

namespace kx {
namespace {

// C and M count as one kind, so text can be stored in a memo variable and back.
bool same_kind(const Value& a, const Value& b) {
  return a.type() == b.type() || (a.is_text() && b.is_text());
}

[[noreturn]] void fail(std::string_view what, std::string_view name) {
  throw std::logic_error(std::string(what) + ": " + std::string(name));
}

}  // namespace

std::string Vars::normalize(std::string_view name) {
  std::string n = cp850::upper(trim(name));
  // The prefix is matched after upper-casing and trimming, and what follows is trimmed again: "m->
  // x" gives "X".
  if (n.rfind("M->", 0) == 0) n = trim(n.substr(3));
  return n;
}

void Vars::declare(std::string_view name, Value initial) {
  // Declaring again replaces the entry, its type and its list flag.
  vars_[normalize(name)] = Var{false, {std::move(initial)}};
}

void Vars::declare_list(std::string_view name, std::vector<Value> items) {
  vars_[normalize(name)] = Var{true, std::move(items)};
}

void Vars::release(std::string_view name) { vars_.erase(normalize(name)); }

bool Vars::has(std::string_view name) const { return vars_.count(normalize(name)) != 0; }

bool Vars::is_list(std::string_view name) const {
  auto it = vars_.find(normalize(name));
  return it != vars_.end() && it->second.is_list;
}

const Vars::Var& Vars::find(std::string_view name) const {
  auto it = vars_.find(normalize(name));
  if (it == vars_.end()) fail("unknown session variable", name);
  return it->second;
}

Vars::Var& Vars::find(std::string_view name) {
  // Reuses the const lookup so both overloads fail the same way.
  return const_cast<Var&>(static_cast<const Vars*>(this)->find(name));
}

const Value& Vars::get(std::string_view name) const {
  const Var& v = find(name);
  if (v.is_list) fail("session variable is a list", name);
  // A scalar always has exactly one value, because declare stores one.
  return v.values.front();
}

void Vars::set(std::string_view name, Value value) {
  Var& v = find(name);
  if (v.is_list) fail("session variable is a list", name);
  // The type is fixed by the value held now.
  if (!same_kind(v.values.front(), value)) fail("wrong type assigned to session variable", name);
  v.values.front() = std::move(value);
}

const std::vector<Value>& Vars::list(std::string_view name) const {
  const Var& v = find(name);
  if (!v.is_list) fail("session variable is not a list", name);
  return v.values;
}

std::vector<Value>& Vars::list(std::string_view name) {
  Var& v = find(name);
  if (!v.is_list) fail("session variable is not a list", name);
  return v.values;
}

const Value& Vars::at(std::string_view name, int index) const {
  const auto& items = list(name);
  // 1-based: index 0, a negative index or one past the size throws.
  if (index < 1 || static_cast<std::size_t>(index) > items.size())
    fail("list index out of range", name);
  return items[static_cast<std::size_t>(index - 1)];
}

void Vars::set_at(std::string_view name, int index, Value value) {
  auto& items = list(name);
  if (index < 1 || static_cast<std::size_t>(index) > items.size())
    fail("list index out of range", name);
  Value& slot = items[static_cast<std::size_t>(index - 1)];
  // Each list element keeps its own type, so elements of one list may differ.
  if (!same_kind(slot, value)) fail("wrong type assigned to list element", name);
  slot = std::move(value);
}

}  // namespace kx
