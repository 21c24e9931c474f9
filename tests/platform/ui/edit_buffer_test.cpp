/*
 * Drives EditBuffer key by key and checks the shown text, the cursor, the value read back and the
 * KeyResult of each key. Text follows a template of digit, letter and literal positions. @R keeps
 * the literals out of the value, @K clears on a first typed key, @! upper-cases and @S scrolls a
 * window. Numbers are typed from the right, with a comma as the point under @E, and dates and
 * logicals validate what is typed. Taken, Filled, Refused and Ignored tell the caller whether a
 * key was used, completed the last position, was rejected or was left alone.
 */
#include "platform/ui/edit_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/term/keys.h"

namespace kx {
namespace {

using namespace kx::literals;

// Test decimals are written as valid text, since value() is taken without a check.
Decimal D(std::string_view text) { return Decimal::parse(text).value(); }

// Types each character of `chars`; returns the results in order.
std::vector<KeyResult> type(EditBuffer& b, std::string_view chars) {
  // Each character goes through unsigned char, so CP850 bytes above 127 arrive as positive key
  // numbers.
  std::vector<KeyResult> out;
  for (char c : chars) out.push_back(b.key(static_cast<unsigned char>(c)));
  return out;
}

// chars must not be empty, since back() is taken.
KeyResult last(EditBuffer& b, std::string_view chars) { return type(b, chars).back(); }

TEST(EditBufferText, CpfSkipsLiteralsAndLeavesOnTheLastDigit) {
  EditBuffer b(Value(std::string(11, ' ')), "@R 999.999.999-99");
  // The 11 blanks lay into the nine plus two digit positions, while the dots and dash are shown
  // but are not part of the value.
  EXPECT_EQ(b.text(), "   .   .   -  ");
  EXPECT_FALSE(b.editable(3));
  EXPECT_TRUE(b.editable(4));
  const auto results = type(b, "111");
  EXPECT_EQ(b.cursor(), 4);  // jumped over the dot
  // A letter at a digit position is refused.
  EXPECT_EQ(b.key('x'), KeyResult::Refused);
  const auto rest = type(b, "44477735");
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) EXPECT_EQ(rest[i], KeyResult::Taken) << i;
  // Only the key that fills the last position reports Filled, and the cursor stays on it at 13.
  EXPECT_EQ(rest.back(), KeyResult::Filled);
  EXPECT_EQ(b.text(), "111.444.777-35");
  EXPECT_EQ(b.cursor(), 13);
  // Under @R the value holds just the 11 digits, without the literals.
  EXPECT_EQ(b.value().value, Value("11144477735"));
  EXPECT_TRUE(b.changed());
}

// A phone typed into "#9999-9999" from its first position is kept
// right-aligned: 8 digits get a blank in front, not a digit after the dash.
TEST(EditBufferText, PhoneDigitsStandRightAligned) {
  struct Case {
    std::string_view typed;
    std::string value, shown;
  };
  const Case cases[] = {
      {"33334444", " 33334444", " 3333-4444"},
      {"933334444", "933334444", "93333-4444"},
      {"3333", "     3333", "     -3333"},
      {"", "         ", "     -    "},
  };
  for (const auto& c : cases) {
    EditBuffer b(Value(std::string(9, ' ')), "@R #9999-9999");
    (void)type(b, c.typed);
    // The value is loaded into a fresh buffer, so the shown text is checked as a stored value
    // would appear, not as the typing left it.
    const Value v = *b.value().value;
    EXPECT_EQ(v, Value(c.value)) << c.typed;
    EXPECT_EQ(EditBuffer(v, "@R #9999-9999").text(), c.shown) << c.typed;
  }
  // Without @R the dash is a character of the value and stays where it is.
  EditBuffer plain(Value(std::string(10, ' ')), "#9999-9999");
  (void)type(plain, "33334444");
  // Without @R the value is 10 characters long and keeps its dash at index 5.
  EXPECT_EQ(plain.value().value, Value(" 3333-4444"));
}

TEST(EditBufferText, ClearFirstOnlyWhenTheFirstKeyTypes) {
  EditBuffer k(Value("abcdef"), "@K ");
  // A first key that types clears the whole field under @K before it is placed.
  EXPECT_EQ(k.key('x'), KeyResult::Taken);
  EXPECT_EQ(k.text(), "x     ");

  EditBuffer moved(Value("abcdef"), "@K");
  moved.key(key::Right);
  moved.key('x');
  // A movement key first makes @K stop applying, so x overwrites position 1 and the rest stays.
  EXPECT_EQ(moved.text(), "axcdef");

  EditBuffer plain(Value("abcdef"), "");
  plain.key('x');
  // Without @K, the first key overwrites only position 0.
  EXPECT_EQ(plain.text(), "xbcdef");

  EditBuffer refused(Value("1234"), "@K 9999");  // a refused first key clears nothing
  EXPECT_EQ(refused.key('a'), KeyResult::Refused);
  EXPECT_EQ(refused.text(), "1234");
  EXPECT_FALSE(refused.changed());
}

TEST(EditBufferText, InsertAndOverwrite) {
  EditBuffer b(Value("abcdef"), "");
  EXPECT_FALSE(b.insert_mode());
  b.key(key::Ins);
  EXPECT_TRUE(b.insert_mode());
  b.key('X');
  // Insert mode shifts the text right within its fixed width of 6.
  EXPECT_EQ(b.text(), "Xabcde");  // the last character falls off
  b.key(key::Ins);
  b.key('Y');
  EXPECT_EQ(b.text(), "XYbcde");

  // Inserting must not push a letter into a digit position.
  EditBuffer mixed(Value("ab12"), "@r xx99");
  mixed.set_insert_mode(true);
  // Inserting c at position 0 would push b onto digit position 2, so the whole insert is refused
  // and nothing changes.
  EXPECT_EQ(mixed.key('c'), KeyResult::Refused);
  EXPECT_EQ(mixed.text(), "ab12");
  mixed.key(key::End);  // after the last typed character: stays on the last position
  EXPECT_EQ(mixed.cursor(), 3);
  mixed.key(key::Left);
  // Inserting 9 at position 2 shifts 1 onto position 3 and drops the 2, and both are digit
  // positions, so the key is taken.
  EXPECT_EQ(mixed.key('9'), KeyResult::Taken);
  EXPECT_EQ(mixed.text(), "ab91");
}

TEST(EditBufferText, DeleteBackspaceAndClearToEnd) {
  EditBuffer cpf(Value("11144477735"), "@R 999.999.999-99");
  cpf.key(key::Right), cpf.key(key::Right), cpf.key(key::Right);  // onto the first digit after the dot
  EXPECT_EQ(cpf.cursor(), 4);
  cpf.key(key::Del);
  // Del removes value digit 4 and pulls the later digits left across the literals, leaving a blank
  // at the end: 11144477735 becomes 1114477735 and a blank.
  EXPECT_EQ(cpf.text(), "111.447.773-5 ");
  cpf.key(key::Backspace);
  // Backspace from position 4 passes over the dot and deletes the digit at position 2, where the
  // cursor lands.
  EXPECT_EQ(cpf.cursor(), 2);
  EXPECT_EQ(cpf.text(), "114.477.735-  ");
  cpf.key(key::CtrlY);
  EXPECT_EQ(cpf.text(), "11 .   .   -  ");
  // Ctrl+Y clears from the cursor at position 2 to the end, in the value as well as on screen.
  EXPECT_EQ(cpf.value().value, Value("11         "));
  cpf.key(key::Home);
  EXPECT_EQ(cpf.key(key::Backspace), KeyResult::Taken);  // nothing left of the first position
  EXPECT_EQ(cpf.text(), "11 .   .   -  ");
}

TEST(EditBufferText, UpperCaseAndTemplateSlots) {
  EditBuffer b(Value("    "), "@!");
  // Lower-case CP850 letters are upper-cased under @!, and the unused fourth position stays blank.
  type(b, "ção"_cp);
  EXPECT_EQ(b.text(), std::string("ÇÃO "_cp));

  EditBuffer agency(Value("      "), "@r !!!!!-!");
  // A ! position takes digits and letters and upper-cases the letters. The dash is passed over,
  // and x on the last position reports Filled.
  EXPECT_EQ(last(agency, "1234ax"), KeyResult::Filled);
  EXPECT_EQ(agency.text(), "1234A-X");
  // Lower-case @r keeps the dash out of the value, just as @R does.
  EXPECT_EQ(agency.value().value, Value("1234AX"));

  EditBuffer letters(Value("  "), "AN");
  // Template A refuses a digit, N accepts one, and the second of the two positions reports Filled.
  EXPECT_EQ(letters.key('1'), KeyResult::Refused);
  EXPECT_EQ(letters.key('b'), KeyResult::Taken);
  EXPECT_EQ(letters.key('1'), KeyResult::Filled);
}

TEST(EditBufferText, TextBeyondTheTemplateIsKept) {
  EditBuffer b(Value("123456"), "@R 99-99");
  // Only the first four characters fit the template, and the trailing "56" stays in the value
  // without being shown.
  EXPECT_EQ(b.text(), "12-34");
  type(b, "98");
  // Typing replaces the first two characters and keeps the hidden tail.
  EXPECT_EQ(b.value().value, Value("983456"));
  // Without @R the literal takes the place of a character.
  EditBuffer laid(Value("12345"), "99-99");
  // Without @R the dash takes the place of value character 2, so the "3" is lost both from the
  // screen and from the value.
  EXPECT_EQ(laid.text(), "12-45");
  EXPECT_EQ(laid.value().value, Value("12-45"));
  // A memo value keeps its type when @! upper-cases it.
  EXPECT_EQ(EditBuffer(Value(std::string("memo"), Type::M), "@!").value().value,
            Value(std::string("MEMO"), Type::M));
}

TEST(EditBufferText, ScrollWindowFollowsTheCursor) {
  EditBuffer b(Value("abcdefghij"), "@S5");
  EXPECT_EQ(b.window_width(), 5);
  EXPECT_EQ(b.visible_text(), "abcde");
  for (int i = 0; i < 6; ++i) b.key(key::Right);
  EXPECT_EQ(b.cursor(), 6);
  // Moving to cursor 6 scrolls the 5-wide window until the cursor sits in its last column: the
  // window starts at 2, with the cursor at visible position 4.
  EXPECT_EQ(b.visible_text(), "cdefg");
  EXPECT_EQ(b.visible_cursor(), 4);
  for (int i = 0; i < 4; ++i) b.key(key::Left);
  EXPECT_EQ(b.visible_text(), "cdefg");  // still visible: no scroll
  EXPECT_EQ(b.visible_cursor(), 0);
  b.key(key::Left);
  // Stepping left of the window's first column scrolls it by one.
  EXPECT_EQ(b.visible_text(), "bcdef");
  b.key(key::Home);
  EXPECT_EQ(b.visible_text(), "abcde");
  EXPECT_EQ(b.visible_cursor(), 0);

  // A lower-case s with a width after @! also sets the window, and upper-casing applies to the
  // whole text, not only to the visible part.
  EditBuffer upper(Value(std::string(60, 'a')), "@!s54");
  EXPECT_EQ(upper.visible_text(), std::string(54, 'A'));
  EXPECT_EQ(upper.text(), std::string(60, 'A'));
  EditBuffer wide(Value("abc"), "@S40");
  // The window is never wider than the text, so 40 is cut to 3.
  EXPECT_EQ(wide.window_width(), 3);
}

TEST(EditBufferText, NonEditingKeysAreLeftToTheCaller) {
  EditBuffer b(Value("ab"), "");
  // Movement between fields, function keys, Alt keys and the number 127 all come back Ignored.
  for (int k : {key::Enter, key::Esc, key::Tab, key::Up, key::PgDn, key::F2, key::AltA, 127})
    EXPECT_EQ(b.key(k), KeyResult::Ignored) << key::key_name(k);
  EditBuffer empty(Value(""), "");
  // An empty text has no position to type in, so a key is refused.
  EXPECT_EQ(empty.key('a'), KeyResult::Refused);
}

TEST(EditBufferNumber, TypedFromTheRight) {
  struct Case {
    std::string_view picture, start, keys, shown, value;
    KeyResult last;
  };
  // A comma is the point under @E, so "1234,5" gives 1234.50, and a period also reaches the
  // decimals. The first digit replaces a nonzero start, for example 987.65 and then 7 gives 7.00.
  // A minus toggles the sign wherever it is typed, so "12--" is back to 12. A key past the last
  // decimal, a letter, or a tenth integer digit is refused.
  const Case cases[] = {
      {"@Ez 999,999,999.99", "0", "1234,5", "      1.234,50", "1234.50", KeyResult::Taken},
      {"@Ez 999,999,999.99", "0", "1234.56", "      1.234,56", "1234.56", KeyResult::Filled},
      {"@Ez 999,999,999.99", "987.65", "7", "          7,00", "7.00", KeyResult::Taken},  // replaces
      {"@Ez 999,999,999.99", "987.65", ",5", "          0,50", "0.50", KeyResult::Taken},
      {"@Ez 999,999,999.99", "5", "-", "         -5,00", "-5", KeyResult::Taken},
      {"@Ez 999,999,999.99", "5", "-3", "         -3,00", "-3", KeyResult::Taken},  // sign kept
      {"@Ez 999,999,999.99", "0", "12-", "        -12,00", "-12", KeyResult::Taken},
      {"@Ez 999,999,999.99", "0", "12--", "         12,00", "12", KeyResult::Taken},
      {"@Ez 999,999,999.99", "0", "1,234", "          1,23", "1.23", KeyResult::Refused},
      {"@Ez 999,999,999.99", "0", "12a", "         12,00", "12", KeyResult::Refused},
      {"@Ez 999,999,999.99", "0", "1234567890", "123.456.789,00", "123456789", KeyResult::Refused},
      {"@Z 99", "5", "7", " 7", "7", KeyResult::Taken},
      {"@Z 99", "5", "73", "73", "73", KeyResult::Filled},
      {"@Z 99", "5", "73-", "73", "73", KeyResult::Refused},  // no room for the sign
      {"@z 99", "0", "05", " 5", "5", KeyResult::Filled},
      {"@Z 9", "0", "3", "3", "3", KeyResult::Filled},
      {"@Z 9", "0", ",", " ", "0", KeyResult::Refused},  // no decimals
      {"9999", "2012", "2013", "2013", "2013", KeyResult::Filled},
      {"@Z 99.999999", "0", "1.5", " 1.500000", "1.5", KeyResult::Taken},
  };
  for (const auto& c : cases) {
    EditBuffer b(Value(D(c.start)), c.picture);
    const KeyResult r = last(b, c.keys);
    const std::string at = std::string(c.picture) + " from " + std::string(c.start) + " typing " + std::string(c.keys);
    EXPECT_EQ(r, c.last) << at;
    EXPECT_EQ(b.text(), c.shown) << at;
    ASSERT_TRUE(b.value().ok()) << at;
    EXPECT_EQ(b.value().value->number(), D(c.value)) << at;
  }
}

TEST(EditBufferNumber, ValueHasThePictureDecimals) {
  // The value carries the picture's two decimals even when only one was typed.
  EditBuffer b(Value(0), "@Ez 999,999,999.99");
  type(b, "1234,5");
  EXPECT_EQ(b.value().value->number().scale(), 2);
  EXPECT_EQ(b.value().value->number().to_string(), "1234.50");
  // NumberShape gives width 12 and 2 decimals without a picture, and without @E the point shows as
  // a period.
  EditBuffer field(Value(D("1.5")), "", NumberShape{12, 2});
  EXPECT_EQ(field.text(), "        1.50");
  type(field, "42");
  EXPECT_EQ(field.value().value->number().to_string(), "42.00");
}

TEST(EditBufferNumber, BlankZeroShowsOnceTypingStarts) {
  EditBuffer b(Value(0), "@Ez 999,999,999.99");
  // @Z shows a zero as 14 blanks until the first key.
  EXPECT_EQ(b.text(), std::string(14, ' '));
  b.key('0');
  EXPECT_EQ(b.text(), "          0,00");
  EXPECT_EQ(b.cursor(), 10);  // the units position, left of the point
  b.key(',');
  // The comma moves the cursor past the comma at 11, onto the first decimal position at 12.
  EXPECT_EQ(b.cursor(), 12);
}

TEST(EditBufferNumber, BackspaceRemovesTheLastDigit) {
  EditBuffer b(Value(D("1234.56")), "@Ez 999,999,999.99");
  const std::string_view steps[] = {"      1.234,50", "      1.234,00", "        123,00", "         12,00",
                                    "          1,00", "          0,00", "          0,00"};
  for (auto want : steps) {
    // Each Backspace drops the last typed digit, decimals first: 1234.56 becomes 1234.50, then
    // 1234.00, then 123.00. At zero the key is still Taken and shows 0,00.
    EXPECT_EQ(b.key(key::Backspace), KeyResult::Taken);
    EXPECT_EQ(b.text(), want);
  }
  type(b, "98");
  EXPECT_EQ(b.text(), "         98,00");  // after Backspace typing continues, nothing is replaced

  EditBuffer neg(Value(D("-7")), "999");
  neg.key(key::Backspace);
  // A negative number keeps its minus after its last digit goes, and the next Backspace clears the
  // sign.
  EXPECT_EQ(neg.text(), " -0");
  neg.key(key::Backspace);
  EXPECT_EQ(neg.text(), "  0");
  EditBuffer cleared(Value(D("-7.25")), "@E 999.99");
  cleared.key(key::CtrlY);
  // Ctrl+Y clears a number to zero, drops its sign and still shows the picture's decimals.
  EXPECT_EQ(cleared.text(), "  0,00");
}

TEST(EditBufferDate, TypedAsDigitsAndValidated) {
  EditBuffer b(Value(Date::empty()), "@D");
  EXPECT_EQ(b.text(), "  /  /    ");
  EXPECT_TRUE(b.value().ok());
  EXPECT_EQ(b.value().value, Value(Date::empty()));
  EXPECT_EQ(b.key('a'), KeyResult::Refused);
  // Seven digits pass over both slashes and leave the cursor on the last year position, 9.
  EXPECT_EQ(last(b, "3104201"), KeyResult::Taken);
  EXPECT_EQ(b.cursor(), 9);
  EXPECT_EQ(b.key('3'), KeyResult::Filled);
  EXPECT_EQ(b.text(), "31/04/2013");
  // 31/04 fills the field but fails validation, so value() reports an error instead of a date.
  EXPECT_FALSE(b.value().ok());
  EXPECT_EQ(b.value().error, std::string("Data inválida"_cp));

  // Correcting the day in place (insert mode does not shift a date).
  b.set_insert_mode(true);
  b.key(key::Home);
  type(b, "30");
  EXPECT_EQ(b.text(), "30/04/2013");
  // Typing over the day replaces it and yields a valid date.
  EXPECT_EQ(b.value().value, Value(Date::from_ymd(2013, 4, 30).value()));
  b.key(key::Home);
  b.key(key::Del);
  EXPECT_EQ(b.text(), " 0/04/2013");
  // Del blanks the first day digit without pulling the rest of the date left.
  EXPECT_FALSE(b.value().ok());  // day 0
  b.key(key::CtrlY);
  EXPECT_EQ(b.text(), "  /  /    ");
  // A date cleared entirely becomes the empty date, which is valid.
  EXPECT_TRUE(b.value().ok());
}

TEST(EditBufferLogical, TakesYesAndNoLetters) {
  struct Case {
    std::string_view picture;
    bool start;
    char typed;
    KeyResult result;
    std::string_view shown;
    bool value;
  };
  // Without a picture the field shows T or F, and under Y it shows Y or N. Either way t and s give
  // true, n and F give false, and the single position reports Filled at once.
  const Case cases[] = {
      {"", false, 't', KeyResult::Filled, "T", true},  {"", true, 'n', KeyResult::Filled, "F", false},
      {"Y", false, 's', KeyResult::Filled, "Y", true}, {"Y", true, 'F', KeyResult::Filled, "N", false},
      {"", true, 'x', KeyResult::Refused, "T", true},  {"Y", false, '1', KeyResult::Refused, "N", false},
  };
  for (const auto& c : cases) {
    EditBuffer b(Value(c.start), c.picture);
    EXPECT_EQ(b.key(static_cast<unsigned char>(c.typed)), c.result) << c.picture << " " << c.typed;
    EXPECT_EQ(b.text(), c.shown) << c.picture << " " << c.typed;
    EXPECT_EQ(b.value().value, Value(c.value)) << c.picture << " " << c.typed;
  }
}

}  // namespace
}  // namespace kx
