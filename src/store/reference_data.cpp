/*
 * Turns the UTF-8 sources of reference data into checked rows, turns rows back into that CSV
 * layout, and decodes the delivered sources once per run. decode_reference_csv splits the text
 * with lines_of, reads an optional title line and a header that maps each column to a field, then
 * runs every data line through split_csv, field_value, check_row (with the table's Rules from
 * rules_of) and a duplicate test on row_key. encode_reference_csv writes the layout the decoder
 * reads back. shipped_rows fills a static cache from decode_shipped on its first call, and a
 * delivered source that fails to decode stops the program.
 */
#include "store/reference_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "domain/tax_year.h"
#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "store/catalog_fields.h"
#include "store/embedded_data.h"
#include "store/tables.h"

namespace kx {
namespace {

// ---- Rules per table ------------------------------------------------------------

struct Digits {
  // Field name as declared in the table structure; check_row looks it up with decl.find and
  // indexes the row with the result, so it must exist.
  std::string_view field;
  std::size_t count;
};

// The checks one table gets beyond field types; rules_of builds it, and any table without a case
// gets all four members empty.
struct Rules {
  std::vector<std::string_view> key;       // unique together; never blank
  std::vector<Digits> digits;              // exactly that many digits when not blank
  std::vector<std::string_view> states;    // one of the 27 states
  std::string_view computed;               // filled by the program, not in the source
};

Rules rules_of(int table) {
  using namespace kx::table;
  switch (table) {
    case HelpTexts: return {{"NOME"}, {}, {}, {}};
    case AssetCodes: case OtherAssetCodes: return {{"CODBEM"}, {}, {}, {}};
    case DependentCodes: return {{"CODDEP"}, {}, {}, {}};
    case DebtCodes: return {{"CODDIV"}, {}, {}, {}};
    case PaymentCodes: return {{"CODDES"}, {}, {}, {}};
    case Selic: return {{"ANOMES"}, {{"ANOMES", 6}}, {}, {}};
    case CheckMessages: return {{"CODERR"}, {}, {}, {}};
    case Banks: return {{"NUMBAN"}, {{"NUMBAN", 3}}, {}, {}};
    case Occupations: return {{"CDPRO"}, {{"CDPRO", 3}}, {}, {}};
    case OccupationNatures: return {{"CODAT"}, {{"CODAT", 2}}, {}, {}};
    case Countries: return {{"CODPAIS"}, {{"CODPAIS", 3}}, {}, {}};
    case Embassies: return {{"CD_EX"}, {{"CD_EX", 3}}, {}, {}};
    case Accounts: return {{"CDCONTA"}, {{"CDCONTA", 4}}, {}, {}};
    case Municipalities: return {{"NROMUNI"}, {{"NROMUNI", 4}}, {"UNIFED"}, {}};
    case StreetNames: return {{"NOMELOGRA"}, {}, {}, {}};
    case Statuses: return {{"COD"}, {}, {}, {}};
    case PrinterModels: return {{"NOMEIMP"}, {}, {}, {}};
    // Here the key checked for blanks is UF, but row_key and the header both use the computed
    // NOME, so uniqueness is by state plus city.
    case ServiceCities: return {{"UF"}, {}, {"UF"}, "NOME"};
    default: return {};
  }
}

// An empty string is not all digits, so a blank value never passes through here by accident.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The message comes out as "line N: what"; N is 1-based, counting the title and header lines.
Status bad_line(int line, const std::string& what) {
  return Status(StatusCode::Invalid, "", "", 0, "line " + std::to_string(line) + ": " + what);
}

// Splits one CSV line into fields (RFC 4180 quotes); nothing, with the
// reason in `why`, when a quote is left open or text follows a closing one.
std::optional<std::vector<std::string>> split_csv(std::string_view line, std::string& why) {
  // Starting with one empty field makes an empty line one empty cell and "a,,b" three cells. A
  // quote opens quoting only at the very start of a field, so ab"c keeps its quote as text and a
  // space before the quote does too. Example: "a""b",c gives the cells a"b and c, while "a"x fails
  // with text after a closing quote.
  std::vector<std::string> out(1);
  bool quoted = false, closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          out.back() += '"';
          ++i;
        } else {
          quoted = false;
          closed = true;
        }
      } else {
        out.back() += c;
      }
    } else if (c == ',') {
      out.emplace_back();
      closed = false;
    } else if (closed) {
      why = "text after a closing quote";
      return std::nullopt;
    } else if (c == '"' && out.back().empty()) {
      quoted = true;
    } else {
      out.back() += c;
    }
  }
  if (quoted) {
    why = "unclosed quotes";
    return std::nullopt;
  }
  return out;
}

