// The decoder of the year file and the figures of the file built in.
#include "domain/tax_year.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

namespace kx {
namespace {

// The form a figure's text must take; value_of turns Year into int, Suffix into string, Number
// into Decimal and Day into Date.
enum class Kind { Year, Suffix, Number, Day };

struct Figure {
  std::string name;
  Kind kind;
};

// The constants in the order parse_tax_year pushes them into TaxYear::constants; each must appear
// in the file as a Number.
constexpr std::string_view kConstantNames[] = {
    "NBASEAN1",   "NBASEAN2",  "NBASEAN3",  "NBASEAN4",  "NDEDUAN1",  "NDEDUAN2",  "NDEDUAN3",  "NDEDUAN4",
    "NBASEME1",   "NBASEME2",  "NBASEME3",  "NBASEME4",  "NDEDUME1",  "NDEDUME2",  "NDEDUME3",  "NDEDUME4",
    "NVALDEPANO", "NVALDEPEN", "NVALESCOL", "NVALAPOSE", "NVALAPOSA", "NDESCPRAD", "NMAXINSS"};

std::string numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// Every figure a year file holds, with the form of its value.
const std::vector<Figure>& figures() {
  // Built once on first call. A file lacking several figures is reported for the first missing one
  // in this order.
  static const std::vector<Figure> all = [] {
    std::vector<Figure> v = {
        {"CALENDAR_YEAR", Kind::Year}, {"DECLARATION_YEAR", Kind::Year}, {"TABLE_SUFFIX", Kind::Suffix}};
    for (std::string_view n : kConstantNames) v.push_back({std::string(n), Kind::Number});
    for (int i = 1; i <= 8; ++i) v.push_back({numbered("VCTO", i), Kind::Day});
    v.push_back({"DEBIT_DEADLINE", Kind::Day});
    for (int i = 1; i <= 12; ++i) v.push_back({numbered("TAB_DOLAR", i), Kind::Number});
    v.push_back({"LATE_FINE_MINIMUM", Kind::Number});
    v.push_back({"LATE_FINE_MAX_RATE", Kind::Number});
    return v;
  }();
  return all;
}

// A linear search; null for a name not listed, which read_lines refuses as unknown.
const Figure* figure_named(std::string_view name) {
  for (const Figure& f : figures())
    if (f.name == name) return &f;
  return nullptr;
}

Status invalid(const std::string& text) { return Status(StatusCode::Invalid, "", "", 0, text); }
Status bad_line(int line, const std::string& what) { return invalid("line " + std::to_string(line) + ": " + what); }

// False on an empty text, so number_of refuses "", "5." and ".5".
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits with at most one point between digits ("1637.11", "20").
std::optional<Decimal> number_of(std::string_view s) {
  // Only one point passes: with a second one, the part after the first point contains a '.', which
  // all_digits refuses (e.g. "1.2.3").
  const auto point = s.find('.');
  if (point == std::string_view::npos ? !all_digits(s)
                                      : !all_digits(s.substr(0, point)) || !all_digits(s.substr(point + 1)))
    return std::nullopt;
  return Decimal::parse(s);
}

// "yyyy-mm-dd", a real day.
std::optional<Date> date_of(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const std::string_view y = s.substr(0, 4), m = s.substr(5, 2), d = s.substr(8, 2);
  if (!all_digits(y) || !all_digits(m) || !all_digits(d)) return std::nullopt;
  return Date::from_ymd(std::stoi(std::string(y)), std::stoi(std::string(m)), std::stoi(std::string(d)));
}

using FigureValue = std::variant<int, std::string, Decimal, Date>;

// The value of a figure of kind `kind`, or the reason there is none.
std::variant<FigureValue, std::string> value_of(Kind kind, std::string_view text) {
  // Each case returns either the decoded value or a reason, which read_lines prefixes with the
  // figure's name and line.
  switch (kind) {
    case Kind::Year:
      if (text.size() == 4 && all_digits(text)) return FigureValue(std::stoi(std::string(text)));
      return std::string("a year must be four digits");
    case Kind::Suffix:
      if (text.size() == 2 && all_digits(text)) return FigureValue(std::string(text));
      return std::string("a table suffix must be two digits");
    case Kind::Number:
      if (auto n = number_of(text)) return FigureValue(*n);
      return std::string("not a number");
    case Kind::Day:
      if (auto d = date_of(text)) return FigureValue(*d);
      return std::string("not a date yyyy-mm-dd");
  }
  return std::string("unknown kind");
}

// A decoded figure with the line it came from, so the cross-figure checks in parse_tax_year can
// name that line.
struct Read {
  int line;
  FigureValue value;
};

// The figures read from the file's lines, each with its line.
Result<std::map<std::string, Read, std::less<>>> read_lines(std::string_view csv) {
  std::map<std::string, Read, std::less<>> read;
  // `number` counts every line, blank and comment lines included, so messages name the file's real
  // line.
  int number = 0;
  bool header = false;
  while (!csv.empty()) {
    const auto end = csv.find('\n');
    std::string_view line = csv.substr(0, end);
    // A last line with no newline is still read; a trailing newline ends the loop without
    // producing an extra empty line.
    csv = end == std::string_view::npos ? std::string_view{} : csv.substr(end + 1);
    ++number;
    // CRLF line ends are accepted by dropping the carriage return before any comparison.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The very first line, even a blank one, must be the header; only later lines may be blank or
    // comments.
    if (!header) {
      if (line != "name,value") return bad_line(number, "the header must be \"name,value\"");
      header = true;
      continue;
    }
    if (line.empty() || line.starts_with('#')) continue;
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return bad_line(number, "not \"name,value\"");
    // Only the first comma splits, so a value holding a further comma fails its form's check.
    const std::string_view name = line.substr(0, comma), text = line.substr(comma + 1);
    if (name.empty()) return bad_line(number, "the name is missing");
    const Figure* f = figure_named(name);
    if (f == nullptr) return bad_line(number, "unknown name " + std::string(name));
    // Checked before decoding, so a repeated name is refused even when its value would also be
    // invalid.
    if (read.contains(name)) return bad_line(number, std::string(name) + " given again");
    auto v = value_of(f->kind, text);
    if (auto* why = std::get_if<std::string>(&v)) return bad_line(number, std::string(name) + ": " + *why);
    read.emplace(std::string(name), Read{number, std::get<FigureValue>(std::move(v))});
  }
  if (!header) return bad_line(1, "the header must be \"name,value\"");
  // Every figure's presence is proven here, which lets parse_tax_year dereference find() without a
  // test.
  for (const Figure& f : figures())
    if (!read.contains(f.name)) return invalid(f.name + " is missing");
  return read;
}

}  // namespace

Result<TaxYear> parse_tax_year(std::string_view csv) {
  auto read = read_lines(csv);
  if (!read.ok()) return read.status();
  const auto& r = *read;
  // The second argument only selects T: get("CALENDAR_YEAR", 0) reads the int and get(name,
  // Decimal()) the Decimal. read_lines has already stored each name with its kind's alternative.
  const auto get = [&]<class T>(const std::string& name, T) { return std::get<T>(r.find(name)->second.value); };
  TaxYear y;
  y.calendar_year = get("CALENDAR_YEAR", 0);
  y.declaration_year = get("DECLARATION_YEAR", 0);
  y.table_suffix = get("TABLE_SUFFIX", std::string());
  if (y.declaration_year != y.calendar_year + 1)
    return bad_line(r.find("DECLARATION_YEAR")->second.line, "the declaration year must follow the calendar year");
  // Example: a declaration year of 2025 requires the suffix "25".
  if (y.table_suffix != std::to_string(y.declaration_year).substr(2))
    return bad_line(r.find("TABLE_SUFFIX")->second.line, "the table suffix must end the declaration year");
  for (std::string_view n : kConstantNames) y.constants.push_back({std::string(n), get(std::string(n), Decimal())});
  for (int i = 1; i <= 8; ++i) y.quota_due[static_cast<std::size_t>(i - 1)] = get(numbered("VCTO", i), Date());
  for (int i = 1; i <= 12; ++i) y.dollar[static_cast<std::size_t>(i - 1)] = get(numbered("TAB_DOLAR", i), Decimal());
  y.debit_deadline = get("DEBIT_DEADLINE", Date());
  y.late_fine_minimum = get("LATE_FINE_MINIMUM", Decimal());
  y.late_fine_max_rate = get("LATE_FINE_MAX_RATE", Decimal());
  return y;
}

const TaxYear& tax_year() {
  // Decoded on first use. A malformed built-in file throws logic_error carrying the decoder's
  // message, and because the initialisation did not complete, the next call tries again.
  static const TaxYear year = [] {
    auto y = parse_tax_year(embedded_year_file());
    if (!y.ok()) throw std::logic_error("the built-in year file: " + y.status().message());
    return std::move(y).value();
  }();
  return year;
}

}  // namespace kx
