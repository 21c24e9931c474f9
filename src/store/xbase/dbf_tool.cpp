/*
 * Tools that inspect a table from outside an area. dbf_dump prints the header, the field list and
 * every record as tab-separated text. table_soundness returns the first fault found in the record
 * count or a field value, and dbf_check reports every problem it finds in the table and in the
 * .CDX files beside it. Dump and check open the table shared, convert their messages from code
 * page 850 to UTF-8 and return 0 on success or 1 otherwise. An index is checked by reading its key
 * expression, binding it to the table's fields and letting IndexFile::check compare the file with
 * the table.
 */
#include "store/xbase/dbf_tool.h"

#include <cstdio>
#include <ostream>

#include "platform/core/cp850.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/core/text.h"
#include "store/xbase/index_file.h"
#include "store/xbase/table.h"

namespace kx {
namespace {

// Tab, newline, CR and backslash are escaped so a value cannot break the one-line, tab-separated
// layout; doubling the backslash keeps a literal "\t" in the data apart from an escaped tab.
std::string shown(std::string_view cp) {
  std::string out;
  for (char c : cp) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return cp850::to_utf8(out);
}

std::string text_of(const dbf::FieldDef& f, const Value& v) {
  switch (v.type()) {
    // Numbers are rendered again in the field's width and decimals and trimmed; one that does not
    // fit falls back to its own text.
    case Type::N: return trim(to_field_text(v.number(), f.width, f.decimals).value_or(v.number().to_string()));
    case Type::D: return v.date().is_empty() ? std::string() : v.date().stored();
    case Type::L: return v.logical() ? "T" : "F";
    case Type::M: return shown(v.text());
    // C text is right-trimmed, while memo text is printed as it is.
    default: return shown(rtrim(v.text()));
  }
}

std::string hex2(unsigned v) {
  char b[8];
  // Masked to one byte and printed as two hex digits: 131 gives "0x83".
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFF);
  return b;
}

}  // namespace

int dbf_dump(Os& os, const std::string& path, std::ostream& out, std::ostream& err) {
  auto t = Table::open(os, path, Share::Shared);
  if (!t.ok()) {
    err << "korvex dbf: " << cp850::to_utf8(t.status().message()) << '\n';
    return 1;
  }
  Table& table = **t;
  const dbf::Header& h = table.header();
  out << "# " << cp850::to_utf8(table.path()) << '\n'
      << "# version " << hex2(h.version) << ", updated " << (h.updated.is_empty() ? "-" : h.updated.stored())
      << ", " << table.count() << " records, header " << h.header_size << " bytes, record " << h.record_size
      << " bytes, code page " << hex2(h.code_page) << '\n';
  for (const std::string& n : table.notes()) out << "# note: " << n << '\n';
  for (const auto& f : h.fields) {
    out << "# " << f.name << ' ' << f.type << ' ' << f.width;
    if (f.type == 'N') out << ',' << f.decimals;
    out << '\n';
  }
  out << "RECNO\tDEL";
  for (const auto& f : h.fields) out << '\t' << f.name;
  out << '\n';
  // Records are numbered from 1; the first record or field that cannot be read ends the dump with
  // 1, leaving the lines already written.
  for (std::uint32_t r = 1; r <= table.count(); ++r) {
    auto rec = table.read(r);
    if (!rec.ok()) {
      err << "korvex dbf: " << cp850::to_utf8(rec.status().message()) << '\n';
      return 1;
    }
    // The DEL column shows "*" only for the deleted flag; any other flag byte prints empty.
    out << r << '\t' << ((*rec)[0] == dbf::kDeleted ? "*" : "");
    for (std::size_t i = 0; i < h.fields.size(); ++i) {
      auto v = table.value(*rec, i);
      if (!v.ok()) {
        err << "korvex dbf: record " << r << ": " << cp850::to_utf8(v.status().message()) << '\n';
        return 1;
      }
      out << '\t' << text_of(h.fields[i], *v);
    }
    out << '\n';
  }
  return 0;
}

