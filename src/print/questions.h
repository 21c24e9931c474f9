// The questions asked before a print batch (FAZIMP's second step), by what
// is printed and its pages; the answers go into the session's BatchAnswers.
#pragma once

#include <optional>
#include <string>

namespace kx {

class Session;

// False when a question was cancelled (or the contributor lacks what the
// printout needs): nothing is printed.  `single`: one contributor (loaded).
bool ask_batch_questions(Session& s, int what, int pages, bool single);

// PEGA_CARTA: "Nome da Carta:" (F1 lists the letters of the program
// folder); the letter file's path, or nothing when cancelled or missing
// (told).
std::optional<std::string> pega_carta(Session& s);

}  // namespace kx
