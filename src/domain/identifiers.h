// Identifiers of people and entities: CPF, CNPJ, NIT and receipt numbers.
// The verdicts are pure functions (text in, accepted or not with the lines
// of the message to show); the VAL_* wrappers of shell/identifiers.h show
// the message in a box for the fields that call them.
//
// A CPF field holds 11 digits: the first 9 are the base, the 10th and 11th
// the check digits.  A CNPJ holds 12 + 2.  Texts are CP850.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct IdVerdict {
  bool accepted = false;
  std::vector<std::string> message;  // the lines to show; empty: refused (or accepted) silently
};

// The two check digits of a 9-digit CPF base and of a 12-digit CNPJ base.
std::string cpf_check_digits(std::string_view base9);
std::string cnpj_check_digits(std::string_view base12);
// MODULO_11: one check digit of a receipt number ("" for an empty text).
std::string MODULO_11(std::string_view digits);
// The two check digits of a receipt's ten digits.
std::string receipt_check_digits(std::string_view ten);

IdVerdict check_cpf(std::string_view number, bool required);
IdVerdict check_cnpj(std::string_view number, bool required);
IdVerdict check_nit(std::string_view number);
// CPFCGC: a text that may hold either, told apart by its punctuation.  A "."
// in position 10 is a NIT and is checked as one; a CPF needs exactly 11
// digits and a CNPJ 14.
IdVerdict check_cpf_or_cnpj(std::string_view text, bool required);

// TIRA_PONTO: the digits of the trimmed text (one blank when none).
std::string TIRA_PONTO(std::string_view text);
// CONTAPONTO: 14 digits punctuated as a CNPJ, 11 as a CPF, else unchanged.
std::string CONTAPONTO(std::string_view text);

// How the beneficiary's number of a payment is punctuated (POEPONTO mode 1).
enum class IdKind { Cnpj, Cpf, Nit, ByLength };
IdKind payment_id_kind(int payment_code);
// POEPONTO: a text already punctuated (position 3 ".", position 4 "." or
// blank) is returned as it is; otherwise `kind` chooses the form.
std::string POEPONTO(std::string_view text, IdKind kind = IdKind::ByLength);

}  // namespace kx
