// The reference data delivered with the program, and the decoders of its
// sources: the CSV lists (one per table, layout in docs/reference-data.md)
// and the help texts.  Pure functions of bytes: nothing here opens a file.
//
// A CSV source is read whole and checked before anything is written: every
// character in code page 850, every value within its field (width, digits,
// decimals), codes in their form (NROMUNI and CDCONTA 4 digits, NUMBAN,
// CODPAIS, CD_EX and CDPRO 3, CODAT 2, ANOMES a year and month), states
// among the 27, relationship codes below 98, and the key of each row unique.
// A problem is reported with its line number and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"
#include "platform/core/value.h"

namespace kx {

// One row of a reference table: a value per field of its structure, in
// field order (CP850 texts).
using RefRow = std::vector<Value>;

struct RefRows {
  int table = 0;
  std::string title;  // line 1 without "# " and the year (UTF-8)
  int year = 0;       // reference year of the list (0 when the file gave none)
  std::vector<std::string> columns;  // the fields the file gave (and those derived from them)
  std::vector<RefRow> rows;
};

enum class TitleLine {
  Required,  // sources delivered with the program
  Optional,  // files brought by `ref import`
};

// The fields a source lists, in order: the table's fields less those the
// program fills itself (ECACIDAD's NOME).
std::vector<std::string> source_fields(int table);
// The key of a row as compared for uniqueness (trimmed, capitals).
std::string row_key(int table, const RefRow& row);

// Decodes a CSV source for reference table `table` (UTF-8 text).  The
// header may name the source fields in any order and may leave out fields
// that are not part of the key (they are blank).
Result<RefRows> decode_reference_csv(int table, std::string_view utf8, TitleLine title);
// The CSV text of rows of `table` in the source layout: title line, header,
// one line per row (UTF-8, LF line ends).
std::string encode_reference_csv(int table, const RefRows& rows);

// Help texts: entries "[NAME]" followed by their lines.
struct HelpEntry {
  std::string name;  // capitals, at most 10 characters
  std::string text;  // CP850, lines joined by CR LF
};
Result<std::vector<HelpEntry>> decode_help_source(std::string_view utf8, std::string_view file = {});

// The 27 states in the order the program offers them, and their names.
struct State {
  std::string_view code;  // "SP"
  std::string_view name;  // UTF-8: "São Paulo"
};
const std::vector<State>& brazilian_states();

// ---- What the program delivers ----------------------------------------------

// The rows delivered for `table` (decoded from the embedded source; the
// help entries for table 45), or nullptr when the program delivers none.
// A delivered source that does not decode is a build fault: the program
// stops with its message (the sources are checked by the tests).
const RefRows* shipped_rows(int table);

// The reference tables and their sources, in table order.
struct ShippedSource {
  int table;
  std::string_view file;  // "ref/CODBENS.csv", "help" for the help texts
};
std::vector<ShippedSource> shipped_sources();

// The text of check-message code `code` when the catalogue lacks it.
std::string missing_check_text(int code);

}  // namespace kx
