// Printer control sequences as the office types them: "<027>E", "<ESC>E",
// "<015>", "<014>//<020>", "<027>(s10H<###>".
#pragma once

#include <string>
#include <string_view>

namespace kx {

struct TranslatedSequence {
  std::string bytes;
  bool laser = false;  // the laser marker "<###>" was there
};

// MONTASTRG: the typed text (trimmed) scanned once: "<" + three digits
// 000-255 + ">" is that byte, "<ESC>" (any case) byte 27, "<###>" marks a
// laser printer and sends nothing; everything else is sent as it stands.
TranslatedSequence translate_sequence(std::string_view typed);

// The working strings of a printer model: normal, condensed, line advance,
// expanded on and off (the third sequence split at "//"; without "//" it is
// all expanded-on).
struct ModelStrings {
  std::string normal{}, condensed{}, advance{}, expanded_on{}, expanded_off{};
  bool laser = false;  // the printer also takes PCL
};
ModelStrings model_strings(std::string_view seq0, std::string_view seq1, std::string_view seq2,
                           std::string_view seq3);

}  // namespace kx
