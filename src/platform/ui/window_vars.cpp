// The window layer's session variables: their declaration and typed reads.
#include "platform/ui/window_vars.h"

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/var_reads.h"

namespace kx {
namespace {

// A colour variable as an attribute number: a number as it is, a colour
// string parsed; 0 when it is not declared.
int attr_number(Session& s, std::string_view name) {
  // An undeclared variable reads 0; a number is taken as it is, a text is parsed, and any other
  // type reads 0.
  if (!s.vars().has(name)) return 0;
  const Value& v = s.vars().get(name);
  if (v.type() == Type::N) return static_cast<int>(v.number().to_int64());
  return v.is_text() ? colour_or_default(v.text()).colour : 0;
}

// A colour variable as an attribute (a colour string that does not parse,
// or one not declared, reads as W/N).
Attr attr_of(Session& s, std::string_view name) {
  // Goes through var_value; a value that is neither a number nor text is parsed as an empty
  // string.
  const Value v = var_value(s, name);
  if (v.type() == Type::N) return Attr(static_cast<int>(v.number().to_int64()));
  return colour_or_default(v.is_text() ? v.text() : std::string());
}

}  // namespace

void declare_window_variables(Session& s) {
  Vars& v = s.vars();
  // Declares every default table and then the two variables with empty starting values, OPCOES as
  // a text and MENSMENU as a list.
  for (const auto& c : kAttrColours) v.declare(c.name, c.value);
  for (const auto& c : kStringColours) v.declare(c.name, std::string(c.value));
  for (const auto& n : kWindowNumbers) v.declare(n.name, n.value);
  v.declare("OPCOES", std::string());
  v.declare_list("MENSMENU", {});
}

WindowColours window_colours(Session& s) {
  WindowColours c;
  c.tel1 = attr_number(s, "COR_TEL1");
  c.tel2 = attr_number(s, "COR_TEL2");
  c.tel3 = attr_number(s, "COR_TEL3");
  c.chosen = attr_of(s, "COR_ESCOL");
  c.say = attr_of(s, "COR_SAY");
  c.get = attr_of(s, "COR_GET");
  c.notice = attr_of(s, "COR_CLI_HE");
  c.help_text = attr_of(s, "COR_2_CLI");
  return c;
}

KeptWindow kept_window(Session& s) {
  return KeptWindow{var_int(s, "TAM_OLD"), var_int(s, "NL_OLD"), var_int(s, "CONT_OLD")};
}

void keep_window(Session& s, const KeptWindow& k) {
  Vars& v = s.vars();
  v.set("TAM_OLD", k.width);
  v.set("NL_OLD", k.lines);
  v.set("CONT_OLD", k.frame);
}

// Only the width is reset, since width 0 alone marks that no window is kept; the lines and frame
// keep their old values.
void forget_kept_window(Session& s) { s.vars().set("TAM_OLD", Value(0)); }

int current_option(Session& s) { return var_int(s, "POSVER"); }

void end_option_bar(Session& s, int highlighted, int chosen) {
  s.vars().set("ULTPOS", highlighted);
  s.vars().set("POSVER", chosen);
}

std::string hot_letters(Session& s) {
  const Value v = var_value(s, "OPCOES");
  // A value that is not text reads as blank.
  return cp850::upper(v.is_text() ? v.text() : std::string());
}

std::string option_help(Session& s, int p) {
  const Vars& v = s.vars();
  if (!v.has("MENSMENU")) return {};
  if (v.is_list("MENSMENU")) {
    const auto& l = v.list("MENSMENU");
    // In a list, only a text element at position p (1-based) counts; a number or an index out of
    // range gives blank.
    if (p >= 1 && p <= static_cast<int>(l.size()) && l[static_cast<std::size_t>(p - 1)].is_text())
      return l[static_cast<std::size_t>(p - 1)].text();
    return {};
  }
  // A single text gives the same help line for every option.
  return v.get("MENSMENU").is_text() ? v.c("MENSMENU") : std::string();
}

void set_option_helps(Session& s, const std::vector<std::string>& lines) {
  std::vector<Value> helps;
  for (const auto& h : lines) helps.emplace_back(h);
  // Declaring the list again replaces whatever MENSMENU held before, even a single text.
  s.vars().declare_list("MENSMENU", std::move(helps));
}

int last_item(Session& s) { return var_int(s, "ULTESC"); }

void set_last_item(Session& s, int item) { s.vars().set("ULTESC", item); }

ScreenPlace calculator_place(Session& s) { return ScreenPlace{var_int(s, "LCAL"), var_int(s, "CCAL")}; }

void keep_calculator_place(Session& s, ScreenPlace p) {
  Vars& v = s.vars();
  // Each coordinate is set only when its variable is declared, so a missing one is not created.
  if (v.has("LCAL")) v.set("LCAL", p.row);
  if (v.has("CCAL")) v.set("CCAL", p.col);
}

}  // namespace kx