// Whether `text` is well-formed UTF-8.
bool valid_utf8(std::string_view text) {
  // The loop has no step of its own: decode_utf8 has to move i past each character it reads.
  for (std::size_t i = 0; i < text.size();)
    if (!cp850::decode_utf8(text, i)) return false;
  return true;
}

// Quotes a cell holding a comma or a quote, or one starting or ending with a space, doubling inner
// quotes. Example: say "hi" becomes "say ""hi""".
std::string csv_quote(const std::string& s) {
  if (s.find_first_of(",\"") == std::string::npos && (s.empty() || (s.front() != ' ' && s.back() != ' ')))
    return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  // Drops a leading UTF-8 byte order mark so that it does not become part of the first field name
  // or title.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Example: "a\nb\n" gives two lines, because the loop stops once the text is used up, while
  // "a\n\n" gives "a" and one empty line. The decoder accepts that empty line only when it is the
  // last one.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// The value of field `f` from the source text `raw` (UTF-8), or why not.
Result<Value> field_value(const dbf::FieldDef& f, const std::string& raw) {
  switch (f.type) {
    // Blank means blank; an exponent is refused even where Decimal::parse takes it. Extra decimals
    // pass only when they are zeros: in a field with 1 decimal, 1.50 is read as 1.5 and 1.55 is
    // refused. Width is tested with the field's own text form, and the value is stored at the
    // field's scale.
    case 'N': {
      const std::string t = trim(raw);
      if (t.empty()) return Value::blank(Type::N);
      auto d = Decimal::parse(t);
      if (!d || t.find_first_of("eE") != std::string::npos)
        return Status(StatusCode::Invalid, "", "", 0, f.name + " is not a number: \"" + cp850::from_utf8(raw) + "\"");
      if (d->scale() > f.decimals && d->with_scale(f.decimals) != *d)
        return Status(StatusCode::Invalid, "", "", 0,
                      f.name + " has more than " + std::to_string(f.decimals) + " decimals: " + t);
      if (!to_field_text(*d, f.width, f.decimals))
        return Status(StatusCode::Invalid, "", "", 0,
                      f.name + " does not fit in " + std::to_string(f.width) + " characters: " + t);
      return Value(d->with_scale(f.decimals));
    }
    case 'C':
    case 'M': {
      std::size_t replaced = 0;
      // Any character with no code page 850 form becomes '?' and is counted, and a count above
      // zero refuses the cell. Bytes below 0x20 and 0x7F are refused too, so CSV cells cannot
      // carry line breaks into memo fields. Trailing spaces are cut before the width test, and
      // memo fields have no width limit.
      std::string text = cp850::from_utf8(raw, '?', &replaced);
      if (replaced > 0)
        return Status(StatusCode::Invalid, "", "", 0,
                      f.name + " has a character outside code page 850: \"" + cp850::from_utf8(raw) + "\"");
      for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return Status(StatusCode::Invalid, "", "", 0, f.name + " has a control character");
      text = rtrim(text);
      if (f.type == 'C' && text.size() > static_cast<std::size_t>(f.width))
        return Status(StatusCode::Invalid, "", "", 0,
                      f.name + " is longer than " + std::to_string(f.width) + " characters: \"" + cp850::from_utf8(raw) + "\"");
      return Value(text, f.type == 'M' ? Type::M : Type::C);
    }
    default:
      return Status(StatusCode::Invalid, "", "", 0, f.name + ": field type not readable");
  }
}

bool is_state(std::string_view code) {
  for (const State& s : brazilian_states())
    if (s.code == code) return true;
  return false;
}

// The checks of one decoded row that need more than its field's type.
Status check_row(int table, const TableDecl& decl, const Rules& rules, RefRow& row) {
  auto text_at = [&](std::string_view field) -> std::string {
    const int i = decl.find(field);
    const Value& v = row[static_cast<std::size_t>(i)];
    return v.is_text() ? trim(v.text()) : (v.is_empty() ? std::string() : v.number().to_string());
  };
  // Digit counts apply only to values that are not blank; whether the field may be blank is up to
  // the key rule.
  for (const Digits& d : rules.digits) {
    const std::string t = text_at(d.field);
    if (!t.empty() && (t.size() != d.count || !all_digits(t)))
      return Status(StatusCode::Invalid, "", "", 0,
                    std::string(d.field) + " must have " + std::to_string(d.count) + " digits: \"" + t + "\"");
  }
  // A blank state fails as well, since is_state("") finds no match, so a state field is in effect
  // required.
  for (std::string_view f : rules.states) {
    const std::string t = text_at(f);
    if (!is_state(t)) return Status(StatusCode::Invalid, "", "", 0, std::string(f) + " is not a state: \"" + t + "\"");
  }
  // A key can't be blank or a number at or below zero. A numeric key must also be whole: 12.0
  // passes and 12.5 fails.
  for (std::string_view f : rules.key) {
    const int i = decl.find(f);
    const Value& v = row[static_cast<std::size_t>(i)];
    if (v.is_empty() || (v.type() == Type::N && v.number().sign() <= 0))
      return Status(StatusCode::Invalid, "", "", 0, std::string(f) + " is blank or zero");
    if (v.type() == Type::N && v.number().scale() > 0 && v.number() != v.number().int_part())
      return Status(StatusCode::Invalid, "", "", 0, std::string(f) + " must be a whole number");
  }
  switch (table) {
    case table::Selic: {
      const std::string t = text_at("ANOMES");
      // ANOMES is a key field with the 6-digit rule, so t holds six digits by now. The month is
      // characters 5 and 6: a month part of 13 is refused.
      const int month = std::atoi(t.substr(4).c_str());
      if (month < 1 || month > 12) return Status(StatusCode::Invalid, "", "", 0, "ANOMES has no valid month: " + t);
      if (text_at("SIMB_MOED").empty()) row[static_cast<std::size_t>(decl.find("SIMB_MOED"))] = Value("R$");
      break;
    }
    case table::DependentCodes:
      // Reads field 0 as CODDEP, so this check depends on CODDEP being the first declared field.
      if (row[0].number() >= Decimal(98))
        return Status(StatusCode::Invalid, "", "", 0, "CODDEP 98 and above are the program's own");
      break;
    case table::ServiceCities: {
      // Pads or cuts UF to two characters, then joins and capitalises: UF "SP" and CIDADE
      // "Campinas" give NOME "SPCAMPINAS". The source never gives NOME itself.
      std::string uf = text_at("UF"), city = text_at("CIDADE");
      uf.resize(2, ' ');
      row[static_cast<std::size_t>(decl.find("NOME"))] = Value(rtrim(cp850::upper(uf + city)));
      break;
    }
    default:
      break;
  }
  return Status();
}

}  // namespace

