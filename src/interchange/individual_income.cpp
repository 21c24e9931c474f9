// The income from individuals and from abroad of the declaration document
// ("rendPFTitular", "rendPFDependente"): the monthly matrix of the holder
// and of each dependent, its twelve months and its yearly totals.
#include <algorithm>
#include <array>
#include <stdexcept>

#include "interchange/element_helpers.h"
#include "domain/tax_year.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// The month in the form two_digits gives it, appended to a field stem such as "I2_1" to name that
// month's field.
std::string mm(int month) { return two_digits(month); }

// A linear search of the year's constants by name. A name that is not there is a program error
// thrown as std::logic_error, never read as zero.
Decimal tax_constant(std::string_view name) {
  for (const auto& [n, value] : tax_year().constants)
    if (n == name) return value;
  throw std::logic_error("no tax constant " + std::string(name));
}

// Shared by the holder's element and each dependent's "rendimentos". No entry has a source, so
// every value must arrive through pf_totals' Given, or attr_values throws.
constexpr AttrDecl kPFTotalsAttrs[] = {
    {"totalDarfPago", F::Money},  {"totalDependentes", F::Money},  {"totalExterior", F::Money},
    {"totalLivroCaixa", F::Money}, {"totalPensao", F::Money},       {"totalPessoaFisica", F::Money},
    {"totalPrevidencia", F::Money},
};
constexpr ElementDecl kRendPFTitular{"rendPFTitular", kPFTotalsAttrs};
constexpr ElementDecl kRendimentos{"rendimentos", kPFTotalsAttrs};
// The same seven totals with tipoItens in front; its "=" source is written as the text after the
// sign.
constexpr AttrDecl kRendPFDependenteAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.rendpf.ItemRendPFDependente"},
    {"totalDarfPago", F::Money},
    {"totalDependentes", F::Money},
    {"totalExterior", F::Money},
    {"totalLivroCaixa", F::Money},
    {"totalPensao", F::Money},
    {"totalPessoaFisica", F::Money},
    {"totalPrevidencia", F::Money},
};
constexpr ElementDecl kRendPFDependente{"rendPFDependente", kRendPFDependenteAttrs};
// The item's cpf is read from the dependent's own monthly row (CPFDEPEN). The "0" source is a
// one-term sum, so it writes zero in money form.
constexpr AttrDecl kPFDependenteItem[] = {{"cpf", F::Cpf, "CPFDEPEN"}, {"fooValoresPreenchidos", F::Money, "0"}};
// write_pf_month builds its values in exactly this order, so a change here must be made there too.
constexpr AttrDecl kPFMonthAttrs[] = {
    {"carneLeao", F::Money},  {"darfPago", F::Money}, {"dependentes", F::Money},
    {"exterior", F::Money},   {"livroCaixa", F::Money}, {"mes", F::Count},
    {"pensao", F::Money},     {"pessoaFisica", F::Money}, {"previdencia", F::Money},
};

// The monthly matrix: rows 1-12 the months, 13 the year; columns 1-9.
using Matrix = std::array<std::array<Decimal, 10>, 14>;

}  // namespace

namespace {

// The month element of the income from individuals; `column` maps each
// attribute to its column, 0 giving zero.
struct MonthColumns {
  // Each field is a matrix column from 1 to 9, or 0 for an attribute that is always written as
  // zero.
  int carne_leao, darf, dependents, abroad, cash_book, alimony, individuals, pension;
};

// The values are listed in kPFMonthAttrs order. "mes" is m - 1, so January is written as 0 and
// December as 11.
void write_pf_month(XmlWriter& w, int m, const Matrix& a, const MonthColumns& c) {
  const auto& row = a[static_cast<std::size_t>(m)];
  // Column 0 writes zero. This is how the dependents' matrix leaves "dependentes" and "pensao"
  // empty.
  auto col = [&](int k) { return money(k == 0 ? Decimal() : row[static_cast<std::size_t>(k)]); };
  const std::vector<std::string> values = {col(c.carne_leao), col(c.darf),     col(c.dependents),
                                           col(c.abroad),     col(c.cash_book), form_count(Decimal(m - 1)),
                                           col(c.alimony),    col(c.individuals), col(c.pension)};
  w.start(ElementDecl{month_name(m), kPFMonthAttrs}, values, Close::Empty);
}

// The seven totals in their order (darf, dependents, abroad, cash book, alimony, individuals, pension).
Given pf_totals(const Matrix& a, const MonthColumns& c) {
  // Row 13 holds the year, summed as rows 1-12 were filled. Column 9 is never added into it, and
  // no total reads it.
  const auto& year = a[13];
  auto col = [&](int k) { return money(k == 0 ? Decimal() : year[static_cast<std::size_t>(k)]); };
  return {{"totalDarfPago", col(c.darf)},         {"totalDependentes", col(c.dependents)},
          {"totalExterior", col(c.abroad)},       {"totalLivroCaixa", col(c.cash_book)},
          {"totalPensao", col(c.alimony)},        {"totalPessoaFisica", col(c.individuals)},
          {"totalPrevidencia", col(c.pension)}};
}

// Holder columns: 2 I2_1, 3 I2_2, 4 I2_3 (the three values of the holder's monthly row), 5 the
// dependents' deduction, 6 the P incomes, 7 payments 30-34, 8 received or the larger of received
// and paid, 9 paid.
constexpr MonthColumns kHolderColumns{9, 8, 5, 3, 4, 7, 2, 6};
// Dependent columns follow fill_dependent: t = 1..6 reads I2_1..I2_6, so 1 is individuals, 2
// abroad, 3 cash book, 4 pension, 5 darf and 6 carneLeao. Dependents and alimony are 0 and write
// zero.
constexpr MonthColumns kDependentColumns{6, 5, 0, 2, 3, 0, 1, 4};

// One dependent's monthly row into the matrix (rows 1-12 set, row 13
// added); true when any value is above zero.
bool fill_dependent(Matrix& a, const Fields& r, bool only_received) {
  // Rows 1-12 are overwritten and row 13 is added to. When one matrix takes several dependents,
  // its months end up holding the last dependent, while row 13 sums them all; only row 13 of such
  // a matrix is read.
  bool any = false;
  for (int m = 1; m <= 12; ++m) {
    for (int t = 1; t <= 6; ++t) {
      Decimal value = r.number("I2_" + std::to_string(t) + mm(m));
      // Unless only received amounts count, column 5 takes the larger of I2_5 and I2_6. For
      // example, received 100 and paid 150 gives 150.
      if (t == 5 && !only_received) value = std::max(value, r.number("I2_6" + mm(m)));
      a[static_cast<std::size_t>(m)][static_cast<std::size_t>(t)] = value;
      a[13][static_cast<std::size_t>(t)] += value;
      // A value in any of the six columns counts, including I2_6 in column 6.
      if (above_zero(value)) any = true;
    }
  }
  return any;
}

}  // namespace

