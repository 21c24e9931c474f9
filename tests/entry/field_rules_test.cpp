// The decisions of the field checks.
#include "entry/field_rules.h"

#include <gtest/gtest.h>

#include "platform/core/cp850.h"

namespace kx::rules {
namespace {

using namespace kx::literals;

// Dereferences the optional from Date::from_ymd unchecked, so every call here must pass a real
// calendar date.
Date day(int d, int m, int y) { return *Date::from_ymd(y, m, d); }

TEST(FieldRules, AlimonyCodesAndBirthNotices) {
  EXPECT_EQ(alimony_code(97), 99);
  EXPECT_EQ(alimony_code(98), 98);
  EXPECT_EQ(alimony_code(0), 99);
  // Each birth falls on 1 June of the given year; a case gives the notice's line count and, when
  // there are lines, the text of its last one only.
  const struct {
    int code, year;
    std::size_t lines;
    const char* last;
  } cases[] = {
      {21, 1989, 4, "22 ou 25. Se for incapaz troque código para 23 "},
      {21, 1990, 0, ""},
      {22, 1995, 2, "universitário ou escola técnica deve ser  21"},
      {22, 1986, 1, "ATENÇÃO! Utrapassou a idade de ser dependente."},
      {41, 1980, 0, ""},
      {24, 1970, 4, "22 ou 25. Se for incapaz troque código para 23 "},
  };
  for (const auto& c : cases) {
    const auto lines = birth_notice(c.code, day(1, 6, c.year));
    ASSERT_EQ(lines.size(), c.lines) << c.code << "/" << c.year;
    if (c.lines) {
      // Expected texts are converted with cp850::from_utf8 so they compare in the same code page
      // as the notice's lines.
      EXPECT_EQ(lines.back(), cp850::from_utf8(c.last)) << c.code;
    }
  }
  // An empty Date yields no notice even for code 21, which gives four lines for 1989.
  EXPECT_TRUE(birth_notice(21, Date()).empty());
}

TEST(FieldRules, PersonNumbersOfPayments) {
  // Person 1 has code 21 and person 2 code 99; code 30 finds person 2 as the recipient, while code
  // 31 refuses the same number with a two-line notice.
  const std::vector<Person> persons = {{21, 1, "FILHO", "11144477735"}, {99, 2, "ALIMENTANDO", "52998224725"}};
  const PersonVerdict abroad = person_number(31, 2, persons);
  EXPECT_FALSE(abroad.accepted);
  EXPECT_EQ(abroad.notice[0], S("Não existe alimentando no exterior com esse número."_cp));
  EXPECT_EQ(abroad.notice[1], S("ou o código 31 não está correto!"_cp));
  const PersonVerdict brazil = person_number(30, 2, persons);
  ASSERT_TRUE(brazil.accepted && brazil.recipient);
  EXPECT_EQ(brazil.recipient->cpf, "52998224725");
  EXPECT_TRUE(person_number(32, 1, persons).accepted);  // 32: any person
  EXPECT_EQ(person_number(32, 5, persons).notice[0], S("Não existe alimentando com esse número."_cp));
  // Number 0 is accepted for code 10 but still carries a two-line notice, whereas code 30 refuses
  // 0 outright.
  const PersonVerdict zero = person_number(10, 0, persons);
  EXPECT_TRUE(zero.accepted);
  EXPECT_EQ(zero.notice.size(), 2u);
  EXPECT_EQ(person_number(30, 0, persons).notice[0], S("Obrigatório informar o Nro do Alimentando conforme a relação."_cp));
  EXPECT_FALSE(person_number(10, 7, persons).accepted);
  EXPECT_TRUE(person_number(40, 1, persons).pass_over);  // codes above 38 carry no person
  EXPECT_TRUE(person_number(10, 1, {}).pass_over);       // nobody to name
}

TEST(FieldRules, ReceiptNumbers) {
  // Ten digits and two blanks are completed with two more digits; the full twelve-digit form is
  // then accepted, and changing its last digit is refused.
  EXPECT_EQ(*receipt("1234567890  ").completed, "123456789091");
  EXPECT_TRUE(receipt("123456789091").accepted);
  EXPECT_FALSE(receipt("123456789092").accepted);
  EXPECT_TRUE(receipt("            ").accepted);
  EXPECT_FALSE(receipt("123456789   ").accepted);  // nine digits: never completed
  // An inner blank is refused even with ten characters before the trailing blanks.
  EXPECT_FALSE(receipt("12345 7890  ").accepted);
}

TEST(FieldRules, DatesAgeAndBirthdays) {
  EXPECT_TRUE(decision_date(day(1, 2, 2012), Date()).empty());
  EXPECT_EQ(decision_date(day(1, 2, 2012), day(1, 3, 2012)).size(), 2u);
  EXPECT_EQ(departure_date(day(1, 2, 2011), 1, Date())[0], S("O programa destina-se apenas a saída Definitiva ocorrida em 2012"_cp));
  EXPECT_EQ(departure_date(day(1, 9, 2012), 2, day(1, 8, 2012))[0], S("A data de residente deve ser anterior a de saída"_cp));
  EXPECT_TRUE(departure_date(day(1, 9, 2012), 2, Date()).empty());

  // Born 10 July 1970: 42 full years at year end, plus five whole months from July to December.
  const Age a = age_at_year_end(day(10, 7, 1970));
  EXPECT_TRUE(a.shown);
  EXPECT_EQ(a.years, 42);
  EXPECT_EQ(a.months, 5);
  EXPECT_FALSE(age_at_year_end(day(1, 1, 2013)).shown);

  // 10 April 2013 is a Wednesday, so the 12th is Friday and the 14th Sunday; birthdays up to four
  // days ahead are named, the 16th and the day before are not, and only today's sets attention.
  const Date today = day(10, 4, 2013);
  const struct {
    int d, m;
    const char* text;
    bool attention;
  } cases[] = {{10, 4, "Faz Aniversário Hoje  ", true}, {11, 4, "Faz Aniversário Amanha", false},
               {12, 4, "Aniversário na Sexta  ", false}, {14, 4, "Aniversário no Domingo", false},
               {16, 4, "", false},                       {9, 4, "", false},
               {12, 5, "", false}};
  for (const auto& c : cases) {
    const Birthday b = birthday_notice(day(c.d, c.m, 1980), today);
    EXPECT_EQ(b.text, cp850::from_utf8(c.text)) << c.d << "/" << c.m;
    EXPECT_EQ(b.attention, c.attention) << c.d;
  }
  // 29/02 has no birthday in 2013.
  EXPECT_EQ(birthday_notice(day(29, 2, 1980), day(25, 2, 2013)).text, "");
}

TEST(FieldRules, StatesAndSpouse) {
  EXPECT_EQ(states().size(), 28u);
  EXPECT_EQ(states().back(), "EX");
  EXPECT_TRUE(known_state("SP"));
  EXPECT_FALSE(known_state("XX"));
  EXPECT_EQ(abroad_municipality().size(), 30u);
  EXPECT_EQ(spouse_result(Decimal(100), Decimal(10), Decimal(5), Decimal(20), Decimal(1)), Decimal(96));
}

}  // namespace
}  // namespace kx::rules