Status table_soundness(Os& os, const std::string& path, bool every_record) {
  auto t = Table::open_to_read(os, path);
  if (!t.ok()) return t.status();
  Table& table = **t;
  Status result;
  // A header that counts more records than the file holds is Corruption; a smaller header count is
  // not reported.
  if (table.header().count > table.count())
    result = Status(StatusCode::Corruption, "read", path, 0,
                    "the header counts " + std::to_string(table.header().count) + " records, the file holds " +
                        std::to_string(table.count()));
  // With every_record false only that count test runs.
  for (std::uint32_t r = 1; result.ok() && every_record && r <= table.count(); ++r) {
    auto rec = table.read(r);
    if (!rec.ok()) {
      result = rec.status();
      break;
    }
    for (std::size_t i = 0; result.ok() && i < table.fields().size(); ++i)
      if (auto v = table.value(*rec, i); !v.ok())
        result = Status(StatusCode::Corruption, "read", path, 0,
                        "record " + std::to_string(r) + ", field " + table.fields()[i].name + ": " +
                            v.status().message());
  }
  // A failure on closing is reported only when nothing earlier failed.
  if (Status c = table.close(); result.ok() && !c.ok()) result = c;
  return result;
}

int dbf_check(Os& os, const std::string& path, std::ostream& out, std::ostream& err,
              const std::vector<std::string>& expected_indexes) {
  auto t = Table::open(os, path, Share::Shared);
  if (!t.ok()) {
    err << "korvex dbf: " << cp850::to_utf8(t.status().message()) << '\n';
    return 1;
  }
  Table& table = **t;
  // Problems are counted and listed rather than ending the check, except that an unreadable record
  // stops the record loop.
  int problems = 0;
  auto problem = [&](const std::string& what) {
    out << "problem: " << cp850::to_utf8(what) << '\n';
    ++problems;
  };
  for (const std::string& n : table.notes()) problem(table.path() + ": " + n);
  for (std::uint32_t r = 1; r <= table.count(); ++r) {
    auto rec = table.read(r);
    if (!rec.ok()) {
      problem(rec.status().message());
      break;
    }
    // A flag byte that is neither ' ' nor '*' is reported while the record's fields are still
    // checked.
    if ((*rec)[0] != dbf::kLive && (*rec)[0] != dbf::kDeleted)
      problem(table.path() + ": record " + std::to_string(r) + " has no deleted flag");
    for (std::size_t i = 0; i < table.fields().size(); ++i)
      if (auto v = table.value(*rec, i); !v.ok()) problem("record " + std::to_string(r) + ": " + v.status().message());
  }
  out << "table: " << cp850::to_utf8(table.path()) << ", " << table.count() << " records\n";
  // Index files beside it: X.CDX and X<letter>.CDX.
  const std::string dir = folder_of(table.path());
  std::string base = TIRA_DIR(table.path());
  // Whatever extension `base` has is cut at its last dot, and `base*.CDX` is then listed in the
  // table's folder ("." when the path has none).
  if (auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  auto names = list_matching(os, dir.empty() ? "." : dir, base + "*.CDX");
  for (const std::string& want : expected_indexes) {
    bool there = false;
    if (names.ok())
      for (const std::string& name : *names) there = there || cp850::upper(name) == cp850::upper(want);
    if (!there && !file_exists(os, join_path(dir, want)))
      problem(join_path(dir, want) + ": index file missing (the next opening builds it again)");
  }
  if (names.ok()) {
    for (const std::string& name : *names) {
      // `mid` is the part between the base name and ".CDX": SALES.CDX and SALESA.CDX are checked,
      // while SALES12.CDX is skipped.
      std::string mid = name.substr(base.size(), name.size() - base.size() - 4);
      if (mid.size() > 1 || (mid.size() == 1 && !std::isalpha(static_cast<unsigned char>(mid[0])))) continue;
      const std::string ipath = join_path(dir, name);
      auto text = IndexFile::expression_of(os, ipath);
      if (!text.ok()) {
        problem(text.status().message());
        continue;
      }
      auto expr = KeyExpr::parse(*text);
      // A parse error is carried into the key's result so that both failures are reported by one
      // branch.
      auto key = expr.ok() ? BoundKey::bind(*expr, table.header()) : Result<BoundKey>(expr.status());
      if (!key.ok()) {
        problem(ipath + ": " + key.status().message());
        continue;
      }
      auto ix = IndexFile::open(os, ipath, *key, table);
      if (!ix.ok()) {
        problem(ix.status().message());
        continue;
      }
      if (Status s = (*ix)->check(table); !s.ok()) {
        problem(s.message());
        continue;
      }
      out << "index: " << cp850::to_utf8(ipath) << ", key " << cp850::to_utf8(*text) << ", " << (*ix)->entries()
          << " entries, ok\n";
    }
  }
  // The exit code follows the problem count: 0 with "ok", otherwise 1.
  out << (problems == 0 ? "ok\n" : std::to_string(problems) + " problem(s)\n");
  return problems == 0 ? 0 : 1;
}

}  // namespace kx
