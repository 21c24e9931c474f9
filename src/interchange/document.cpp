// The declaration document: its root element, the sections in the order of
// the outline (each written by its own file), and the helpers the section
// writers share.
#include "interchange/sections.h"
#include "platform/core/text.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// xmlns and dataHoraSalvamento have no source; write_document_start gives both.
constexpr AttrDecl kClasseAttrs[] = {
    {"xmlns", F::Literal},
    {"classeJava", F::Literal, "=serpro.ppgd.irpf.DeclaracaoIRPF"},
    {"dataHoraSalvamento", F::Stamp},
};
constexpr ElementDecl kClasse{"classe", kClasseAttrs};

}  // namespace

// ---- Shared helpers (sections.h) -----------------------------------------------------------------

int int_of(const Decimal& d) { return static_cast<int>(d.to_int64()); }
// Trims the stored text before comparing, so " S " matches "S" but "s" does not.
bool is(const NamedValues& v, std::string_view name, std::string_view want) { return trim(v.text(name)) == want; }
// Pads only 0 to 9: 7 gives "07", 12 gives "12", -3 gives "-3".
std::string two_digits(int code) { return (code >= 0 && code < 10 ? "0" : "") + std::to_string(code); }

const Fields& no_fields() {
  // A function-local static, so the returned reference stays valid for as long as a caller holds
  // it.
  static const Fields none;
  return none;
}

void write_typed(XmlWriter& w, std::string_view element, std::string_view tipo_itens, Close close) {
  // The single attribute has no source; its value is the tipo_itens passed in.
  static constexpr AttrDecl kTyped[] = {{"tipoItens", F::Literal}};
  w.start(ElementDecl{element, kTyped}, std::vector<std::string>{std::string(tipo_itens)}, close);
}

}  // namespace sections

// ---- The document -------------------------------------------------------------------------------

void write_document_start(XmlWriter& w, const Export& ex) {
  // Left open; write_declaration closes it after the last section.
  write_element(w, sections::kClasse, sections::no_fields(), Close::Open,
                {{"xmlns", std::string(kDeclarationNamespace)}, {"dataHoraSalvamento", ex.stamp}});
}

void write_section(XmlWriter& w, const Export& ex, Section s) {
  using namespace sections;
  // Each section has its own writer. The variable income, rural, capital gains and foreign
  // currency writers get only the XmlWriter, not the Export.
  switch (s) {
    case Section::Contribuinte: return contribuinte(w, ex);
    case Section::Conjuge: return conjuge(w, ex);
    case Section::RendPJ: return rend_pj(w, ex);
    case Section::RendPJComExigibilidade: return rend_pj_exigibilidade(w, ex);
    case Section::RendPFTitular: return rend_pf_titular(w, ex);
    case Section::RendPFDependente: return rend_pf_dependente(w, ex);
    case Section::RendAcm: return rend_acm(w, ex);
    case Section::RendIsentos: return rend_isentos(w, ex);
    case Section::RendTributacaoExclusiva: return rend_tributacao_exclusiva(w, ex);
    case Section::ImpostoPago: return imposto_pago(w, ex);
    case Section::Dependentes: return dependentes(w, ex);
    case Section::Alimentandos: return alimentandos(w, ex);
    case Section::Herdeiros: return herdeiros(w, ex);
    case Section::Pagamentos: return pagamentos(w, ex);
    case Section::Doacoes: return doacoes(w, ex);
    case Section::Bens: return bens(w, ex);
    case Section::Dividas: return dividas(w, ex);
    case Section::Espolio: return espolio(w, ex);
    case Section::Resumo: return resumo(w, ex);
    case Section::EstatutoCriancaAdolescente: return estatuto_crianca_adolescente(w, ex);
    case Section::Comparativo: return comparativo(w, ex);
    case Section::DoacoesEleitorais: return doacoes_eleitorais(w, ex);
    case Section::Saida: return saida(w, ex);
    case Section::VariableIncome: return variable_income_without_records(w);
    case Section::AtividadeRural: return rural_without_activity(w);
    case Section::GanhosDeCapital: return capital_gains_without_records(w);
    case Section::MoedaEstrangeira: return moeda_estrangeira(w);
    case Section::CopiaIdentificador: return copia_identificador(w, ex);
  }
}

// Writes the XML declaration, the root, each section in kOutline order, and then the closing root.
// For variable income, rural activity and capital gains, a set LaterSections callback replaces the
// default writer; an empty callback falls back to write_section.
void write_declaration(XmlWriter& w, const Export& ex, const LaterSections& later) {
  w.declaration(true);
  write_document_start(w, ex);
  for (const Section s : kOutline) {
    if (s == Section::VariableIncome && later.variable_income) {
      later.variable_income(w);
    } else if (s == Section::AtividadeRural && later.rural) {
      later.rural(w);
    } else if (s == Section::GanhosDeCapital && later.capital_gains) {
      later.capital_gains(w);
    } else {
      write_section(w, ex, s);
    }
  }
  w.end("classe");
}

}  // namespace kx
