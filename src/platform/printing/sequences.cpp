/*
 * Turns the printer sequences the office types into bytes in one left-to-right pass over the
 * trimmed text, and model_strings applies that pass to the four sequences of a printer model.
 */
#include "platform/printing/sequences.h"

#include "platform/core/cp850.h"
#include "platform/core/text.h"

namespace kx {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TranslatedSequence translate_sequence(std::string_view typed) {
  const std::string text = trim(typed);
  TranslatedSequence out;
  std::size_t i = 0;
  while (i < text.size()) {
    // A tag needs five characters, "<", three more and ">" at i+4; a shorter tail is copied as
    // plain text.
    if (text[i] == '<' && i + 4 < text.size() && text[i + 4] == '>') {
      const std::string_view inner = std::string_view(text).substr(i + 1, 3);
      if (digit(inner[0]) && digit(inner[1]) && digit(inner[2])) {
        const int v = (inner[0] - '0') * 100 + (inner[1] - '0') * 10 + (inner[2] - '0');
        // A number above 255, such as "<256>", is not a byte: the "<" falls through and is copied
        // as text, and scanning resumes after it.
        if (v <= 255) {
          out.bytes += static_cast<char>(v);
          i += 5;
          continue;
        }
      } else if (cp850::upper(inner) == "ESC") {
        out.bytes += '\x1b';
        i += 5;
        continue;
      } else if (inner == "###") {
        out.laser = true;
        i += 5;
        continue;
      }
    }
    // Anything that is not a recognised tag, including the "<" of a malformed one, goes out
    // unchanged.
    out.bytes += text[i++];
  }
  return out;
}

ModelStrings model_strings(std::string_view seq0, std::string_view seq1, std::string_view seq2,
                           std::string_view seq3) {
  ModelStrings m;
  auto take = [&m](std::string_view typed, std::string& into) {
    TranslatedSequence t = translate_sequence(typed);
    into = std::move(t.bytes);
    // The laser flag is ORed over all sequences, so a "<###>" in any of them marks the model.
    m.laser = m.laser || t.laser;
  };
  take(seq0, m.normal);
  take(seq1, m.condensed);
  take(seq2, m.advance);
  const std::string three = trim(seq3);
  // "<014>//<020>" gives expanded_on byte 14 and expanded_off byte 20; only the first "//" splits.
  if (const std::size_t split = three.find("//"); split != std::string::npos) {
    take(std::string_view(three).substr(0, split), m.expanded_on);
    take(std::string_view(three).substr(split + 2), m.expanded_off);
  } else {
    take(three, m.expanded_on);
  }
  return m;
}

}  // namespace kx
