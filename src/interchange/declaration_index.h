// The declaration index of the authority program's data folder
// ("iddeclaracoes.xml"): one "item" per declaration it knows, all on one line.
//
// The update is a pure function from the old bytes to the new ones; reading,
// locking and replacing the file belong to the caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

inline constexpr std::string_view kIndexFileName = "iddeclaracoes.xml";

// The next piece of `bytes` from `pos` (LELINHA_2): the characters up to and
// including the next ">", or up to the end.  A NUL ends the bytes: the piece
// stops before it and `pos` moves to the end.  Returns "" at the end.
std::string_view next_piece(std::string_view bytes, std::size_t& pos);

// The index's open root tag "<classe" with xmlns, classeJava, tipoItens and,
// when a stamp is given, dataHoraSalvamento, closed by ">".
std::string index_root_start(std::optional<std::string_view> stamp);

// The new index after exporting the declaration whose entry is `item` (as
// index_item writes it, "<item cpf="999.999.999-99" ...  />").
//
// Without old bytes: the XML declaration (no line break), the root with
// `stamp`, the item, "</classe>".  With old bytes, read piece by piece (a NUL
// ends them, a last piece without ">" is dropped, a piece is recognised after
// leading blanks and line breaks) up to "</classe>": every piece is kept as it
// is except the entries of the same CPF (characters 12-25 of an "<item"
// piece), which are dropped; an empty root ("<classe .../>", attributes in any
// order) becomes the fresh root and ends the reading.  When no open root tag
// was kept, the fresh root follows the kept XML declaration (or a fresh one,
// when none was kept) at the front.  Then the item, then "</classe>".
std::string update_index(std::optional<std::string_view> old, std::string_view item, std::string_view stamp);

}  // namespace kx
