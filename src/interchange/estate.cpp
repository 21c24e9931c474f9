// The estate and the departure of the declaration document ("espolio", with
// its public deed, and "saida"): the inventory of an estate declaration and
// the attorney of a contributor leaving the country.
#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// Attributes are kept in alphabetical order of name, and each names the session value it is read
// from. morteAmbosConjugesInventarioConjunto has no source, so espolio supplies its value.
constexpr AttrDecl kEspolioAttrs[] = {
    {"comarca", F::Text, "COMARCA"},
    {"cpfConjugeCompanheiro", F::Raw, "CPFCOMPA"},
    {"cpfInventariante", F::Raw, "CPFINVENT"},
    {"dtDecisaoJud", F::DateUntrimmed, "DATAPARTI"},
    {"dtTransito", F::DateUntrimmed, "DATADECIS"},
    {"endInventariante", F::Text, "ENDINVENT:70"},
    {"idVaraCivil", F::Text, "VARACIVIL"},
    {"morteAmbosConjugesInventarioConjunto", F::Literal},
    {"nomeConjugeCompanheiro", F::Text, "NOMCOMPA"},
    {"nomeInventariante", F::Text, "NOMINVENT"},
    {"numProcessoJudicial", F::Raw, "NROPROCES"},
    {"tipoJudicial", F::Literal, "DECJUDI=S?1:0"},
    {"uf", F::Raw, "UFPROCES"},
};
constexpr ElementDecl kEspolio{"espolio", kEspolioAttrs};
constexpr AttrDecl kEscrituracaoAttrs[] = {
    {"cnpjCartorio", F::Raw},
    {"dataLavratura", F::DateUntrimmed, "DATALAVRA"},
    {"folhas", F::Plain, "FOLHCARTO"},
    {"livro", F::Plain, "LIVRCARTO"},
    {"municipio", F::Text, "MUNICARTO"},
    {"nome", F::Text, "NOMECARTO:60"},
    {"uf", F::Raw, "UFPROCES"},
};
constexpr ElementDecl kEscrituracao{"escrituracaoPublica", kEscrituracaoAttrs};

// The attorney reads the same session values as the estate's inventariante (CPFINVENT, ENDINVENT,
// NOMINVENT), and DATADECIS as the resident date.
constexpr AttrDecl kSaidaAttrs[] = {
    {"cpfProcurador", F::Raw, "CPFINVENT"},
    {"dtCondicaoNaoResidente", F::DateUntrimmed, "DATASAIDA"},
    {"dtCondicaoResidente", F::DateUntrimmed, "DATADECIS"},
    {"endProcurador", F::Text, "ENDINVENT:70"},
    {"nomeProcurador", F::Text, "NOMINVENT"},
};
constexpr ElementDecl kSaida{"saida", kSaidaAttrs};

}  // namespace

void espolio(XmlWriter& w, const Export& ex) {
  const NamedValues& v = *ex.session;
  // A blank CPFINVENT or a DECSAIDA of "S" writes both elements with every attribute empty, in the
  // same nesting as the filled case.
  if (is_blank(v.text("CPFINVENT")) || is(v, "DECSAIDA", "S")) {
    w.start(kEspolio, std::vector<std::string>(kEspolio.attrs.size()), Close::Open);
    w.start(kEscrituracao, std::vector<std::string>(kEscrituracao.attrs.size()), Close::Empty);
  } else {
    // A MORTE2 other than "S" gives "2". With MORTE2 "S", an INVCONJ of "S" gives "1" and anything
    // else gives "0".
    const char* both = !is(v, "MORTE2", "S") ? "2" : is(v, "INVCONJ", "S") ? "1" : "0";
    write_element(w, kEspolio, v, Close::Open, {{"morteAmbosConjugesInventarioConjunto", both}});
    // cnpjCartorio has no source of its own, so it is formatted here from CNPJCARTO.
    write_element(w, kEscrituracao, v, Close::Empty, {{"cnpjCartorio", form_cnpj(v.text("CNPJCARTO"))}});
  }
  // Closing espolio only after the empty escrituracaoPublica keeps that element nested inside it.
  w.end(kEspolio.name);
}

// Unlike espolio, this has no blank case: it is always read straight from the session values.
void saida(XmlWriter& w, const Export& ex) { write_element(w, kSaida, *ex.session, Close::Empty); }

}  // namespace sections
}  // namespace kx
