/*
 * Computes and checks the check digits of CPF (two digits from nine), CNPJ (two from twelve), NIT
 * and receipt numbers, and punctuates or strips identifiers. The check functions return an
 * IdVerdict: a validity flag and the message lines to show. check_cpf_or_cnpj reads the separators
 * of a typed form to choose NIT, CPF or CNPJ, strips it to digits with TIRA_PONTO and passes it to
 * the matching check.
 */
#include "domain/identifiers.h"

#include <algorithm>

#include "platform/core/cp850.h"
#include "platform/core/text.h"

namespace kx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
int digit(char c) { return c - '0'; }
bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// Positions are 1-based; a position past the end reads as a blank.
char at(std::string_view s, std::size_t position) { return position <= s.size() ? s[position - 1] : ' '; }

}  // namespace

// Needs at least nine digit characters. Example: "111111111" gives s1 = s2 = 45, 45 % 11 = 1, so
// "11".
std::string cpf_check_digits(std::string_view base) {
  int s1 = 0, s2 = 0;
  for (int i = 1; i <= 9; ++i) {
    s1 += digit(base[static_cast<std::size_t>(i - 1)]) * i;
    s2 += digit(base[static_cast<std::size_t>(9 - i)]) * i;
  }
  int d1 = s1 % 11;
  if (d1 == 10) {
    d1 = 0;
    s2 += 9;
  }
  int d2 = s2 % 11;
  if (d2 == 10) d2 = 0;
  return {static_cast<char>('0' + d1), static_cast<char>('0' + d2)};
}

std::string cnpj_check_digits(std::string_view base) {
  static constexpr int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
  // A remainder of 0 or 1 gives digit 0; otherwise the digit is 11 - remainder.
  auto rule = [](int sum) {
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
  };
  int s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    s1 += digit(base[i]) * w1[i];
    s2 += digit(base[i]) * w2[i];
  }
  const int d1 = rule(s1);
  // The first digit enters the second sum with weight 2, after the twelve base digits.
  const int d2 = rule(s2 + 2 * d1);
  return {static_cast<char>('0' + d1), static_cast<char>('0' + d2)};
}

// Weights run from n + 1 down to 2, left to right. A result of 10 or 11 becomes 0. Example: "12"
// gives 1x3 + 2x2 = 7, so 11 - 7 = 4.
std::string MODULO_11(std::string_view digits) {
  if (digits.empty()) return {};
  const int n = static_cast<int>(digits.size());
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += digit(digits[static_cast<std::size_t>(i)]) * (n + 1 - i);
  int d = 11 - sum % 11;
  if (d > 9) d = 0;
  return std::string(1, static_cast<char>('0' + d));
}

std::string receipt_check_digits(std::string_view ten) {
  const std::string first = MODULO_11(ten);
  // The second digit is taken over the ten digits plus the first check digit, so its weights start
  // at 12.
  return first + MODULO_11(std::string(ten) + first);
}

IdVerdict check_cpf(std::string_view number, bool required) {
  // Blank input is valid only when not required, and carries no message.
  if (trim(number).empty()) return {!required, {}};
  const std::string base = trim(number.substr(0, std::min<std::size_t>(9, number.size())));
  if (base.size() < 9 || !all_digits(base)) return {false, {S("ATENÇÃO! CPF está incompleto."_cp)}};
  // Input shorter than 11 characters leaves `typed` empty, which never equals the two computed
  // digits. It is then reported as incorrect, with the right digits shown.
  const std::string typed = number.size() >= 11 ? std::string(number.substr(9, 2)) : std::string();
  const std::string right = cpf_check_digits(base);
  if (typed == right) return {true, {}};
  return {false,
          {S("ATENÇÃO! CPF "_cp) + trim(CONTAPONTO(trim(number))) + S(" está incorreto. "_cp),
           S("O dígito correto deve ser:"_cp) + right}};
}

IdVerdict check_cnpj(std::string_view number, bool required) {
  if (trim(number).empty()) return {!required, {}};
  const std::string base = trim(number.substr(0, std::min<std::size_t>(12, number.size())));
  if (base.size() < 12 || !all_digits(base)) return {false, {S("ATENÇÃO! CNPJ está incompleto. "_cp)}};
  const std::string typed = number.size() >= 14 ? std::string(number.substr(12, 2)) : std::string();
  const std::string right = cnpj_check_digits(base);
  if (typed == right) return {true, {}};
  return {false,
          {S("ATENÇÃO! CNPJ "_cp) + trim(CONTAPONTO(trim(number))) + S(" está incorreto."_cp),
           S("O dígito correto deve ser: "_cp) + right}};
}

