/*
 * Copies, appends and exports rows between an Area and another table or a delimited text file,
 * walking the source with go_top, skip and eof. copy_rows and copy_structure write a new table
 * created exclusive, and closing it stores its header. append_from and append_from_delimited add
 * rows through the target Area's append_record and then release its lock with unlock, ignoring the
 * result. Values cross field types through convert_for, and the delimited forms use the same comma
 * and quote layout in both directions.
 */
#include "store/xbase/table_ops.h"

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/core/text.h"

namespace kx {
namespace {

// Builds the type shown in conversion errors: type 'N', width 12, decimals 2 gives "N 12,2"; type
// 'C', width 10 gives "C 10".
std::string type_text(const dbf::FieldDef& f) {
  std::string t(1, f.type);
  t += ' ';
  t += std::to_string(f.width);
  if (f.type == 'N') {
    t += ',';
    t += std::to_string(f.decimals);
  }
  return t;
}

}  // namespace

// The table is created exclusive and closed at once, so it holds the fields of `from` and no rows.
Status copy_structure(Area& from, const std::string& path) {
  auto t = Table::create(from.table().os(), path, from.table().fields(), Share::Exclusive);
  if (!t.ok()) return t.status();
  return (*t)->close();
}

// The output is opened exclusive, so its header, and with it the count, is written only by the
// close at the end.
Result<std::uint32_t> copy_rows(Area& from, const std::string& path, const RowCondition& cond) {
  auto t = Table::create(from.table().os(), path, from.table().fields(), Share::Exclusive);
  if (!t.ok()) return t.status();
  Table& out = **t;
  const bool memo = out.header().has_memo();
  std::uint32_t rows = 0;
  if (Status s = from.go_top(); !s.ok()) return s;
  for (; !from.eof(); ) {
    if (!cond || cond(from)) {
      std::string rec = from.record();
      // The flag byte is forced to live, so a deleted row the area shows arrives undeleted.
      rec[0] = dbf::kLive;
      // The copied bytes of a memo field point into the source memo file, so the text is read
      // through the source table and put into new blocks of the output memo.
      if (memo)
        for (std::size_t i = 0; i < out.fields().size(); ++i)
          if (out.fields()[i].type == 'M') {
            auto v = from.table().value(from.record(), i);
            if (!v.ok()) return v.status();
            if (Status s = out.put(rec, i, *v); !s.ok()) return s;
          }
      auto n = out.append(rec);
      if (!n.ok()) return n.status();
      ++rows;
    }
    if (Status s = from.skip(1); !s.ok()) return s;
  }
  // Without this close the header of the new table would not record the appended rows.
  if (Status s = out.close(); !s.ok()) return s;
  return rows;
}

Result<Value> convert_for(const dbf::FieldDef& f, const Value& v) {
  // Builds messages such as `PRECO "abc" cannot become N 12,2`.
  auto bad = [&](const std::string& shown) {
    return Status(StatusCode::Invalid, "convert", f.name, 0,
                  f.name + " " + shown + " cannot become " + type_text(f));
  };
  switch (f.type) {
    case 'C': case 'M':
      switch (v.type()) {
        // Text to text keeps the text; only the value's type follows the target field.
        case Type::C: case Type::M: return Value(v.text(), f.type == 'M' ? Type::M : Type::C);
        case Type::N: return Value(v.number().to_string());
        case Type::D: return Value(v.date().stored());
        case Type::L: return Value(std::string(v.logical() ? "T" : "F"));
      }
      // A source type not handled above falls through to bad("?").
      break;
    case 'N':
      if (v.type() == Type::N) return v;
      if (v.is_text()) {
        // Blank text becomes zero rather than an error.
        if (is_blank(v.text())) return Value(Decimal(0));
        if (auto d = Decimal::parse(v.text())) return Value(*d);
        return bad("\"" + rtrim(v.text()) + "\"");
      }
      // A date or logical cannot become a number; the message shows the stored date or .T./.F.
      return bad(v.type() == Type::D ? v.date().stored() : (v.logical() ? ".T." : ".F."));
    case 'D':
      if (v.type() == Type::D) return v;
      if (v.is_text()) {
        // The stored yyyymmdd form is tried before parse_dmy; both see the text trimmed.
        if (auto d = Date::parse_stored(trim(v.text()))) return Value(*d);
        if (auto d = Date::parse_dmy(trim(v.text()))) return Value(*d);
        return bad("\"" + rtrim(v.text()) + "\"");
      }
      return bad(v.type() == Type::N ? v.number().to_string() : (v.logical() ? ".T." : ".F."));
    case 'L':
      if (v.type() == Type::L) return v;
      if (v.is_text()) {
        const std::string t = trim(v.text());
        // Any other text, blank or not, becomes false without an error.
        return Value(t == "T" || t == "t" || t == "S" || t == "s" || t == "Y" || t == "y");
      }
      return bad(v.type() == Type::N ? v.number().to_string() : v.date().stored());
    default:
      break;
  }
  return bad("?");
}

Result<AppendReport> append_from(Area& to, const std::string& path, const RowCondition& cond) {
  auto src = Area::open(to.table().os(), path, Share::Shared, {});
  if (!src.ok()) return src.status();
  Area& from = **src;
  // Hiding deleted rows makes the walk below visit only undeleted rows.
  from.set_hide_deleted(true);
  struct Pair {
    std::size_t from, to;
  };
  std::vector<Pair> pairs;
  // Only target fields whose name exists in the source are filled; the others keep the blank of
  // blank_record.
  for (std::size_t i = 0; i < to.table().fields().size(); ++i)
    if (auto j = from.field_index(to.table().fields()[i].name)) pairs.push_back({*j, i});
  AppendReport report;
  if (Status s = from.go_top(); !s.ok()) return s;
  for (; !from.eof();) {
    if (!cond || cond(from)) {
      std::string rec = dbf::blank_record(to.table().header());
      for (const Pair& p : pairs) {
        auto v = from.table().value(from.record(), p.from);
        const dbf::FieldDef& f = to.table().fields()[p.to];
        // A failed read, conversion or put does not stop the row: it is noted in problems and the
        // row is still appended.
        Status s = v.ok() ? Status() : v.status();
        if (s.ok()) {
          auto c = convert_for(f, *v);
          s = c.ok() ? to.table().put(rec, p.to, *c) : c.status();
        }
        if (!s.ok())
          report.problems.push_back("record " + std::to_string(from.recno()) + ": " + s.message());
      }
      auto n = to.append_record(rec);
      if (!n.ok()) return n.status();
      ++report.rows;
    }
    if (Status s = from.skip(1); !s.ok()) return s;
  }
  (void)to.unlock();
  // The source is closed after the target lock is released; if the close fails, the rows already
  // appended stay.
  if (Status s = from.close(); !s.ok()) return s;
  return report;
}

void scatter(Area& a, Vars& vars) {
  const auto& fields = a.table().fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A field that cannot be read still gets a variable, holding the blank of its type.
    auto v = a.table().value(a.record(), i);
    vars.declare(fields[i].name, v.ok() ? *v : Value::blank(dbf::value_type(fields[i])));
  }
}

