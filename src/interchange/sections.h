// The section writers behind write_section (records.h), one per outline row,
// and the helpers they share.  Internal to the export.
#pragma once

#include <string>
#include <string_view>

#include "interchange/records.h"

namespace kx::sections {

void contribuinte(XmlWriter& w, const Export& ex);
void conjuge(XmlWriter& w, const Export& ex);
void rend_pj(XmlWriter& w, const Export& ex);
void rend_pj_exigibilidade(XmlWriter& w, const Export& ex);
void rend_pf_titular(XmlWriter& w, const Export& ex);
void rend_pf_dependente(XmlWriter& w, const Export& ex);
void rend_acm(XmlWriter& w, const Export& ex);
void rend_isentos(XmlWriter& w, const Export& ex);
void rend_tributacao_exclusiva(XmlWriter& w, const Export& ex);
void imposto_pago(XmlWriter& w, const Export& ex);
void dependentes(XmlWriter& w, const Export& ex);
void alimentandos(XmlWriter& w, const Export& ex);
void herdeiros(XmlWriter& w, const Export& ex);
void pagamentos(XmlWriter& w, const Export& ex);
void doacoes(XmlWriter& w, const Export& ex);
void bens(XmlWriter& w, const Export& ex);
void dividas(XmlWriter& w, const Export& ex);
void espolio(XmlWriter& w, const Export& ex);
void resumo(XmlWriter& w, const Export& ex);
void estatuto_crianca_adolescente(XmlWriter& w, const Export& ex);
void comparativo(XmlWriter& w, const Export& ex);
void doacoes_eleitorais(XmlWriter& w, const Export& ex);
void saida(XmlWriter& w, const Export& ex);
void copia_identificador(XmlWriter& w, const Export& ex);
// The forms for a contributor without variable-income, rural or capital-gain
// records, and the foreign-currency section (always the same).
void variable_income_without_records(XmlWriter& w);
void rural_without_activity(XmlWriter& w);
void capital_gains_without_records(XmlWriter& w);
void moeda_estrangeira(XmlWriter& w);

// Shared helpers.
int int_of(const Decimal& d);
bool is(const NamedValues& v, std::string_view name, std::string_view want);  // trimmed text equals
std::string two_digits(int code);  // 5 -> "05"
// The empty set of named values, for elements whose values are all given or constant.
const Fields& no_fields();
// An element whose only attribute is its tipoItens.
void write_typed(XmlWriter& w, std::string_view element, std::string_view tipo_itens, Close close);

}  // namespace kx::sections
