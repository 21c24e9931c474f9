// The update of the declaration index: old bytes (or none), the exported
// declaration's entry and the stamp give the new bytes.
#include "interchange/declaration_index.h"

#include <gtest/gtest.h>

#include <optional>

namespace kx {
namespace {

// The XML header an update writes in front of a root it builds itself; where the old root
// survives, the header and the line breaks that follow it are kept as they stood, as in the case
// "line breaks and blanks".
const std::string kHeader = R"(<?xml version="1.0" encoding="UTF-8" ?>)";
const std::string kNs = "http://www.receita.fazenda.gov.br/declaracao";
// Builds the index's opening tag with a given save stamp. kFresh (stamp kNow) is what an update
// writes when no usable root is found, and kOldRoot stands for a root that was already there,
// which the cases expect to come back unchanged, stamp included.
std::string root(const std::string& stamp) {
  return R"(<classe xmlns=")" + kNs +
         R"(" classeJava="serpro.ppgd.irpf.ColecaoIdDeclaracao" tipoItens="serpro.ppgd.irpf.IdentificadorDeclaracao" dataHoraSalvamento=")" +
         stamp + R"(">)";
}
const std::string kNow = "28/04/2013 14:05:09";
const std::string kFresh = root(kNow);
const std::string kOldRoot = root("01/04/2013 09:00:00");
// The exported contributor's new entry, an old one of the same CPF, another contributor's.
const std::string kItem = R"(<item cpf="111.444.777-35" nome="NOVO"/>)";
// kOldItem has kItem's CPF, so the update must drop it wherever it stands, even twice. kOther has
// another CPF and keeps its place ahead of the new entry.
const std::string kOldItem = R"(<item cpf="111.444.777-35" nome="VELHO"/>)";
const std::string kOther = R"(<item cpf="222.333.444-05" nome="OUTRO"/>)";
const std::string kEnd = "</classe>";

// Each case pairs old bytes with the expected result. Missing, blank, self-closing or truncated
// roots all give header, fresh root, the old entries that can be read, and kItem. A root without a
// stamp is kept as is. kItem always comes last, just before kEnd.
TEST(DeclarationIndex, Updates) {
  // A single NUL byte. In the case "NUL ends it", the update ignores everything after it, kOldItem
  // and the closing tag included, and still keeps kOther, which comes before it.
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::optional<std::string> old;
    std::string now;
  } cases[] = {
      {"missing", std::nullopt, kHeader + kFresh + kItem + kEnd},
      {"0 bytes", "", kHeader + kFresh + kItem + kEnd},
      {"only blanks and a line break", " \r\n", kHeader + kFresh + kItem + kEnd},
      {"empty root", kHeader + R"(<classe xmlns="x" classeJava="serpro.ppgd.irpf.ColecaoIdDeclaracao" tipoItens="serpro.ppgd.irpf.IdentificadorDeclaracao" dataHoraSalvamento="01/01/2013 10:00:00"/>)",
       kHeader + kFresh + kItem + kEnd},
      {"empty root, other order, no header", R"(<classe tipoItens="serpro.ppgd.irpf.IdentificadorDeclaracao" xmlns="x" />)",
       kHeader + kFresh + kItem + kEnd},
      {"contributor absent", kHeader + kOldRoot + kOther + kEnd, kHeader + kOldRoot + kOther + kItem + kEnd},
      {"listed, not last", kHeader + kOldRoot + kOldItem + kOther + kEnd, kHeader + kOldRoot + kOther + kItem + kEnd},
      {"listed twice", kHeader + kOldRoot + kOldItem + kOther + kOldItem + kEnd,
       kHeader + kOldRoot + kOther + kItem + kEnd},
      {"truncated in an entry", kHeader + kOldRoot + kOther + R"(<item cpf="333.)",
       kHeader + kOldRoot + kOther + kItem + kEnd},
      {"truncated in the root", kHeader + R"(<classe xmlns="x" classeJ)", kHeader + kFresh + kItem + kEnd},
      {"truncated in the header", "<?xml vers", kHeader + kFresh + kItem + kEnd},
      {"NUL ends it", kHeader + kOldRoot + kOther + nul + kOldItem + kEnd, kHeader + kOldRoot + kOther + kItem + kEnd},
      {"line breaks and blanks", kHeader + "\r\n" + kOldRoot + "\n  " + kOldItem + "\n" + kOther + "\n</classe>\r\n",
       kHeader + "\r\n" + kOldRoot + "\n" + kOther + kItem + kEnd},
      {"shorter entries are kept", kHeader + kOldRoot + "<item/>" + R"(<item cpf="1"/>)" + kEnd,
       kHeader + kOldRoot + "<item/>" + R"(<item cpf="1"/>)" + kItem + kEnd},
      {"entries without the root", kHeader + kOther + kEnd, kHeader + kFresh + kOther + kItem + kEnd},
      {"rebuilt index: no header, no stamp", R"(<classe xmlns="x" classeJava="c" tipoItens="t">)" + kOther + kEnd,
       R"(<classe xmlns="x" classeJava="c" tipoItens="t">)" + kOther + kItem + kEnd},
      {"what follows the end is dropped", kHeader + kOldRoot + kEnd + kOther, kHeader + kOldRoot + kItem + kEnd},
  };
  for (const auto& c : cases) {
    // Turns the owned optional string into the optional view update_index takes, so nullopt (no
    // file) stays distinct from the "0 bytes" case's empty string.
    const std::optional<std::string_view> old = c.old ? std::optional<std::string_view>(*c.old) : std::nullopt;
    EXPECT_EQ(update_index(old, kItem, kNow), c.now) << c.what;
  }
}

// next_piece takes bytes from pos and advances pos. A piece is either a tag alone or text together
// with the tag that ends it, so "<a>text<b/>" splits into "<a>" and "text<b/>".
TEST(DeclarationIndex, Pieces) {
  const std::string bytes = std::string("<a>text<b/>") + '\0' + "<c>";
  std::size_t pos = 0;
  EXPECT_EQ(next_piece(bytes, pos), "<a>");
  EXPECT_EQ(next_piece(bytes, pos), "text<b/>");
  // At the NUL, next_piece returns empty and moves pos to the end, so a caller's loop stops there
  // and "<c>" is never read.
  EXPECT_EQ(next_piece(bytes, pos), "");  // the NUL ends the bytes
  EXPECT_EQ(pos, bytes.size());

  // With no stamp, index_root_start gives the same namespace and class attributes as root() but
  // leaves out the save stamp attribute.
  EXPECT_EQ(index_root_start(std::nullopt),
            R"(<classe xmlns="http://www.receita.fazenda.gov.br/declaracao" classeJava="serpro.ppgd.irpf.ColecaoIdDeclaracao" tipoItens="serpro.ppgd.irpf.IdentificadorDeclaracao">)");
}

}  // namespace
}  // namespace kx