Status gather(Area& a, const Vars& vars) {
  std::vector<std::pair<std::string, Value>> values;
  for (const auto& f : a.table().fields())
    if (vars.has(f.name) && !vars.is_list(f.name)) values.emplace_back(f.name, vars.get(f.name));
  return a.replace(values);
}

// ---- Delimited text -------------------------------------------------------------

Result<std::uint32_t> copy_to_delimited(Area& from, const std::string& path, const RowCondition& cond) {
  // The whole text is built in memory and written once by replace_file, so a failure during the
  // scan leaves the file as it was.
  std::string out;
  std::uint32_t rows = 0;
  const auto& fields = from.table().fields();
  if (Status s = from.go_top(); !s.ok()) return s;
  for (; !from.eof();) {
    if (!cond || cond(from)) {
      std::string line;
      bool first = true;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const dbf::FieldDef& f = fields[i];
        // Memo fields are skipped, and `first` counts only written fields, so no empty column or
        // extra comma appears for them.
        if (f.type == 'M') continue;
        if (!first) line += ',';
        first = false;
        auto v = from.table().value(from.record(), i);
        if (!v.ok()) return v.status();
        switch (f.type) {
          // The number is formatted to the field's width and decimals, then its padding is
          // trimmed.
          case 'N': line += trim(*to_field_text(v->number(), f.width, f.decimals)); break;
          case 'D': line += v->date().is_empty() ? std::string() : v->date().stored(); break;
          case 'L': line += v->logical() ? 'T' : 'F'; break;
          default:
            line += '"';
            line += rtrim(v->text());
            line += '"';
        }
      }
      out += line + "\r\n";
      ++rows;
    }
    if (Status s = from.skip(1); !s.ok()) return s;
  }
  if (Status s = replace_file(from.table().os(), path, out); !s.ok()) return s;
  return rows;
}

