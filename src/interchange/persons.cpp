// The persons of the declaration document ("dependentes", "alimentandos",
// "herdeiros"): the dependents, the alimony recipients and the heirs, told
// apart by their codes.
#include "interchange/element_helpers.h"

namespace kx {
namespace sections {

namespace {

using F = Form;

// indSaidaPaisMesmaData is "1" when SAIUJUNT trims to "S", and empty otherwise, since nothing
// follows the colon.
constexpr AttrDecl kDependenteItem[] = {
    {"codigo", F::Count, "CODIDEPEN"},
    {"cpfDependente", F::Cpf, "CPFDEPEN"},
    {"dataNascimento", F::Date, "DATADEPEN"},
    {"indSaidaPaisMesmaData", F::Literal, "SAIUJUNT=S?1:"},
    {"nome", F::Text, "NOMEDEPEN"},
};
// residente has no source. write_persons gives it from the person's code.
constexpr AttrDecl kAlimentandoItem[] = {
    {"cpf", F::Cpf, "CPFDEPEN"},
    {"dtNascimento", F::Date, "DATADEPEN"},
    {"nome", F::Text, "NOMEDEPEN"},
    {"residente", F::Literal},
};
constexpr AttrDecl kHerdeiroItem[] = {{"niHerdeiro", F::Raw, "CPFHERDE"}, {"nome", F::Text, "NOMEDEPEN"}};

}  // namespace

namespace {

// The enumerators index kLists in write_persons, so their order must match that table.
enum class PersonList : unsigned char { Dependents, Recipients, Heirs };

// Each call walks every row of table 3 and skips rows with a blank name. The three code tests (up
// to 97, 98 or 99, 100 and above) are disjoint, so a named row lands in at most one list.
void write_persons(XmlWriter& w, const Export& ex, PersonList which) {
  static constexpr struct {
    std::string_view element, tipo_itens;
  } kLists[] = {
      {"dependentes", "serpro.ppgd.irpf.dependentes.Dependente"},
      {"alimentandos", "serpro.ppgd.irpf.alimentandos.Alimentando"},
      {"herdeiros", "serpro.ppgd.irpf.herdeiros.Herdeiro"},
  };
  // The enum value is the index into kLists.
  const auto& list = kLists[static_cast<std::size_t>(which)];
  write_typed(w, list.element, list.tipo_itens, Close::Open);
  for (const Fields& p : ex.rows->persons) {
    if (is_blank(p.text("NOMEDEPEN"))) continue;
    const int code = int_of(p.number("CODIDEPEN"));
    switch (which) {
      case PersonList::Dependents:  // codes up to 97
        if (code <= 97) write_element(w, item(kDependenteItem), p, Close::Empty);
        break;
      case PersonList::Recipients:  // alimony recipients: 98 resident, 99 not
        if (code == 98 || code == 99)
          write_element(w, item(kAlimentandoItem), p, Close::Empty, {{"residente", code == 98 ? "1" : "0"}});
        break;
      case PersonList::Heirs:
        if (code >= 100) write_element(w, item(kHerdeiroItem), p, Close::Empty);
        break;
    }
  }
  // Only the heirs' list ends with leading_blank set.
  w.end(list.element, TagText{.leading_blank = which == PersonList::Heirs});
}

}  // namespace

void dependentes(XmlWriter& w, const Export& ex) { write_persons(w, ex, PersonList::Dependents); }
void alimentandos(XmlWriter& w, const Export& ex) { write_persons(w, ex, PersonList::Recipients); }
void herdeiros(XmlWriter& w, const Export& ex) { write_persons(w, ex, PersonList::Heirs); }

}  // namespace sections
}  // namespace kx