// Keeps the declared field order; a table with no structure gives an empty list, and then every
// header name is refused.
std::vector<std::string> source_fields(int table) {
  std::vector<std::string> out;
  const TableDecl* decl = table_decl(table);
  if (!decl) return out;
  const Rules rules = rules_of(table);
  for (const auto& f : decl->fields)
    if (f.name != rules.computed) out.push_back(f.name);
  return out;
}

// Joins the key fields with '|', using the computed field alone when the table has one. Text is
// trimmed and capitalised and numbers keep only the whole part, so " abc" and "ABC" clash, as do 7
// and 7.00. Fields missing from the row are skipped.
std::string row_key(int table, const RefRow& row) {
  const TableDecl* decl = table_decl(table);
  if (!decl) return {};
  std::string key;
  const Rules rules = rules_of(table);
  std::vector<std::string_view> fields = rules.key;
  if (!rules.computed.empty()) fields = {rules.computed};
  for (std::string_view f : fields) {
    const int i = decl->find(f);
    if (i < 0 || static_cast<std::size_t>(i) >= row.size()) continue;
    const Value& v = row[static_cast<std::size_t>(i)];
    if (!key.empty()) key += '|';
    key += v.is_text() ? cp850::upper(trim(v.text())) : v.number().int_part().to_string();
  }
  return key;
}

