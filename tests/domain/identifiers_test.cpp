/*
 * Tests the check-digit verdicts for CPF, CNPJ and NIT and the mixed check that picks the form
 * from the typed text, comparing whether each is accepted and the last message line. It also tests
 * the punctuation helpers, which format digits by payment code or by length and strip punctuation
 * back out. Expected messages go through the _cp literal so they compare in the encoding the
 * verdicts carry.
 */
#include "domain/identifiers.h"

#include <gtest/gtest.h>

#include "platform/core/cp850.h"
#include "platform/core/text.h"

namespace kx {
namespace {

TEST(Identifiers, CheckDigitsOfEveryKind) {
  struct Case {
    const char* what;
    IdVerdict verdict;
    bool accepted;
    std::string last_line;  // "" = no message
  };
  // The closing line every malformed mixed input shares; it lists both accepted forms.
  const std::string wrong_form = "CPF=nnn.nnn.nnn-nn CNPJ=nn.nnn.nnn/nnnn-nn ";
  // A required field left blank is refused with no message, while an optional empty one is
  // accepted; a base with blanks among its digits is reported as incomplete.
  const Case cases[] = {
      {"CPF right", check_cpf("11144477735", true), true, ""},
      {"CPF wrong", check_cpf("11144477736", true), false, std::string("O dígito correto deve ser:35"_cp)},
      {"CPF first digit 10", check_cpf("97124171407", true), true, ""},
      {"CPF first digit 10 wrong", check_cpf("97124171409", true), false, std::string("O dígito correto deve ser:07"_cp)},
      {"CPF repeated digit", check_cpf("00000000000", true), true, ""},
      {"CPF short base", check_cpf("1114447  35", true), false, std::string("ATENÇÃO! CPF está incompleto."_cp)},
      {"CPF empty required", check_cpf("           ", true), false, ""},
      {"CPF empty optional", check_cpf("", false), true, ""},
      {"CNPJ right", check_cnpj("11222333000181", true), true, ""},
      {"CNPJ wrong", check_cnpj("11222333000180", true), false, std::string("O dígito correto deve ser: 81"_cp)},
      {"NIT right", check_nit("170.00000.00-5"), true, ""},
      {"NIT bare", check_nit("17000000005"), true, ""},
      {"NIT wrong", check_nit("170.00000.00-4"), false, std::string("até a última coluna. "_cp)},
      {"NIT short", check_nit("1700000000"), false, std::string("ATENÇÃO! o NIT do empregado está errado "_cp)},
      {"mixed CPF", check_cpf_or_cnpj("111.444.777-35    ", true), true, ""},
      {"mixed CNPJ", check_cpf_or_cnpj("11.222.333/0001-81", true), true, ""},
      {"mixed CNPJ wrong", check_cpf_or_cnpj("11.222.333/0001-80", true), false,
       std::string("O dígito correto deve ser: 81"_cp)},
      {"mixed ten digits", check_cpf_or_cnpj("1234567890", true), false, wrong_form},
      {"mixed short base", check_cpf_or_cnpj("111.444.77", true), false, std::string("ATENÇÃO! CPF está incompleto."_cp)},
      {"mixed NIT", check_cpf_or_cnpj("170.00000.00-5", true), true, ""},
      {"mixed NIT wrong", check_cpf_or_cnpj("170.00000.00-4", true), false, std::string("até a última coluna. "_cp)},
      {"mixed 14 digits as CPF", check_cpf_or_cnpj(POEPONTO("11144477735123", payment_id_kind(9)), true), false,
       wrong_form},
      {"mixed letters", check_cpf_or_cnpj("111.444.77A-35", true), false, wrong_form},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.verdict.accepted, c.accepted);
    // An empty message compares as "", so the accepted cases also prove that no message was
    // produced.
    EXPECT_EQ(c.verdict.message.empty() ? std::string() : c.verdict.message.back(), c.last_line);
  }
  // The ten-digit refusal carries four message lines, ending in the wrong-form line.
  EXPECT_EQ(check_cpf_or_cnpj("1234567890", true).message.size(), 4u);
  // The first line names the typed CPF in punctuated form.
  EXPECT_EQ(check_cpf("11144477736", true).message.front(), "ATENÇÃO! CPF 111.444.777-36 está incorreto. "_cp);
  EXPECT_EQ(receipt_check_digits("1234567890"), "91");
  EXPECT_EQ(MODULO_11(""), "");
}

TEST(Identifiers, PunctuationByPaymentCodeOrLength) {
  EXPECT_EQ(POEPONTO("17000000005", payment_id_kind(50)), "170.00000.00-5    ");
  EXPECT_EQ(POEPONTO("11222333000181", payment_id_kind(1)), "11.222.333/0001-81");
  EXPECT_EQ(POEPONTO("11144477735", payment_id_kind(10)), "111.444.777-35    ");
  EXPECT_EQ(POEPONTO("11144477735"), "111.444.777-35    ");
  EXPECT_EQ(POEPONTO("11222333000181", payment_id_kind(99)), "11.222.333/0001-81");
  // Lengths other than those of the known identifiers come back as they were, and so does text
  // that is already punctuated.
  EXPECT_EQ(POEPONTO("123"), "123");                                   // another length: unchanged
  EXPECT_EQ(POEPONTO("111.444.777-35"), "111.444.777-35");             // already punctuated
  EXPECT_EQ(CONTAPONTO("11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(TIRA_PONTO(" 111.444.777-35 "), "11144477735");
  // Stripping text that leaves no characters yields a single blank, not an empty string.
  EXPECT_EQ(TIRA_PONTO("--"), " ");
  // The NIT typed bare under code 50 is punctuated, then accepted.
  EXPECT_TRUE(check_cpf_or_cnpj(POEPONTO("17000000005", payment_id_kind(50)), true).accepted);
}

}  // namespace
}  // namespace kx
