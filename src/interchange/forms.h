// The value forms of the declaration export: how a number, a text or a date
// becomes the text of an attribute of the authority program's files.
//
// A form gives the text between the quotes, still in CP850; the XML writer
// (xml.h) encodes it and escapes it.  Numbers are exact and rounded half away
// from zero; a number form never limits the size of a value (all digits,
// never asterisks) and never writes "-0".
#pragma once

#include <string>
#include <string_view>

#include "platform/core/date.h"
#include "platform/core/decimal.h"

namespace kx {

enum class Form : unsigned char {
  Money,          // 1.234,50  -5,00  0,00
  Count,          // rounded to a whole number: 1.234  0
  Decimal1,       // one decimal: 12,5  1.050,5; zero gives "0"
  Plain,          // 7, or two decimals with a point (12.50) when not whole; zero gives "0"
  Ratio2,         // six decimals, no separators: 15,000000; zero gives ""
  Ratio3,         // the same text as Ratio2 (it only differed in its field width)
  Text,           // the character table applied, then trimmed
  Raw,            // trimmed, bytes as stored
  Cpf,            // 999.999.999-99; a blank CPF gives ""
  Date,           // dd/mm/yyyy, trimmed: an empty date gives "/  /"
  DateUntrimmed,  // dd/mm/yyyy; an empty date gives "  /  /    "
  Stamp,          // dd/mm/yyyy hh:mm:ss
  Literal,        // the text as given: not trimmed, not converted
};

bool is_number_form(Form f);

// The six number forms (Money .. Ratio3).  Zero is judged after rounding to
// the form's decimals, so -0.001 is money "0,00" and ratio "".
std::string format_number(Form f, const Decimal& value);
std::string form_money(const Decimal& value);
std::string form_count(const Decimal& value);
std::string form_decimal1(const Decimal& value);
std::string form_plain(const Decimal& value);
std::string form_ratio(const Decimal& value);

// Text, Raw, Cpf and Literal of a stored text (a Date form of a text is not
// defined: dates are formatted from a Date).
std::string format_text(Form f, std::string_view stored);
std::string form_cpf(std::string_view stored);
// A stored CNPJ laid into 99.999.999/9999-99; a blank one gives "".
std::string form_cnpj(std::string_view stored);
std::string form_date(kx::Date d, bool trimmed = true);
std::string form_stamp(kx::Date today, TimeOfDay now);

// The character table of the export: the accented letters of code page 850
// become their plain letters, quotes and "#" blanks, "&" an "e", "<" and ">"
// a "-", and the other symbols, box-drawing and shade characters a blank.
// Letters the table does not name (å Å æ Æ ÿ ø ...) stay as they are.
std::string convert_chars(std::string_view cp850);
// The punctuation list: . , / \ ) ( each become a blank.
std::string blank_punctuation(std::string_view s);
// The digits of the text only.
std::string digits_only(std::string_view s);

// The names the procedures use.
inline std::string CONVCAR(std::string_view s) { return convert_chars(s); }
inline std::string SEMPONTO(std::string_view s) { return blank_punctuation(s); }
inline std::string TIRA_PONTO(std::string_view s) { return digits_only(s); }

// Month names of the export: "janeiro" .. "dezembro" (1-12), the same padded
// with blanks to nine characters ("janeiro  ", the variable-income sheets),
// and the three-letter names of the fund months ("jan" .. "dez").
std::string_view month_name(int month);
std::string padded_month_name(int month);
std::string_view short_month_name(int month);

}  // namespace kx
