// The payments and deductions of the declaration document ("pagamentos"): each
// payment under its written code, with the dependent or alimony recipient it
// names and its non-deductible part.
#include <algorithm>
#include <utility>

#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// These are read through ex.values(), so I13_24T, I13_11T, I13_13T, I13_14 and I13_15 come from
// the recomputed totals, not the session. totalPensaoCartoral and ultimoIndiceGerado have no
// source and are given by pagamentos.
constexpr AttrDecl kPagamentosAttrs[] = {
    {"tipoItens", F::Literal, "=serpro.ppgd.irpf.pagamentos.Pagamento"},
    {"totalContribEmpregadoDomestico", F::Money, "I13_24T"},
    {"totalContribuicaoFAPI", F::Money, "I13_11T"},
    {"totalDeducoesInstrucao", F::Money, "I13_13T"},
    {"totalDespesasMedicas", F::Money, "I13_14"},
    {"totalPensao", F::Money, "I13_15"},
    {"totalPensaoCartoral", F::Money},
    {"ultimoIndiceGerado", F::Plain},
};
constexpr ElementDecl kPagamentos{"pagamentos", kPagamentosAttrs};
// Only valorPago has a source (I6_4 of the payment row). Every other attribute must be in the
// Given list, or attr_values throws.
constexpr AttrDecl kPagamentoItem[] = {
    {"codigo", F::Raw},
    {"cpfAlimentando", F::Cpf},
    {"cpfDependente", F::Cpf},
    {"dependenteOuAlimentando", F::Text},
    {"indice", F::Plain},
    {"niBeneficiario", F::Raw},
    {"nitEmpregadoDomestico", F::Raw},
    {"nomeBeneficiario", F::Text},
    {"parcelaNaoDedutivel", F::Money},
    {"tipo", F::Raw},
    {"valorPago", F::Money, "I6_4"},
};

// Payment codes written under another number.
constexpr std::pair<int, int> kWrittenCodes[] = {{91, 60}, {92, 61}, {93, 62}, {94, 66}, {95, 70}, {96, 76}, {97, 99}};

}  // namespace

void pagamentos(XmlWriter& w, const Export& ex) {
  const LayeredValues v = ex.values();
  write_element(w, kPagamentos, v, Close::Open,
                {{"totalPensaoCartoral", money(ex.payments.deed_alimony)},
                 {"ultimoIndiceGerado", form_plain(Decimal(ex.payments.last_index()))}});
  // Counts only the payments written here, starting at 1.
  int index = 0;
  for (const Fields& p : ex.rows->payments) {
    if (is_blank(p.text("I6_1"))) continue;
    const int code = int_of(p.number("I6_3"));
    // 0 is reported (Export::notices); 39-49, 80 and 81 are donations, 90 and 98 written elsewhere or never.
    if (code == 0 || code == 90 || code == 98 || (code >= 39 && code <= 49) || code == 80 || code == 81) continue;
    ++index;
    int written = code;
    // A code in the table is replaced, e.g. 91 is written as 60. Any other code is written as it
    // is.
    for (const auto& [from, to] : kWrittenCodes)
      if (code == from) written = to;
    // The non-deductible part is taken from I6_5 only when the written code is below 30 or is 50.
    // A code mapped from 91 to 60 therefore writes zero.
    const Decimal part = written < 30 || written == 50 ? p.number("I6_5") : Decimal();
    const int number = int_of(p.number("I6_6"));
    char kind = 'T';
    std::string name, cpf;
    // I6_6 names a person by NRODEPEN. Any non-zero number makes the kind 'D', and a found person
    // with code 98 or 99 turns it to 'A'. A number that matches nobody keeps 'D' with an empty
    // name and CPF. 'T' means no person is named.
    if (number != 0) {
      kind = 'D';
      const auto person = std::find_if(ex.persons.begin(), ex.persons.end(),
                                       [&](const PersonRef& r) { return r.number == number; });
      if (person != ex.persons.end()) {
        name = person->name;
        cpf = person->cpf;
        if (person->code == 98 || person->code == 99) kind = 'A';
      }
    }
    // For code 50 the NIT comes from I6_2 and the beneficiary's number from I6_7; for every other
    // code, the beneficiary's number comes from I6_2.
    const bool domestic = written == 50;
    const bool alimony = written >= 30 && written <= 34;
    write_element(w, item(kPagamentoItem), p, Close::Empty,
                  {{"codigo", two_digits(written)},
                   {"cpfAlimentando", kind == 'A' && !alimony ? form_cpf(cpf) : ""},
                   {"cpfDependente", kind == 'D' ? form_cpf(cpf) : ""},
                   {"dependenteOuAlimentando", format_text(F::Text, name)},
                   {"indice", form_plain(Decimal(index))},
                   {"niBeneficiario", digits_only(p.text(domestic ? "I6_7" : "I6_2"))},
                   {"nitEmpregadoDomestico", domestic ? digits_only(p.text("I6_2")) : ""},
                   {"nomeBeneficiario", format_text(F::Text, blank_punctuation(p.text("I6_1")))},
                   {"parcelaNaoDedutivel", money(part)},
                   {"tipo", std::string(1, kind)}});
  }
  w.end(kPagamentos.name);
}

}  // namespace sections
}  // namespace kx
