// The contributor and the spouse of the declaration document ("contribuinte",
// "conjuge"): the address at home or abroad, and the spouse's totals (all
// zero in a final estate declaration).
#include "interchange/element_helpers.h"
#include "platform/core/cp850.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// Attributes without a source are filled by contribuinte. "exterior" is a literal test: 1 when UF
// is "EX", 0 otherwise.
constexpr AttrDecl kContribuinteAttrs[] = {
    {"anoObito", F::Plain},
    {"bairro", F::Text, "BAIRRO:19"},
    {"bairroExt", F::Text},
    {"cep", F::Raw, "CEP"},
    {"cepExt", F::Raw},
    {"cidade", F::Text, "MUNICIPIO"},
    {"codigoExterior", F::Raw},
    {"complemento", F::Text, "COMPLEM"},
    {"complementoExt", F::Text},
    {"cpfMeeiro", F::Cpf},
    {"dataNascimento", F::Date, "NASCIMENTO"},
    {"ddd", F::Raw},
    {"ddi", F::Raw},
    {"deficiente", F::Raw, "E_INVALIDO"},
    {"exterior", F::Literal, "UF=EX?1:0"},
    {"logradouro", F::Text, "ENDERECO"},
    {"logradouroExt", F::Text},
    {"municipio", F::Raw, "CODMUNI"},
    {"naturezaOcupacao", F::Text, "CODAT"},
    {"numero", F::Text, "NUMERO"},
    {"numeroExt", F::Text},
    {"ocupacaoPrincipal", F::Text, "CDPRO"},
    {"pais", F::Raw},
    {"telefone", F::Raw, "TELEFO"},
    {"tipoLogradouro", F::Text},
    {"tituloEleitor", F::Raw, "TITULO"},
    {"uf", F::Raw},
};
constexpr ElementDecl kContribuinte{"contribuinte", kContribuinteAttrs};

// Spouse totals read the session's I13_xC fields. carneComImpComplementar has the source "0", and
// conjuge gives resultado.
constexpr AttrDecl kConjugeAttrs[] = {
    {"baseCalculoImposto", F::Money, "I13_1C"},
    {"carneComImpComplementar", F::Money, "0"},
    {"cpfConjuge", F::Raw, "CPFCONJU"},
    {"decEntregou", F::Raw, "I9_4"},
    {"impRetidoFonte", F::Money, "I13_4C"},
    {"rendIsentoNaoTributaveis", F::Money, "I13_2C"},
    {"rendPJExigibilidadeSuspensa", F::Money, "I13_5C"},
    {"rendSujeitosTribExcl", F::Money, "I13_3C"},
    {"resultado", F::Money},
};
constexpr ElementDecl kConjuge{"conjuge", kConjugeAttrs};

}  // namespace

void contribuinte(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // DECFINAL "S" marks a final estate declaration. Only then are the year of death and cpfMeeiro
  // (taken from CPFCONJU) filled.
  const bool final_estate = is(v, "DECFINAL", "S");
  // The fields used only abroad repeat the session's home address fields; at home they are empty
  // strings.
  auto when_abroad = [&](Form f, std::string_view source) { return ex.abroad ? formed(v, f, source) : std::string(); };
  // A one-character area code is dropped: "6" gives an empty ddd, while "61" stays "61". Abroad,
  // the same DDDTEL is also written as ddi.
  const std::string area = trim(v.text("DDDTEL"));
  // Abroad, pais comes from CODPAIS and uf is written as "DF". At home, pais is "105" and uf comes
  // from UF. tipoLogradouro is uppercased with the cp850 helper before text formatting.
  write_element(w, kContribuinte, v, Close::Empty,
                {
                    {"anoObito", final_estate ? formed(v, F::Plain, "ANOOBITO") : ""},
                    {"bairroExt", when_abroad(F::Text, "BAIRRO:19")},
                    {"cepExt", when_abroad(F::Raw, "CEP")},
                    {"codigoExterior", when_abroad(F::Raw, "CODEMB")},
                    {"complementoExt", when_abroad(F::Text, "COMPLEM")},
                    {"cpfMeeiro", final_estate ? formed(v, F::Cpf, "CPFCONJU") : ""},
                    {"ddd", area.size() == 1 ? "" : area},
                    {"ddi", when_abroad(F::Raw, "DDDTEL")},
                    {"logradouroExt", when_abroad(F::Text, "ENDERECO")},
                    {"numeroExt", when_abroad(F::Text, "NUMERO")},
                    {"pais", ex.abroad ? formed(v, F::Raw, "CODPAIS") : "105"},
                    {"tipoLogradouro", format_text(F::Text, cp850::upper(v.text("TIPOEND")))},
                    {"uf", ex.abroad ? "DF" : formed(v, F::Raw, "UF")},
                });
}

void conjuge(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // In a final estate declaration every spouse total is forced to zero, and the CPF and
  // decEntregou are emptied, overriding their sources.
  if (is(v, "DECFINAL", "S")) {
    const std::string zero = money(Decimal());
    write_element(w, kConjuge, v, Close::Empty,
                  {{"baseCalculoImposto", zero},
                   {"carneComImpComplementar", zero},
                   {"cpfConjuge", ""},
                   {"decEntregou", ""},
                   {"impRetidoFonte", zero},
                   {"rendIsentoNaoTributaveis", zero},
                   {"rendPJExigibilidadeSuspensa", zero},
                   {"rendSujeitosTribExcl", zero},
                   {"resultado", zero}});
    return;
  }
  // The spouse counts as present when CPFCONJU's numeric value is above zero. resultado is then
  // I13_1C+I13_2C+I13_3C+I13_5C-I13_4C, e.g. 1000+200+50+0-150 = 1100; otherwise it is zero.
  const bool spouse = above_zero(val(v.text("CPFCONJU")));
  write_element(w, kConjuge, v, Close::Empty,
                {{"resultado", spouse ? formed(v, F::Money, "I13_1C+I13_2C+I13_3C+I13_5C-I13_4C") : money(Decimal())}});
}

}  // namespace sections
}  // namespace kx