IdVerdict check_nit(std::string_view number) {
  // A blank NIT is always accepted; no required flag applies.
  if (trim(number).empty()) return {true, {}};
  const std::string d = TIRA_PONTO(number);
  if (d.size() != 11) return {false, {S("ATENÇÃO! o NIT do empregado está errado "_cp)}};
  static constexpr int w[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int sum = 0;
  for (std::size_t i = 0; i < 10; ++i) sum += digit(d[i]) * w[i];
  const int r = sum % 11;
  const int check = r < 2 ? 0 : 11 - r;
  if (digit(d[10]) == check) return {true, {}};
  return {false,
          {S("ATENÇÃO! NIT está incorreto. "_cp), "Para digitar o CPF use seta direita",
           S("até a última coluna. "_cp)}};
}

IdVerdict check_cpf_or_cnpj(std::string_view text_in, bool required) {
  const std::string text = rtrim(text_in);
  if (trim(text).empty()) return {!required, {}};
  // A separator at position 10 marks the NIT form, checked before CPF or CNPJ.
  if (at(text, 10) == '.') return check_nit(text);
  const std::vector<std::string> wrong = {
      S("ATENÇÃO!! Digite o CPF/CNPJ com nro. correto"_cp),
      S("de dígitos CPF=11 e CNPJ=14 ou coloque os   "_cp),
      "sinais separadores no lugar correto.Exemplo:", "CPF=nnn.nnn.nnn-nn CNPJ=nn.nnn.nnn/nnnn-nn "};
  const bool cpf = at(text, 4) == '.' || at(text, 4) == ' ';
  const bool cnpj = !cpf && at(text, 3) == '.';
  if (!cpf && !cnpj) return {false, wrong};
  // Only digits and the separators of the form; more digits than the form
  // holds are wrong, never cut.
  for (char c : trim(text))
    if (!is_digit(c) && c != '.' && c != '-' && c != '/' && c != ' ') return {false, wrong};
  const std::string digits = TIRA_PONTO(text);
  if (digits.size() > (cpf ? 11u : 14u)) return {false, wrong};
  // The two appended blanks make nine or twelve bare digits long enough to reach the digit
  // comparison. They then fail as incorrect and show the right digits, instead of failing as
  // incomplete.
  return cpf ? check_cpf(digits + "  ", required) : check_cnpj(digits + "  ", required);
}

std::string TIRA_PONTO(std::string_view text) {
  std::string out;
  for (char c : trim(text))
    if (is_digit(c)) out += c;
  // Returns a single blank when there are no digits, so the result is never empty.
  return out.empty() ? std::string(" ") : out;
}

std::string CONTAPONTO(std::string_view text) { return POEPONTO(text, IdKind::ByLength); }

IdKind payment_id_kind(int code) {
  switch (code) {
    case 1: case 21: case 26: case 36: case 38: case 40: case 41: case 42: case 43: case 98:
      return IdKind::Cnpj;
    case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 30: case 31: case 33: case 34: case 66:
    case 76: case 80: case 81: case 94:
      return IdKind::Cpf;
    case 50:
      return IdKind::Nit;
    default:
      return IdKind::ByLength;
  }
}

std::string POEPONTO(std::string_view text_in, IdKind kind) {
  const std::string text(text_in);
  // Text already punctuated is returned unchanged. The size test is needed because `at` also reads
  // a blank past the end of shorter text.
  if (at(text, 3) == '.' || at(text, 4) == '.' || (text.size() >= 4 && at(text, 4) == ' ')) return text;
  const std::string t = trim(text);
  auto punctuate = [&](std::initializer_list<std::pair<std::size_t, char>> marks) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      out += t[i];
      for (auto [after, mark] : marks)
        if (i + 1 == after && i + 1 < t.size()) out += mark;
    }
    return out;
  };
  // With ByLength, 14 characters mean CNPJ and 11 mean CPF. Any other length is returned as given.
  if (kind == IdKind::ByLength) kind = t.size() == 14 ? IdKind::Cnpj : t.size() == 11 ? IdKind::Cpf : IdKind::ByLength;
  switch (kind) {
    case IdKind::Cnpj: return punctuate({{2, '.'}, {5, '.'}, {8, '/'}, {12, '-'}});
    // Example: "12345678901" becomes "123.456.789-01" plus four blanks, the 18-character width of
    // a punctuated CNPJ.
    case IdKind::Cpf: return punctuate({{3, '.'}, {6, '.'}, {9, '-'}}) + "    ";
    case IdKind::Nit: return punctuate({{3, '.'}, {8, '.'}, {10, '-'}}) + "    ";
    case IdKind::ByLength: break;
  }
  return text;
}

}  // namespace kx