void rend_pf_titular(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  Matrix a{};
  // Adds a value both to its month and to the year row, so the totals always match the months
  // built this way.
  auto add = [&](int m, int column, const Decimal& value) {
    a[static_cast<std::size_t>(m)][static_cast<std::size_t>(column)] += value;
    a[13][static_cast<std::size_t>(column)] += value;
  };
  // Incomes of kind "P" whose I1_11 does not read "N" add their monthly I1_4 values into column 6.
  for (const Fields& r : ex.rows->incomes)
    if (of_kind(r, "P") && !is(r, "I1_11", "N"))
      for (int m = 1; m <= 12; ++m) add(m, 6, r.number("I1_4" + mm(m)));
  for (const Fields& p : ex.rows->payments) {
    // Payment codes 30 to 34 add their monthly I6_4 values into column 7.
    const int code = int_of(p.number("I6_3"));
    if (code >= 30 && code <= 34)
      for (int m = 1; m <= 12; ++m) add(m, 7, p.number("I6_4" + mm(m)));
  }
  // ex.dependents counts persons with codes below 97. For example, 2 dependents give twice
  // NVALDEPEN per qualifying month.
  const Decimal per_dependent = Decimal(ex.dependents) * tax_constant("NVALDEPEN");
  const bool only_received = v.logical("SO_REC");
  for (const Fields& r : ex.rows->monthly) {
    // Rows with a dependent's CPF belong to rend_pf_dependente. The remaining rows are assigned,
    // not added, into the months, while row 13 adds each of them.
    if (!is_blank(r.text("CPFDEPEN"))) continue;
    for (int m = 1; m <= 12; ++m) {
      auto& row = a[static_cast<std::size_t>(m)];
      for (int c = 2; c <= 4; ++c) {
        row[static_cast<std::size_t>(c)] = r.number("I2_" + std::to_string(c - 1) + mm(m));
        a[13][static_cast<std::size_t>(c)] += row[static_cast<std::size_t>(c)];
      }
      // The deduction for dependents applies only in a month where column 2 or 3 is above zero.
      row[5] = above_zero(row[2]) || above_zero(row[3]) ? per_dependent : Decimal();
      a[13][5] += row[5];
      const Decimal received = r.number("I2_5" + mm(m)), paid = r.number("I2_6" + mm(m));
      // Column 9 takes the paid amount as it is. Column 8 depends on SO_REC: received alone, or
      // the larger of received and paid.
      row[9] = paid;
      row[8] = only_received ? received : std::max(received, paid);
      a[13][8] += row[8];
    }
  }
  // The totals go on the start tag, so the whole matrix must be filled before anything is written.
  // The twelve month elements follow, and then the element is closed.
  write_element(w, kRendPFTitular, no_fields(), Close::Open, pf_totals(a, kHolderColumns));
  for (int m = 1; m <= 12; ++m) write_pf_month(w, m, a, kHolderColumns);
  w.end(kRendPFTitular.name);
}

void rend_pf_dependente(XmlWriter& w, const Export& ex) {
  // With no persons at all, the element is self-closed and every total is zero.
  if (ex.persons.empty()) {
    write_element(w, kRendPFDependente, no_fields(), Close::Empty, pf_totals(Matrix{}, kDependentColumns));
    return;
  }
  const bool only_received = ex.session->logical("SO_REC");
  Matrix all{};
  bool any = false;
  // The first pass only sums every dependent into row 13 and records whether any dependent has a
  // value above zero. The start tag needs those totals before any item is written.
  for (const Fields& r : ex.rows->monthly)
    if (!is_blank(r.text("CPFDEPEN")) && fill_dependent(all, r, only_received)) any = true;
  write_element(w, kRendPFDependente, no_fields(), Close::Open, pf_totals(all, kDependentColumns));
  if (any) {
    // The second pass builds each dependent's own matrix from zero and skips a dependent whose
    // values are all zero or below. Each item then nests "rendimentos" with its totals and its
    // twelve months.
    for (const Fields& r : ex.rows->monthly) {
      if (is_blank(r.text("CPFDEPEN"))) continue;
      Matrix a{};
      if (!fill_dependent(a, r, only_received)) continue;
      write_element(w, item(kPFDependenteItem), r, Close::Open);
      write_element(w, kRendimentos, no_fields(), Close::Open, pf_totals(a, kDependentColumns));
      for (int m = 1; m <= 12; ++m) write_pf_month(w, m, a, kDependentColumns);
      w.end(kRendimentos.name);
      w.end("item");
    }
  }
  w.end(kRendPFDependente.name);
}

}  // namespace sections
}  // namespace kx
