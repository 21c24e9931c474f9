/*
 * Prints the contributor register as address labels, one summary line each, or a complete entry
 * each, through a PrintOutput. register_includes filters the entries and sort_register orders
 * them; RegisterPrinter then takes them one at a time through print() and ends with finish(). The
 * printer keeps the current row and a count of what it has printed. On the two list forms, row 0
 * means a new page, where the header is printed when `several` is set, and passing a row limit
 * closes the page with the count block.
 */
#include "print/register.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/core/value.h"
#include "platform/printing/print_output.h"

namespace kx {
namespace {

using namespace kx::literals;

// Rows of the lists: a summary line on a row past this one, or a complete
// entry ending past this one, closes the page with the count block.
constexpr int kSummaryLastRow = 60 - 5;
// The summary closes its page once a line lands past row 55, and a complete entry when it ends
// past row 52.
constexpr int kCompleteLastRow = 60 - 8;
// A complement that would take the label's street line past this column
// goes to the next line.
constexpr int kLabelStreetWidth = 53;

// The amounts of the complete entry: every digit of a money field (N 12,2).
constexpr std::string_view kAmountPicture = "@EZ 999,999,999.99";
// The caption starts at 38 and the 14-character amount at 50, which makes it end at column 63.
constexpr int kTaxCaptionCol = 38;
constexpr int kTaxAmountCol = 50;

// The text goes at column 10 and the count at column 40.
constexpr std::string_view kCountText = "Total de contribuintes....";

std::string cpf_text(const std::string& cpf) { return transform(Value(cpf), "@R 999.999.999-99"); }

std::string phone_text(const std::string& phone) {
  // A blank phone or postcode gives empty text, so put writes nothing for it.
  return is_blank(phone) ? std::string() : transform(Value(phone), "@R #9999-9999");
}

std::string postcode_text(const std::string& cep) {
  return is_blank(cep) ? std::string() : transform(Value(cep), "@r 99999-999");
}

// Two digits, blank when 0.
std::string status_code(int status) { return status == 0 ? std::string() : padl(std::to_string(status), 2); }

// At least `width` digits wide, right-aligned; wider rather than cut.
std::string number(int n, int width) { return padl(std::to_string(n), std::max<int>(width, std::to_string(n).size())); }

// The non-blank pieces, trimmed, joined by one blank.
std::string joined(std::initializer_list<std::string_view> pieces) {
  // Example: joined({" RUA X ", "", "10"}) gives "RUA X 10"; all-blank pieces give "".
  std::string out;
  for (std::string_view p : pieces) {
    std::string t = trim(p);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// A group's name is trimmed and appended to "GRUPO ".
std::string coverage_text(const RegisterSettings& s) {
  switch (s.coverage) {
    case Coverage::Marked: return "PARCIAL";
    case Coverage::Folder: return "TOTAL";
    case Coverage::AllFolders: return "TODAS PASTAS";
    case Coverage::Group: return "GRUPO " + trim(s.group);
  }
  return {};
}

std::string status_and_tax_text(const RegisterSettings& s) {
  // Both bounds 0 means no status filter. Example: 1 and 5 gives "COM OS ESTATUS  1 ATE  5", since
  // number pads to two digits.
  std::string out = s.status_from == 0 && s.status_to == 0
                        ? std::string("INDEPENDENTE DO ESTATUS")
                        : "COM OS ESTATUS " + number(s.status_from, 2) + " ATE " + number(s.status_to, 2);
  switch (s.tax_filter) {
    case 2: out += " E OS ISENTOS DO IMPOSTO"; break;
    case 3: out += " E COM DEVOLUÇAO DO IMPOSTO"_cp; break;
    case 4: out += " E COM IMPOSTO A PAGAR"; break;
    default: out += " E INDEPENDENTE DO IMPOSTO"; break;
  }
  return out;
}

std::string birth_month_text(const RegisterSettings& s) {
  // Both 0 reads as ordered by month, the same month names one month, and otherwise the range is
  // named.
  if (s.month_from == 0 && s.month_to == 0) return "ORGANIZADO PELO MES DE NASCIMENTO";
  if (s.month_from == s.month_to) return "NASCIDAS NO MES DE " + std::string(register_month(s.month_from));
  return "NASCIDAS ENTRE OS MESES DE " + std::string(register_month(s.month_from)) + " E " +
         std::string(register_month(s.month_to));
}

}  // namespace

std::string_view register_month(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "JANEIRO", "FEVEREIRO", "MARCO",    "ABRIL",   "MAIO",     "JUNHO",
      "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
  // A month outside 1-12 gives an empty view.
  return month >= 1 && month <= 12 ? kNames[static_cast<std::size_t>(month - 1)] : std::string_view{};
}

bool register_includes(const RegisterEntry& e, const RegisterSettings& s) {
  // The status range is applied only when a bound is non-zero, and it is inclusive. Tax filter 2
  // keeps a zero imppgre, 3 a negative one and 4 a positive one. The birth-month range applies
  // only to order 4 with a non-zero bound.
  if ((s.status_from != 0 || s.status_to != 0) && (e.estatus < s.status_from || e.estatus > s.status_to))
    return false;
  switch (s.tax_filter) {
    case 2: if (e.imppgre.sign() != 0) return false; break;
    case 3: if (e.imppgre.sign() >= 0) return false; break;
    case 4: if (e.imppgre.sign() <= 0) return false; break;
    default: break;
  }
  if (s.order == 4 && (s.month_from != 0 || s.month_to != 0)) {
    const int m = e.nascimento.month();
    if (m < s.month_from || m > s.month_to) return false;
  }
  return true;
}

void sort_register(std::vector<RegisterEntry>& entries, int order) {
  // The sort is stable, so entries with equal keys keep the order they came in; an order outside
  // 1-6 leaves the vector as it is.
  auto by = [&entries](auto key) {
    std::stable_sort(entries.begin(), entries.end(),
                     [&key](const RegisterEntry& a, const RegisterEntry& b) { return key(a) < key(b); });
  };
  switch (order) {
    case 1: by([](const RegisterEntry& e) { return e.cpf; }); break;
    case 2: by([](const RegisterEntry& e) { return cp850::upper(e.nome); }); break;
    case 3: by([](const RegisterEntry& e) { return e.estatus; }); break;
    case 4: by([](const RegisterEntry& e) { return e.nascimento.month(); }); break;
    case 5: by([](const RegisterEntry& e) { return e.imppgre; }); break;
    case 6: by([](const RegisterEntry& e) { return e.valorec; }); break;
    default: break;
  }
}

RegisterPrinter::RegisterPrinter(PrintOutput& out, RegisterSettings settings)
    : out_(out), s_(std::move(settings)) {
  // Labels start at the top row (never below 0). The lists start at row 0, which makes the first
  // entry print the header when `several` is set.
  row_ = s_.form == RegisterForm::Labels ? std::max(s_.top, 0) : 0;
}

// 80 dashes for "NAO DOS", 79 otherwise.
std::string RegisterPrinter::separator() const { return std::string(s_.nao_dos ? 80 : 79, '-'); }

void RegisterPrinter::put(int row, int col, std::string_view text) {
  // Trailing blanks are cut, and text left empty is not sent at all.
  const std::string t = rtrim(text);
  if (!t.empty()) (void)out_.at(row, col, t);
}

// The empty write places the output at the row's column 0, so the raw pitch bytes go there.
void RegisterPrinter::pitch(int row, std::string_view bytes) {
  (void)out_.at(row, 0, "");
  (void)out_.raw(bytes);
}

Status RegisterPrinter::print(const RegisterEntry& e) {
  switch (s_.form) {
    case RegisterForm::Labels: label(e); break;
    case RegisterForm::Summary: summary_line(e); break;
    case RegisterForm::Complete: complete_entry(e); break;
  }
  // The output's status is returned after each entry, so the caller sees a failure on the entry
  // that caused it.
  return out_.status();
}

Status RegisterPrinter::finish(bool whole_listing) {
  // With nothing printed there is nothing to close. Labels only switch back to the normal pitch
  // when they were condensed. A summary gets its closing separator, and the whole listing's count
  // block needs no separator before it.
  if (printed_ == 0) return out_.status();
  if (s_.form == RegisterForm::Labels) {
    if (s_.condensed) (void)out_.raw(s_.normal);
    return out_.status();
  }
  if (row_ == 0) return out_.status();  // the page was just closed with its count
  if (s_.form == RegisterForm::Summary) {
    pitch(row_, s_.normal);
    put(row_++, 0, separator());
  }
  if (whole_listing) count_block(false);
  return out_.status();
}

// Example: a summary in order 4 takes 7 rows, so the first line lands on row 7; a complete listing
// in another order takes 4.
void RegisterPrinter::header() {
  const bool summary = s_.form == RegisterForm::Summary;
  int r = 0;
  pitch(r, s_.normal);
  put(r++, 0, separator());
  put(r++, 0, "RELACAO " + coverage_text(s_) + (summary ? "/RESUMIDO" : "/COMPLETO") + " DE PESSOAS NA PASTA " +
                  rtrim(s_.folder));
  put(r++, 0, status_and_tax_text(s_));
  if (s_.order == 4) put(r++, 0, birth_month_text(s_));
  put(r++, 0, separator());
  if (summary) {
    put(r++, 10, "Nome" + space(25) + "      CPF       Telefone    Situacao");
    put(r++, 0, separator());
  }
  row_ = r;
}

// Summary lines end without a separator, so they ask for one before the count.
void RegisterPrinter::count_block(bool leading_separator) {
  if (leading_separator) put(row_++, 0, separator());
  put(row_, 10, kCountText);
  put(row_++, 40, number(printed_, 3));
  put(row_++, 0, separator());
  row_ = 0;  // a new page: the next line sends the form feed
}

// Labels print at margin + 1, and the pitch is sent only before the first label.
void RegisterPrinter::label(const RegisterEntry& e) {
  const int first = row_;
  const int col = std::max(s_.margin, 0) + 1;
  if (!pitch_sent_) {
    pitch(first, s_.condensed ? s_.condensed_pitch : s_.normal);
    pitch_sent_ = true;
  }
  std::vector<std::string> lines;
  lines.push_back(rtrim(e.nome));
  const std::string street = trim(e.tipoend) + " " + trim(e.endereco) + "," + trim(e.numero) + " ";
  const std::string complement = trim(e.complem), district = trim(e.bairro);
  // A complement that would push the street past 53 characters moves down beside the district.
  // Example: a 50-character street with a 5-character complement makes 55, so it splits.
  if (!complement.empty() && static_cast<int>(street.size() + complement.size()) > kLabelStreetWidth) {
    lines.push_back(street);
    lines.push_back(joined({complement, district}));
  } else {
    lines.push_back(street + complement);
    if (!district.empty()) lines.push_back(district);
  }
  lines.push_back(trim(e.municipio) + " - " + trim(e.uf));
  lines.push_back(postcode_text(e.cep));
  for (std::size_t i = 0; i < lines.size(); ++i) put(first + static_cast<int>(i), col, lines[i]);
  ++printed_;

  const int lines_per_label = std::max(s_.label_lines, 1);
  int next = first + lines_per_label;
  // In "NAO DOS", a label that would not fit goes back to the top. Example: top 0, 6 lines, 66
  // page lines: from row 54 the next is 60 (66 fits), from 60 it is 66, and 72 > 66 sends it to
  // row 0.
  if (s_.nao_dos && next + lines_per_label > s_.page_lines) next = std::max(s_.top, 0);
  row_ = next;
}

void RegisterPrinter::summary_line(const RegisterEntry& e) {
  // The header is printed only for several contributors, at the start of a page.
  if (s_.several && row_ == 0) header();
  put(row_, 0, left(e.nome, 37));
  put(row_, 38, cpf_text(e.cpf));
  put(row_, 53, phone_text(e.telefo));
  put(row_, 63, status_code(e.estatus));
  put(row_, 66, e.status_text);
  ++row_;
  ++printed_;
  // Example: a line printed on row 55 leaves row_ at 56, which closes the page.
  if (row_ > kSummaryLastRow) count_block(true);
}

void RegisterPrinter::complete_entry(const RegisterEntry& e) {
  if (s_.several && row_ == 0) header();
  int r = row_;

  put(r, 1, cpf_text(e.cpf));
  put(r, 25, status_code(e.estatus));
  put(r++, 29, e.status_text);

  const std::string name = rtrim(e.nome);
  put(r, 1, name);
  // The phone goes two columns after the trimmed name.
  put(r++, 1 + static_cast<int>(name.size()) + 2, phone_text(e.telefo));

  put(r++, 1, joined({e.tipoend, e.endereco, e.numero, e.complem}));

  const std::string place =
      rtrim(trim(e.bairro) + " - " + joined({postcode_text(e.cep), e.municipio, e.uf}));
  put(r, 1, place);
  // The birth date goes two columns after the place line.
  if (!e.nascimento.is_empty()) put(r, 1 + static_cast<int>(place.size()) + 2, e.nascimento.dmy());
  ++r;

  // The notice is shown when the birth month is this month.
  if (!e.nascimento.is_empty() && e.nascimento.month() == s_.today.month())
    put(r, 1, "Atencao! Aniversario nesse mes");
  // The amount takes every digit its field holds (N 12,2), ending at column
  // 63 as the quota count starts at 67; the caption stands before it.
  if (e.imppgre.sign() > 0) {
    put(r, kTaxCaptionCol, "Imp. devido");
    put(r, kTaxAmountCol, transform(Value(e.imppgre), kAmountPicture));
    put(r, 67, std::to_string(e.qtd_quota));
    put(r, 69, e.qtd_quota > 1 ? "Quotas" : "Quota");
  } else if (e.imppgre.sign() < 0) {
    put(r, kTaxCaptionCol, "Restituicao");
    put(r, kTaxAmountCol, transform(Value(-e.imppgre), kAmountPicture));
  } else {
    put(r, kTaxCaptionCol, "Isento");
  }
  ++r;

  // "Valor Cobrado" is printed only for a non-zero value, and the access line only when there is a
  // password or a non-zero code.
  if (!e.valorec.is_zero()) {
    put(r, 10, "Valor Cobrado");
    put(r++, 31, transform(Value(e.valorec), kAmountPicture));
  }
  if (!is_blank(e.senacesso) || !e.codacesso.is_zero()) {
    put(r, 10, "Senha acesso");
    put(r, 23, e.senacesso);
    put(r, 40, "Codigo");
    put(r++, 47, transform(Value(e.codacesso), "@Z 999999999999"));
  }
  put(r++, 0, separator());

  row_ = r;
  ++printed_;
  // The entry ends with a separator: the count block needs no other before it.
  if (row_ > kCompleteLastRow) count_block(false);
}

}  // namespace kx