namespace {

// The values of one delimited line; nothing when the quotes do not close.
std::optional<std::vector<std::string>> split_line(std::string_view line, std::vector<bool>& quoted) {
  // Example: `"AB" ,12,` gives "AB" (quoted), "12" and a trailing empty value, since a final comma
  // starts one more value.
  std::vector<std::string> values;
  quoted.clear();
  std::size_t i = 0;
  while (true) {
    std::string v;
    bool q = false;
    // A quoted value runs to the next quote; there is no escape for a quote inside it.
    if (i < line.size() && line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      v = line.substr(i + 1, end - i - 1);
      q = true;
      i = end + 1;
      while (i < line.size() && line[i] == ' ') ++i;
      // After the closing quote only blanks may come before the comma; anything else makes the
      // line unbalanced.
      if (i < line.size() && line[i] != ',') return std::nullopt;
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
      v = line.substr(i, end - i);
      i = end;
    }
    values.push_back(std::move(v));
    quoted.push_back(q);
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return values;
}

}  // namespace

Result<std::uint32_t> append_from_delimited(Area& to, const std::string& path) {
  auto text = read_file(to.table().os(), path);
  if (!text.ok()) return text.status();
  std::vector<std::size_t> columns;  // the non-memo fields, in order
  const auto& fields = to.table().fields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].type != 'M') columns.push_back(i);
  // Records are built and kept here first, so a bad line returns before any append.
  std::vector<std::string> records;
  std::string_view all = *text;
  std::size_t line_no = 0, at = 0;
  std::vector<bool> quoted;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    ++line_no;
    // Lines end at LF; a trailing CR is dropped so CRLF and LF files read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Empty lines, and a line holding only the \x1A byte, are skipped without a record.
    if (line.empty() || line == "\x1A") continue;
    auto bad = [&](const std::string& why) {
      return Status(StatusCode::Invalid, "append from", path, 0, "line " + std::to_string(line_no) + ": " + why);
    };
    auto values = split_line(line, quoted);
    if (!values) return bad("unbalanced quotes");
    // Fewer values than fields is accepted; the remaining fields stay blank.
    if (values->size() > columns.size()) return bad("more values than fields");
    std::string rec = dbf::blank_record(to.table().header());
    for (std::size_t k = 0; k < values->size(); ++k) {
      const dbf::FieldDef& f = fields[columns[k]];
      const std::string& v = (*values)[k];
      Value value;
      switch (f.type) {
        case 'N': {
          if (is_blank(v)) { value = Value(Decimal(0)); break; }
          auto d = Decimal::parse(v);
          if (!d) return bad(f.name + " is not a number: " + v);
          value = Value(*d);
          break;
        }
        case 'D': {
          auto d = Date::parse_stored(trim(v));
          if (!d) return bad(f.name + " is not a date (yyyymmdd): " + v);
          value = Value(*d);
          break;
        }
        case 'L': {
          // After uppercasing, T, S and Y give true, while F, N and the empty text give false.
          const std::string t = cp850::upper(trim(v));
          if (t != "T" && t != "F" && t != "S" && t != "N" && t != "Y" && !t.empty())
            return bad(f.name + " is not a logical (T/F): " + v);
          value = Value(t == "T" || t == "S" || t == "Y");
          break;
        }
        default:
          value = Value(v);
      }
      // A put that fails, for example a value that does not fit, is reported with this line's
      // number.
      if (Status s = to.table().put(rec, columns[k], value); !s.ok()) return bad(s.message());
    }
    records.push_back(std::move(rec));
  }
  std::uint32_t rows = 0;
  // A failed append returns at once, with the earlier records already in the table.
  for (const std::string& rec : records) {
    auto n = to.append_record(rec);
    if (!n.ok()) return n.status();
    ++rows;
  }
  (void)to.unlock();
  return rows;
}

}  // namespace kx