Result<RefRows> decode_reference_csv(int table, std::string_view utf8, TitleLine title) {
  const TableDecl* decl = table_decl(table);
  // Help texts have their own decoder, and tables the program fills have no source.
  if (!decl || decl->supply == Supply::Program || table == table::HelpTexts)
    return Status(StatusCode::Invalid, "", "", 0, "table " + std::to_string(table) + " is not a reference table");
  const Rules rules = rules_of(table);
  if (!valid_utf8(utf8))
    return Status(StatusCode::Invalid, "", "", 0, "the file is not UTF-8 text (save it as UTF-8 and try again)");
  const std::vector<std::string_view> lines = lines_of(utf8);
  RefRows out;
  out.table = table;
  std::size_t at = 0;
  // When a title ends in four digits, those digits become the year, one comma before them is
  // dropped and the rest is the title. Without a title line, title and year stay empty.
  if (at < lines.size() && lines[at].starts_with('#')) {
    std::string t = trim(lines[at].substr(1));
    if (t.size() >= 4 && all_digits(t.substr(t.size() - 4))) {
      out.year = std::atoi(t.substr(t.size() - 4).c_str());
      t = rtrim(t.substr(0, t.size() - 4));
      if (t.ends_with(',')) t.pop_back();
    }
    out.title = trim(t);
    // Delivered sources must name their year; files given to `ref import` may leave out the title
    // line, or the year in it.
    if (title == TitleLine::Required && out.year == 0)
      return bad_line(1, "the first line must end with the reference year (\", " +
                            std::to_string(declaration_year()) + "\")");
    ++at;
  } else if (title == TitleLine::Required) {
    return bad_line(1, "the first line must be \"# \" + description + \", \" + year");
  }
  if (at >= lines.size()) return bad_line(static_cast<int>(at) + 1, "the header line is missing");
  // The header: names of the source fields, any order, each at most once.
  std::string why;
  auto header = split_csv(lines[at], why);
  if (!header) return bad_line(static_cast<int>(at) + 1, why);
  const std::vector<std::string> allowed = source_fields(table);
  std::vector<int> column_field;  // field index of each column
  std::set<std::string> seen;
  for (const std::string& cell : *header) {
    // Header names are trimmed and capitalised, so "nome " matches NOME; a field named twice is
    // refused.
    const std::string name = cp850::upper(trim(cp850::from_utf8(cell)));
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      return bad_line(static_cast<int>(at) + 1, "unknown field in the header: \"" + name + "\"");
    if (!seen.insert(name).second)
      return bad_line(static_cast<int>(at) + 1, "field repeated in the header: \"" + name + "\"");
    column_field.push_back(decl->find(name));
    out.columns.push_back(name);
  }
  // The computed field is listed as given so that later comparisons with a kept table take it into
  // account.
  if (!rules.computed.empty()) out.columns.emplace_back(rules.computed);
  // Every key field must have a column, or each row would fail the blank-key check.
  for (std::string_view k : rules.key)
    if (!seen.contains(std::string(k)))
      return bad_line(static_cast<int>(at) + 1, "the header must name the field " + std::string(k));
  ++at;
  // Keeps the first line of each key so that a repeat can name where it was first seen.
  std::map<std::string, int> keys;  // key -> line
  for (; at < lines.size(); ++at) {
    const int line = static_cast<int>(at) + 1;
    // A blank line is allowed only as the very last line, which is what a file ending in two line
    // breaks leaves.
    if (trim(lines[at]).empty()) {
      if (at + 1 == lines.size()) break;  // a last empty line
      return bad_line(line, "empty line");
    }
    auto cells = split_csv(lines[at], why);
    if (!cells) return bad_line(line, why);
    if (cells->size() != column_field.size())
      return bad_line(line, std::to_string(cells->size()) + " fields where the header has " +
                                std::to_string(column_field.size()));
    RefRow row;
    // Every field starts blank in declared order, so fields with no column stay blank and field
    // indexes match the structure.
    for (const auto& f : decl->fields) row.push_back(Value::blank(dbf::value_type(f)));
    for (std::size_t c = 0; c < cells->size(); ++c) {
      const auto& f = decl->fields[static_cast<std::size_t>(column_field[c])];
      auto v = field_value(f, (*cells)[c]);
      if (!v.ok()) return bad_line(line, v.status().message());
      row[static_cast<std::size_t>(column_field[c])] = std::move(v).value();
    }
    // Fields are checked before the key, because check_row can fill NOME, which is the
    // ServiceCities key.
    if (Status st = check_row(table, *decl, rules, row); !st.ok()) return bad_line(line, st.message());
    const std::string key = row_key(table, row);
    if (auto [it, fresh] = keys.emplace(key, line); !fresh)
      return bad_line(line, "repeated key (" + key + ", already on line " + std::to_string(it->second) +
                                ")");
    out.rows.push_back(std::move(row));
  }
  return out;
}

