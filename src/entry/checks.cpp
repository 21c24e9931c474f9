/*
 * Holds the session's registry of field checks, keyed by normalized name. It runs a check from a
 * binding text such as "NAME(1,2)": the name is looked up, the arguments are split by commas into
 * the context, and the session's check UI becomes the context's for the call.
 */
#include "entry/checks.h"

#include <stdexcept>

#include "entry/check_ui.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"

namespace kx {

// Returns `otherwise` for a missing, blank or non-numeric argument; e.g. " 1 " gives 1 and "x"
// gives the default.
int FieldContext::arg(std::size_t i, int otherwise) const {
  if (i >= args.size()) return otherwise;
  const std::string a = trim(args[i]);
  if (a.empty() || a.find_first_not_of("-0123456789") != std::string::npos) return otherwise;
  return std::stoi(a);
}

// Each changed variable is recorded once, by normalized name, in the order it was first set.
void FieldContext::set(std::string_view var, Value v) {
  s.vars().set(var, std::move(v));
  const std::string n = Vars::normalize(var);
  for (const std::string& c : changed)
    if (c == n) return;
  changed.push_back(n);
}

void Checks::add(std::string name, CheckFn fn) { entries_[Vars::normalize(name)] = Entry{std::move(fn), ""}; }

// A pending check always accepts; its wait text shows only in pending_names.
void Checks::add_pending(std::string name, std::string waits_for) {
  entries_[Vars::normalize(name)] = Entry{[](FieldContext&) { return CheckResult::accept(); }, std::move(waits_for)};
}

const Checks::Entry* Checks::find(std::string_view name) const {
  auto it = entries_.find(Vars::normalize(name));
  return it == entries_.end() ? nullptr : &it->second;
}

std::pair<std::string, std::vector<std::string>> Checks::parse(std::string_view binding) {
  std::pair<std::string, std::vector<std::string>> out;
  const auto open = binding.find('(');
  out.first = Vars::normalize(trim(binding.substr(0, open)));
  if (open == std::string_view::npos) return out;
  const auto close = binding.rfind(')');
  // The arguments run to the last ')', or to the end of the text when there is none. Blank
  // arguments are kept: "F(1,,2)" gives "1", "", "2".
  std::string_view inside = binding.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  while (!inside.empty()) {
    const auto comma = inside.find(',');
    out.second.push_back(trim(inside.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    inside.remove_prefix(comma + 1);
  }
  return out;
}

CheckResult Checks::run(std::string_view binding, FieldContext& ctx) const {
  auto [name, args] = parse(binding);
  const Entry* e = find(name);
  // An unknown name is a programming error, so it is thrown rather than returned as a result.
  if (!e) throw std::logic_error("no field check named " + name);
  ctx.args = std::move(args);
  UsingCheckUi using_ui(ctx.s, ctx.ui);
  return e->fn(ctx);
}

std::vector<std::string> Checks::names() const {
  std::vector<std::string> v;
  for (const auto& [name, e] : entries_) v.push_back(name);
  return v;
}

std::vector<std::string> Checks::pending_names() const {
  std::vector<std::string> v;
  for (const auto& [name, e] : entries_)
    if (!e.pending.empty()) v.push_back(name + " (" + e.pending + ")");
  return v;
}

Checks& checks(Session& s) { return s.part<Checks>(); }

}  // namespace kx
