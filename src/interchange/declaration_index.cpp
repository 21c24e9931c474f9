/*
 * Rebuilds the index text from its old bytes and never touches a file. next_piece cuts the bytes
 * into pieces that each end at ">". update_index walks those pieces, drops the entries whose CPF
 * slice equals the new item's, keeps every other piece byte for byte, and appends the item and
 * "</classe>". index_root_start writes the root through an XmlWriter into a MemorySink, so a fresh
 * root gets the writer's own layout.
 */
#include "interchange/declaration_index.h"

#include <vector>

#include "interchange/records.h"
#include "interchange/xml.h"

namespace kx {

namespace {

// dataHoraSalvamento must stay the fourth entry, because index_root_start cuts the span to three
// when no stamp is given.
constexpr AttrDecl kIndexRootAttrs[] = {
    {"xmlns", Form::Literal},
    {"classeJava", Form::Literal, "=serpro.ppgd.irpf.ColecaoIdDeclaracao"},
    {"tipoItens", Form::Literal, "=serpro.ppgd.irpf.IdentificadorDeclaracao"},
    {"dataHoraSalvamento", Form::Stamp},
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view without_leading_space(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  return s.substr(i);
}

// "<name" followed by a blank, "/" or ">" (or nothing).
bool is_tag(std::string_view piece, std::string_view open) {
  if (!piece.starts_with(open)) return false;
  if (piece.size() == open.size()) return true;
  const char next = piece[open.size()];
  return is_space(next) || next == '/' || next == '>';
}

// Characters 12 to 25 of an entry: the CPF of `<item cpf="999.999.999-99"`.
std::string_view cpf_key(std::string_view entry) {
  // A 14-character CPF follows the 11 characters `<item cpf="`. An entry of 11 characters or fewer
  // gives an empty key, and update_index then drops no entry.
  return entry.size() <= 11 ? std::string_view{} : entry.substr(11, 14);
}

}  // namespace

std::string_view next_piece(std::string_view bytes, std::size_t& pos) {
  if (pos >= bytes.size()) return {};
  // The two-character view puts the NUL into the search set; a plain literal would end at the NUL
  // and leave it out.
  const std::size_t stop = bytes.find_first_of(std::string_view(">\0", 2), pos);
  std::string_view piece;
  if (stop == std::string_view::npos) {
    piece = bytes.substr(pos);
    pos = bytes.size();
  } else if (bytes[stop] == '\0') {
    piece = bytes.substr(pos, stop - pos);
    pos = bytes.size();
  } else {
    piece = bytes.substr(pos, stop + 1 - pos);
    pos = stop + 1;
  }
  return piece;
}

std::string index_root_start(std::optional<std::string_view> stamp) {
  MemorySink sink;
  XmlWriter w(sink);
  const std::span<const AttrDecl> attrs(kIndexRootAttrs, stamp ? 4 : 3);
  // The literal values are the declared sources with their leading "=" cut off; the namespace
  // comes first because xmlns is the first attribute.
  std::vector<std::string> values = {std::string(kDeclarationNamespace), std::string(attrs[1].source.substr(1)),
                                     std::string(attrs[2].source.substr(1))};
  if (stamp) values.emplace_back(*stamp);
  w.start(ElementDecl{"classe", attrs}, values, Close::Open);
  return sink.take();
}

std::string update_index(std::optional<std::string_view> old, std::string_view item, std::string_view stamp) {
  const std::string fresh_root = index_root_start(stamp);
  std::string out;
  if (!old) {
    // The 9 is the length of "</classe>".
    out.reserve(kXmlDeclaration.size() + fresh_root.size() + item.size() + 9);
    out.append(kXmlDeclaration).append(fresh_root).append(item).append("</classe>");
    return out;
  }

  const std::string_view key = cpf_key(item);
  std::vector<std::string_view> kept;
  std::optional<std::size_t> declaration;  // index in `kept` of the XML declaration
  bool root = false;
  std::size_t pos = 0;
  while (pos < old->size()) {
    const std::string_view piece = next_piece(*old, pos);
    // Reading stops at the first piece that does not end with ">", so that piece and everything
    // after it are lost.
    if (piece.empty() || piece.back() != '>') break;  // a NUL, or a last piece cut short
    const std::string_view tag = without_leading_space(piece);
    if (is_tag(tag, "<item")) {
      if (key.empty() || cpf_key(tag) != key) kept.push_back(piece);
      continue;
    }
    // Nothing after the old closing root is kept; a new closing tag is appended at the end.
    if (tag.starts_with("</classe")) break;
    if (is_tag(tag, "<classe")) {
      if (tag.ends_with("/>")) break;  // the empty root: a fresh one takes its place
      root = true;
      kept.push_back(piece);
      continue;
    }
    if (tag.starts_with("<?xml") && !declaration) declaration = kept.size();
    kept.push_back(piece);
  }

  std::size_t size = fresh_root.size() + kXmlDeclaration.size() + item.size() + 9;
  for (const std::string_view piece : kept) size += piece.size();
  out.reserve(size);
  // A kept open root is reused as it is, so its old stamp stays. Otherwise the fresh root goes
  // right after the first kept XML declaration, or, when none was kept, at the front behind a
  // fresh declaration.
  if (!root && !declaration) out.append(kXmlDeclaration).append(fresh_root);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    out.append(kept[i]);
    if (!root && declaration == i) out.append(fresh_root);
  }
  out.append(item).append("</classe>");
  return out;
}

}  // namespace kx
