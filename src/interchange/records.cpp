/*
 * Implements the named-value readers, the turning of declared attribute sources into attribute
 * texts, the identification entry, the preparation of an Export, and the code walk over asset and
 * debt lines. Fields, VarsValues and LayeredValues all convert through the same four helpers, so a
 * missing name or another type reads as zero, empty or false. write_element first asks attr_values
 * for every attribute in declared order, taking a Given value where one exists and otherwise
 * formed() on the declared source. prepare_export sums the rows once, and section writers read its
 * persons, counts and totals.
 */
#include "interchange/records.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "domain/tax_year.h"

namespace kx {

using namespace kx::literals;

namespace {

// ---- Reading a Value as another type --------------------------------------------------

Decimal number_of(const Value* v) {
  if (v == nullptr) return Decimal();
  // Numbers are returned as they are. A text is parsed, and unparsable text reads as zero, as do
  // dates, logicals and a missing value.
  if (v->type() == Type::N) return v->number();
  if (v->is_text()) return Decimal::parse(v->text()).value_or(Decimal());
  return Decimal();
}

std::string text_of(const Value* v) {
  if (v == nullptr) return {};
  if (v->is_text()) return v->text();
  // A number read as text is its to_string form.
  if (v->type() == Type::N) return v->number().to_string();
  return {};
}

Date date_of(const Value* v) {
  // Only a value of date type gives a date; anything else is the empty Date.
  if (v == nullptr || v->type() != Type::D) return Date();
  return v->date();
}

bool logical_of(const Value* v) { return v != nullptr && v->type() == Type::L && v->logical(); }

// Like tax_constant in the sections, but the error names `of`, the variable the constant serves.
Decimal constant(std::string_view name, std::string_view of) {
  for (const auto& [n, value] : tax_year().constants)
    if (n == name) return value;
  throw std::logic_error(std::string(of) + ": no constant " + std::string(name));
}

// Goes through to_int64 and then narrows to int.
int int_of(const Decimal& d) { return static_cast<int>(d.to_int64()); }
// The stored text is trimmed first, so "S " still matches "S".
bool is(const NamedValues& v, std::string_view name, std::string_view want) { return trim(v.text(name)) == want; }

// "A+B-12": named values and numbers added and subtracted.
Decimal sum_of(std::string_view source, const NamedValues& v) {
  Decimal total;
  bool minus = false;
  std::size_t i = 0;
  // Terms lie between operators, and the operator before a term sets its sign. Tracing "A+B-12": A
  // is added, '+' adds B, '-' subtracts 12, then npos ends the loop.
  while (i <= source.size()) {
    const std::size_t next = source.find_first_of("+-", i);
    const std::string_view term = source.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
    // An empty term throws. This covers a leading '-', two operators in a row, or a trailing
    // operator, which leaves i at the end of the source.
    if (term.empty()) throw std::logic_error("malformed source: " + std::string(source));
    Decimal value;
    // A term starting with a digit must parse as a whole number literal, or the source is
    // malformed; any other term is a name.
    if (term.front() >= '0' && term.front() <= '9') {
      const auto parsed = Decimal::parse(term);
      if (!parsed) throw std::logic_error("malformed number in source: " + std::string(source));
      value = *parsed;
    } else {
      // A missing name reads as zero.
      value = v.number(term);
    }
    total = minus ? total - value : total + value;
    if (next == std::string_view::npos) break;
    minus = source[next] == '-';
    i = next + 1;
  }
  return total;
}

}  // namespace

// ---- Named values -------------------------------------------------------------------------

Fields::Fields(std::initializer_list<std::pair<std::string_view, Value>> values) {
  // A name given twice keeps its later value.
  for (const auto& [name, value] : values) set(name, value);
}

Fields& Fields::set(std::string_view name, Value value) {
  // std::less<> lets the map be searched with a string_view without building a std::string.
  auto it = values_.find(name);
  if (it == values_.end())
    values_.emplace(std::string(name), std::move(value));
  else
    it->second = std::move(value);
  return *this;
}

bool Fields::has(std::string_view name) const { return values_.find(name) != values_.end(); }

const Value* Fields::find(std::string_view name) const {
  const auto it = values_.find(name);
  // The pointer stays valid only while this Fields is not changed.
  return it == values_.end() ? nullptr : &it->second;
}

Decimal Fields::number(std::string_view name) const { return number_of(find(name)); }
std::string Fields::text(std::string_view name) const { return text_of(find(name)); }
Date Fields::date(std::string_view name) const { return date_of(find(name)); }
bool Fields::logical(std::string_view name) const { return logical_of(find(name)); }

const Value* VarsValues::find(std::string_view name) const {
  // Lists and missing names both give nullptr, so both read as zero, empty or false.
  if (!vars_.has(name) || vars_.is_list(name)) return nullptr;
  return &vars_.get(name);
}
Decimal VarsValues::number(std::string_view name) const { return number_of(find(name)); }
std::string VarsValues::text(std::string_view name) const { return text_of(find(name)); }
Date VarsValues::date(std::string_view name) const { return date_of(find(name)); }
bool VarsValues::logical(std::string_view name) const { return logical_of(find(name)); }

Decimal LayeredValues::number(std::string_view name) const {
  // Presence, not value, decides which layer answers: a front value of zero still hides the back's
  // value.
  return front_.has(name) ? front_.number(name) : back_.number(name);
}
std::string LayeredValues::text(std::string_view name) const {
  return front_.has(name) ? front_.text(name) : back_.text(name);
}
Date LayeredValues::date(std::string_view name) const {
  return front_.has(name) ? front_.date(name) : back_.date(name);
}
bool LayeredValues::logical(std::string_view name) const {
  return front_.has(name) ? front_.logical(name) : back_.logical(name);
}

// ---- Sources ----------------------------------------------------------------------------------

std::string formed(const NamedValues& v, Form form, std::string_view source) {
  // The checks run in this order: a "=" literal, a "NAME=WANT?yes:no" choice, a sum for number
  // forms, a date, and otherwise a text with an optional ":length".
  if (source.empty()) throw std::logic_error("an attribute without a source needs a given value");
  if (source.front() == '=') return std::string(source.substr(1));
  // The choice comes before any form. With "RETIFICA=S?1:0", the result is "1" when RETIFICA trims
  // to "S", else "0". Either choice may be empty.
  if (const auto q = source.find('?'); q != std::string_view::npos) {
    const std::string_view condition = source.substr(0, q), choices = source.substr(q + 1);
    const auto eq = condition.find('='), colon = choices.find(':');
    if (eq == std::string_view::npos || colon == std::string_view::npos)
      throw std::logic_error("malformed source: " + std::string(source));
    const bool yes = is(v, condition.substr(0, eq), condition.substr(eq + 1));
    return std::string(yes ? choices.substr(0, colon) : choices.substr(colon + 1));
  }
  // Number forms take the whole source as a sum_of expression.
  if (is_number_form(form)) return format_number(form, sum_of(source, v));
  switch (form) {
    case Form::Date: return form_date(v.date(source), true);
    case Form::DateUntrimmed: return form_date(v.date(source), false);
    // A stamp must come through Given; reading it from a source is a program error.
    case Form::Stamp: throw std::logic_error("a stamp is given, not read: " + std::string(source));
    default: break;
  }
  std::string_view name = source;
  int length = -1;
  // "NAME:N" keeps the first N characters through left. Anything but digits after the colon
  // throws.
  if (const auto colon = source.find(':'); colon != std::string_view::npos) {
    name = source.substr(0, colon);
    length = 0;
    for (const char c : source.substr(colon + 1)) {
      if (c < '0' || c > '9') throw std::logic_error("malformed source: " + std::string(source));
      length = length * 10 + (c - '0');
    }
  }
  std::string text = v.text(name);
  if (length >= 0) text = left(text, length);
  return format_text(form, text);
}

std::string attr_value(const AttrDecl& a, const NamedValues& values) {
  // This check comes first, so an attribute without a source fails here, before formed is reached.
  if (a.source.empty()) throw std::logic_error("attribute " + std::string(a.name) + " needs a given value");
  return formed(values, a.form, a.source);
}

std::vector<std::string> attr_values(const ElementDecl& e, const NamedValues& values, const Given& given) {
  std::vector<std::string> out;
  out.reserve(e.attrs.size());
  // Counts the Given entries that matched an attribute. A misspelled name, or a name given twice
  // (only the first is used), leaves the count short of given.size() and throws.
  std::size_t used = 0;
  for (const AttrDecl& a : e.attrs) {
    const auto it = std::find_if(given.begin(), given.end(), [&](const auto& g) { return g.first == a.name; });
    if (it != given.end()) {
      out.push_back(it->second);
      ++used;
    } else {
      out.push_back(attr_value(a, values));
    }
  }
  if (used != given.size())
    throw std::logic_error("element " + std::string(e.name) + ": a given value names no attribute");
  return out;
}

void write_element(XmlWriter& w, const ElementDecl& e, const NamedValues& values, Close close, const Given& given,
                   TagText tag) {
  // Every text is computed before start, so a thrown error leaves the writer untouched.
  const std::vector<std::string> texts = attr_values(e, values, given);
  w.start(e, texts, close, tag);
}

// ---- Identification ----------------------------------------------------------------------------

namespace {
// The written order of the identification. The four entries without a source must come from
// identification_given.
constexpr AttrDecl kIdentificationAttrs[] = {
    {"cpf", Form::Cpf, "CPF"},
    {"dataUltimoAcesso", Form::Stamp},
    {"declaracaoRetificadora", Form::Literal, "RETIFICA=S?1:0"},
    {"enderecoDiferente", Form::Literal, "NOVOEND=S?1:0"},
    {"exercicio", Form::Literal},
    {"nome", Form::Text, "NOMECONTR"},
    {"numReciboDecRetif", Form::Raw, "NRORECIBO"},
    {"numeroReciboDecAnterior", Form::Raw, "RECIBOANT"},
    {"resultadoDeclaracao", Form::Literal},
    {"tipoDeclaracao", Form::Literal, "USAPADRAO=S?1:0"},
    {"tipoDeclaracaoAES", Form::Literal},
    {"transmitida", Form::Literal, "=0"},
    {"versaoBeta", Form::Literal, "=N"},
};
}  // namespace

std::span<const AttrDecl> identification_attrs() { return kIdentificationAttrs; }

Given identification_given(const NamedValues& v, std::string_view stamp) {
  // Neither line non-zero gives "SSI". Only I13_36 non-zero gives "IAP". A non-zero I13_38 gives
  // "IAR", even when I13_36 is also non-zero.
  const bool refund = !v.number("I13_38").is_zero(), to_pay = !v.number("I13_36").is_zero();
  const char* result = !refund && !to_pay ? "SSI" : !refund ? "IAP" : "IAR";
  // DECFINAL "S" wins over DECSAIDA "S"; with neither, the kind is "A".
  const char* kind = is(v, "DECFINAL", "S") ? "E" : is(v, "DECSAIDA", "S") ? "S" : "A";
  return {{"dataUltimoAcesso", std::string(stamp)},
          {"exercicio", std::to_string(declaration_year())},
          {"resultadoDeclaracao", result},
          {"tipoDeclaracaoAES", kind}};
}

// Writes into a memory sink and returns what was written, as a self-closed "item".
std::string index_item(const NamedValues& values, std::string_view stamp) {
  MemorySink sink;
  XmlWriter w(sink);
  write_element(w, ElementDecl{"item", kIdentificationAttrs}, values, Close::Empty,
                identification_given(values, stamp));
  return sink.take();
}

// ---- Preparing an export ---------------------------------------------------------------------

Export prepare_export(const NamedValues& session, const ExportRows& rows, Instant at) {
  Export ex;
  // Only pointers are kept, so the Export is valid only while `session` and `rows` live.
  ex.session = &session;
  ex.rows = &rows;
  ex.at = at;
  ex.stamp = form_stamp(at.today, at.now);
  ex.abroad = is(session, "UF", "EX");

  for (const Fields& p : rows.persons) {
    const int code = int_of(p.number("CODIDEPEN"));
    // Only codes below 97 count toward the deduction. Only code 100 is left out of persons; other
    // codes of 100 and above are kept.
    if (code < 97) ++ex.dependents;
    if (code != 100)
      ex.persons.push_back({int_of(p.number("NRODEPEN")), p.text("NOMEDEPEN"), code, p.text("CPFDEPEN")});
  }

  for (const Fields& r : rows.incomes) {
    const std::string kind = trim(r.text("I1_1"));
    // The kind is trimmed; "J" rows sum into the holder, "D" rows into the dependents, and any
    // other kind is skipped.
    CompanyIncome* side = kind == "J" ? &ex.holder : kind == "D" ? &ex.dependent : nullptr;
    if (side == nullptr) continue;
    const Decimal income = r.number("I1_4");
    side->income += income;
    side->withheld += r.number("I1_5");
    side->social_security += r.number("I1_6");
    side->thirteenth += r.number("I1_7");
    side->suspended += r.number("I1_19");
    side->deposits += r.number("I1_20");
    if (income > side->largest) {  // strictly larger: the first of equal sources stays
      side->largest = income;
      side->largest_source = r.text("I1_3");
    }
  }

  PaymentTotals& t = ex.payments;
  for (const Fields& p : rows.payments) {
    if (is_blank(p.text("I6_1"))) continue;
    const int code = int_of(p.number("I6_3"));
    const Decimal paid = p.number("I6_4"), part = p.number("I6_5");
    // Code 98 adds to the electoral total before both 90 and 98 are left out of the count and the
    // other totals.
    if (code == 98) t.electoral += paid;
    if (code == 90 || code == 98) continue;
    ++t.counted;
    // Medical payments count net of their non-deductible part. Code 39 keeps both its gross and
    // its net.
    if (code == 1 || code == 2) t.education += paid;
    else if (code >= 8 && code <= 26) t.medical += paid - part;
    else if (code == 30 || code == 31) t.alimony += paid;
    else if (code == 33 || code == 34) t.deed_alimony += paid;
    else if (code == 36 || code == 38) t.pension_plan += paid;
    else if (code == 39) {
      t.eca_gross += paid;
      t.eca_net += paid - part;
      ++t.eca_count;
    } else if (code >= 40 && code <= 48) {
      t.incentive += paid;
      ++t.incentive_count;
    } else if (code == 50) {
      t.domestic += paid;
    }
    // Code 0 is still counted, and each such row adds its own notice.
    if (code == 0) ex.notices.emplace_back("ATENÇÃO! Código em branco (0) nos Pagamentos Efetuados!"_cp);
  }

  // The simplified discount: 20 % of the taxable income, at most the year's limit.
  const Decimal simplified =
      std::min(session.number("I13_08") * Decimal::of(20, 2), constant("NDESCPRAD", "DESPADRAO"));
  // Stored under the session's names, so the LayeredValues from values() hides the session's own
  // values.
  ex.totals.set("I4_01", ex.holder.thirteenth)
      .set("I4_07", ex.dependent.thirteenth)
      .set("I1_19", ex.dependent.suspended)
      .set("I1_20", ex.dependent.deposits)
      .set("I13_11T", t.pension_plan)
      .set("I13_13T", t.education)
      .set("I13_14", t.medical)
      .set("I13_15", t.alimony)
      .set("I13_22T", t.incentive)
      .set("I13_24T", t.domestic)
      .set("DESPADRAO", simplified.round(2));
  return ex;
}

// ---- Assets and debts: the code walk ------------------------------------------------------

std::vector<int> group_codes(std::span<const GroupLine> lines, int default_code) {
  std::vector<int> codes(lines.size(), 0);
  auto or_default = [&](int code) { return code == 0 ? default_code : code; };
  std::size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].valued) {
      codes[i] = or_default(lines[i].code);
      ++i;
      continue;
    }
    std::size_t end = i + 1;  // one past the group's last line
    bool ended_on_value = false;
    // The loop takes unnumbered lines and stops after the first valued one. A numbered line, or
    // the end of the lines, stops it before that line.
    while (end < lines.size() && lines[end].item == 0) {
      ++end;
      if (lines[end - 1].valued) {
        ended_on_value = true;
        break;
      }
    }
    int code = lines[i].code;
    // The last line's code is used only when the first is zero and the group did not end on a
    // valued line.
    if (code == 0 && !ended_on_value) code = lines[end - 1].code;
    code = or_default(code);
    for (std::size_t k = i; k < end; ++k) codes[k] = code;
    i = end;
  }
  return codes;
}

}  // namespace kx
