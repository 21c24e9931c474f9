// The value forms of the export and its character tables.
#include "interchange/forms.h"

#include <gtest/gtest.h>

#include "platform/core/cp850.h"

namespace kx {
namespace {

using namespace kx::literals;

// Parses a decimal literal and dereferences the result unchecked, so every case's value text must
// parse.
Decimal D(std::string_view s) { return *Decimal::parse(s); }

// Money rounds half away from zero to two places and groups thousands with '.'. For example,
// "-0.005" becomes -0.01, giving "-0,01", while "-0.001" rounds to zero and prints without a sign.
// Count rounds to whole numbers. Decimal1 gives one place, but a zero result is plain "0". Plain
// drops the decimals of whole values. Ratio2 gives six places and blank for zero.
TEST(Forms, Numbers) {
  const struct {
    Form form;
    const char* value;
    const char* text;
  } cases[] = {
      {Form::Money, "0", "0,00"},
      {Form::Money, "-0.001", "0,00"},  // never "-0,00"
      {Form::Money, "1234.5", "1.234,50"},
      {Form::Money, "-5", "-5,00"},
      {Form::Money, "-0.005", "-0,01"},  // half away from zero
      {Form::Money, "1234567890.125", "1.234.567.890,13"},
      {Form::Money, "999999999999.99", "999.999.999.999,99"},  // beyond any field: all digits, never asterisks
      {Form::Count, "1234", "1.234"},
      {Form::Count, "0", "0"},
      {Form::Count, "2.5", "3"},
      {Form::Count, "-2.5", "-3"},
      {Form::Count, "-0.4", "0"},
      {Form::Decimal1, "12.5", "12,5"},
      {Form::Decimal1, "1050.5", "1.050,5"},  // not "1,050,5"
      {Form::Decimal1, "12", "12,0"},
      {Form::Decimal1, "0", "0"},
      {Form::Decimal1, "0.04", "0"},
      {Form::Decimal1, "-1050.55", "-1.050,6"},
      {Form::Plain, "7", "7"},
      {Form::Plain, "7.00", "7"},
      {Form::Plain, "1234567", "1234567"},
      {Form::Plain, "-3", "-3"},
      {Form::Plain, "12.5", "12.50"},
      {Form::Plain, "33.3333", "33.33"},
      {Form::Plain, "0", "0"},
      {Form::Ratio2, "15", "15,000000"},
      {Form::Ratio2, "12.3456789", "12,345679"},
      {Form::Ratio2, "0", ""},
      {Form::Ratio2, "0.0000004", ""},
      {Form::Ratio2, "100", "100,000000"},  // no room for three digits was asterisks once
      {Form::Ratio3, "100", "100,000000"},
      {Form::Ratio3, "5", "5,000000"},  // unpadded
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.form, D(c.value)), c.text) << c.value;
}

// Text substitutes characters first and trims afterwards. For example, "\"Ì\" <a>_b" becomes " I
// -a--b" and then "I  -a--b", so the inner blanks stay. Raw only trims. Cpf formats eleven digits
// and turns a blank into "". Literal returns even a lone blank untouched.
TEST(Forms, Texts) {
  const struct {
    Form form;
    std::string stored;
    std::string text;
  } cases[] = {
      {Form::Text, std::string("  Conceição & Filhos  "_cp), "Conceicao e Filhos"},
      {Form::Text, std::string("\"Ì\" <a>_b"_cp), "I  -a--b"},  // substituted, then trimmed
      {Form::Text, std::string("åæøÿ"_cp), std::string("åæøÿ"_cp)},
      {Form::Text, std::string("Año─"_cp), "A o"},
      {Form::Raw, "  12<3> & ", "12<3> &"},
      {Form::Cpf, "12345678909", "123.456.789-09"},
      {Form::Cpf, "           ", ""},  // a child without CPF
      {Form::Cpf, "", ""},
      {Form::Literal, " ", " "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_text(c.form, c.stored), c.text) << c.stored;
  // Fourteen digits become the dotted, slashed and dashed form; an empty input gives an empty
  // result.
  EXPECT_EQ(form_cnpj("12345678000190"), "12.345.678/0001-90");
  EXPECT_EQ(form_cnpj(""), "");
}

// A blank Date gives "/  /" by default and the ten-character "  /  /    " when the second argument
// is false. The TimeOfDay counts seconds since midnight: 14*3600+5*60+9 is 50709, which prints as
// "14:05:09".
TEST(Forms, DatesAndStamp) {
  const Date march5 = *Date::from_ymd(1970, 3, 5);
  EXPECT_EQ(form_date(march5), "05/03/1970");
  EXPECT_EQ(form_date(Date()), "/  /");
  EXPECT_EQ(form_date(Date(), false), "  /  /    ");
  EXPECT_EQ(form_stamp(*Date::from_ymd(2013, 4, 28), TimeOfDay{14 * 3600 + 5 * 60 + 9}), "28/04/2013 14:05:09");
}

// Each case maps one character to one, so the length is kept. Accents go to the base letter,
// quote, apostrophe and '#' become blanks, '&' becomes "e", and '<', '>' and '_' become '-'. Per
// this table, \x7f also becomes "E", while å, æ, ø and ÿ pass through unchanged.
TEST(Forms, CharacterTable) {
  const struct {
    std::string_view from;
    std::string_view to;
  } cases[] = {
      {"áàãâä"_cp, "aaaaa"},        {"ÀÁÃÂÄ"_cp, "AAAAA"},       {"éèêë"_cp, "eeee"},
      {"ÉÈÊË\x7f"_cp, "EEEEE"},     {"íìîïÍÌÎÏ"_cp, "iiiiIIII"}, {"óòõôöÓÒÕÔÖ"_cp, "oooooOOOOO"},
      {"úùûüÚÙÛÜ"_cp, "uuuuUUUU"}, {"çÇºª²³"_cp, "cCoa23"},      {"\"'#&<>_", "   e---"},
      {"£Ø×ƒ"_cp, "LOxf"},          {"åÅæÆÿø"_cp, "åÅæÆÿø"_cp},  {"Az09 .,;:!?()/-+*=@$%", "Az09 .,;:!?()/-+*=@$%"},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_chars(c.from), c.to) << c.from;

  // Every one of these single-byte symbols turns into a blank, so the result is as many blanks as
  // the input has bytes.
  const std::string_view symbols = "½¼ñÑ¿®¬¡«»©¢¥¤ðÐı¦ßµþÞýÝ¯´±‗¾¶§÷¸°¨·¹■\u00AD\u00A0"_cp;
  EXPECT_EQ(convert_chars(symbols), std::string(symbols.size(), ' '));
  // Box-drawing and shade codes become blanks, but Ì (code 222) is a letter first.
  const std::pair<int, int> boxes[] = {{176, 180}, {185, 188}, {191, 197}, {200, 206}, {217, 223}};
  // Walks each inclusive range of codes one byte at a time.
  for (const auto& [first, last] : boxes)
    for (int b = first; b <= last; ++b)
      EXPECT_EQ(convert_chars(std::string(1, static_cast<char>(b))), b == 222 ? "I" : " ") << b;
}

TEST(Forms, PunctuationDigitsAndMonths) {
  EXPECT_EQ(blank_punctuation("A.B,C/D\\E)F(G-H"), "A B C D E F G-H");
  EXPECT_EQ(digits_only("123.456.789-09 x"), "12345678909");
  EXPECT_EQ(month_name(3), "marco");
  EXPECT_EQ(padded_month_name(1), "janeiro  ");
  EXPECT_EQ(padded_month_name(2), "fevereiro");
  EXPECT_EQ(padded_month_name(9), "setembro ");
  EXPECT_EQ(short_month_name(12), "dez");
}

}  // namespace
}  // namespace kx