// Writes the layout decode_reference_csv reads back: the title "Tabela N" when none is given, the
// year only when above zero, the header from source_fields. Text is cut at the right and turned
// into UTF-8, numbers are written at the field's decimals, and any other value is an empty cell.
std::string encode_reference_csv(int table, const RefRows& rows) {
  const TableDecl* decl = table_decl(table);
  if (!decl) return {};
  std::string out = "# " + (rows.title.empty() ? std::string("Tabela ") + std::to_string(table) : rows.title);
  if (rows.year > 0) out += ", " + std::to_string(rows.year);
  out += '\n';
  const std::vector<std::string> fields = source_fields(table);
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
  out += '\n';
  for (const RefRow& row : rows.rows) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int k = decl->find(fields[i]);
      const Value& v = row[static_cast<std::size_t>(k)];
      const dbf::FieldDef& f = decl->fields[static_cast<std::size_t>(k)];
      std::string cell;
      if (v.is_text()) cell = cp850::to_utf8(rtrim(v.text()));
      else if (v.type() == Type::N) cell = v.number().with_scale(f.decimals).to_string();
      out += (i ? "," : "") + csv_quote(cell);
    }
    out += '\n';
  }
  return out;
}

// A header is "[NAME]" starting at the first column: capitals, no spaces, at most 10 characters,
// each used once. An indented bracket line is body text. Before the first header only blank lines
// may appear.
Result<std::vector<HelpEntry>> decode_help_source(std::string_view utf8, std::string_view file) {
  std::vector<HelpEntry> out;
  std::vector<std::string> body;
  auto where = [&](std::size_t line) {
    return (file.empty() ? std::string() : std::string(file) + ", ") + "line " + std::to_string(line);
  };
  // Closes the current entry: blank lines at either end are dropped, blank lines inside are kept,
  // and each line is cut at the right and joined with CR LF. It does nothing before the first
  // header exists.
  auto finish = [&] {
    if (out.empty()) return;
    while (!body.empty() && trim(body.back()).empty()) body.pop_back();
    std::size_t first = 0;
    while (first < body.size() && trim(body[first]).empty()) ++first;
    std::string text;
    for (std::size_t i = first; i < body.size(); ++i) text += (i > first ? "\r\n" : "") + rtrim(body[i]);
    out.back().text = text;
    body.clear();
  };
  std::set<std::string> names;
  const auto lines = lines_of(utf8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string t = trim(line);
    if (t.size() >= 3 && t.front() == '[' && t.back() == ']' && line.front() == '[') {
      finish();
      const std::string name = cp850::from_utf8(t.substr(1, t.size() - 2));
      if (name.empty() || name.size() > 10 || name != cp850::upper(name) || name.find(' ') != std::string::npos)
        return Status(StatusCode::Invalid, "", "", 0, where(i + 1) + ": invalid help name \"" + name + "\"");
      if (!names.insert(name).second)
        return Status(StatusCode::Invalid, "", "", 0, where(i + 1) + ": help repeated \"" + name + "\"");
      out.push_back({name, {}});
      continue;
    }
    if (out.empty()) {
      if (t.empty()) continue;
      return Status(StatusCode::Invalid, "", "", 0, where(i + 1) + ": text before the first [NAME]");
    }
    std::size_t replaced = 0;
    std::string text = cp850::from_utf8(line, '?', &replaced);
    if (replaced > 0)
      return Status(StatusCode::Invalid, "", "", 0, where(i + 1) + ": a character outside code page 850");
    body.push_back(std::move(text));
  }
  finish();
  return out;
}

// Built once on first use; is_state and the Municipalities import go through this list.
const std::vector<State>& brazilian_states() {
  static const std::vector<State> states = {
      {"AC", "Acre"},          {"AL", "Alagoas"},           {"AP", "Amapá"},
      {"AM", "Amazonas"},      {"BA", "Bahia"},             {"CE", "Ceará"},
      {"DF", "Distrito Federal"}, {"ES", "Espírito Santo"}, {"GO", "Goiás"},
      {"MA", "Maranhão"},      {"MT", "Mato Grosso"},       {"MS", "Mato Grosso do Sul"},
      {"MG", "Minas Gerais"},  {"PA", "Pará"},              {"PB", "Paraíba"},
      {"PR", "Paraná"},        {"PE", "Pernambuco"},        {"PI", "Piauí"},
      {"RN", "Rio Grande do Norte"}, {"RS", "Rio Grande do Sul"}, {"RJ", "Rio de Janeiro"},
      {"RO", "Rondônia"},      {"RR", "Roraima"},           {"SC", "Santa Catarina"},
      {"SP", "São Paulo"},     {"SE", "Sergipe"},           {"TO", "Tocantins"},
  };
  return states;
}

// Scans tables 41 to Last that have a structure and a catalogue entry and are not filled by the
// program. A table gets a source only when the embedded file "ref/" plus its capitalised base plus
// ".csv" exists, and the help texts are always listed.
std::vector<ShippedSource> shipped_sources() {
  std::vector<ShippedSource> out;
  for (int n = 41; n <= table::Last; ++n) {
    const TableDecl* decl = table_decl(n);
    const CatalogEntry* e = catalog_entry(n);
    if (!decl || !e || decl->supply == Supply::Program) continue;
    if (n == table::HelpTexts) {
      out.push_back({n, "help"});
      continue;
    }
    const std::string want = "ref/" + cp850::upper(e->base) + ".csv";
    for (const EmbeddedFile& f : embedded_files())
      if (f.name == want) out.push_back({n, f.name});
  }
  return out;
}

namespace {

// A failure prints the table and message to stderr and aborts.
RefRows decode_shipped(int table) {
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "korvex: reference data of table %d: %s\n", table, what.c_str());
    std::abort();
  };
  RefRows out;
  out.table = table;
  // Every embedded "help/" file is merged, sorted by name, and checked so that no name appears in
  // two files.
  if (table == table::HelpTexts) {
    for (const EmbeddedFile& f : embedded_files()) {
      if (!f.name.starts_with("help/")) continue;
      auto entries = decode_help_source(f.bytes, f.name);
      if (!entries.ok()) fail(entries.status().message());
      for (HelpEntry& h : *entries) out.rows.push_back({Value(h.name), Value(h.text, Type::M)});
    }
    std::sort(out.rows.begin(), out.rows.end(),
              [](const RefRow& a, const RefRow& b) { return a[0].text() < b[0].text(); });
    for (std::size_t i = 1; i < out.rows.size(); ++i)
      if (out.rows[i][0].text() == out.rows[i - 1][0].text()) fail("help repeated " + out.rows[i][0].text());
    out.title = "Textos de ajuda";
    out.year = declaration_year();
    return out;
  }
  for (const ShippedSource& s : shipped_sources()) {
    if (s.table != table) continue;
    for (const EmbeddedFile& f : embedded_files()) {
      if (f.name != s.file) continue;
      auto rows = decode_reference_csv(table, f.bytes, TitleLine::Required);
      if (!rows.ok()) fail(std::string(f.name) + ", " + rows.status().message());
      return std::move(rows).value();
    }
  }
  // Table 0 marks "nothing delivered", and shipped_rows leaves it out of the cache.
  out.table = 0;  // nothing delivered
  return out;
}

}  // namespace

const RefRows* shipped_rows(int table) {
  // Filled once, on the first call; C++ makes this static initialisation run once. Every delivered
  // source is decoded at that point, so a bad one stops the program whichever table was asked for.
  // The map is never changed afterwards, so the pointers returned stay valid.
  static std::map<int, RefRows> cache = [] {
    std::map<int, RefRows> m;
    for (int n = 41; n <= table::Last; ++n) {
      const TableDecl* decl = table_decl(n);
      if (!decl || decl->supply == Supply::Program) continue;
      RefRows r = decode_shipped(n);
      if (r.table != 0) m.emplace(n, std::move(r));
    }
    return m;
  }();
  auto it = cache.find(table);
  return it == cache.end() ? nullptr : &it->second;
}

// Builds "Código N sem descrição" with the code in decimal.
std::string missing_check_text(int code) {
  return std::string("Código "_cp) + std::to_string(code) + std::string(" sem descrição"_cp);
}

}  // namespace kx
