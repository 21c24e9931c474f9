// A printed stream (a print file handed to `korvex print pdf`, the "NAO DOS"
// file): read into pages by the page model under a dot-matrix or a laser
// model, every page's console rows taken, the PDF written.
//
// Input: a model byte (even: the dot-matrix sequences, odd: the laser ones),
// then the stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/printing/page_model.h"
#include "platform/printing/pdf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kx;
  if (size < 1) return 0;
  PrinterStrings dot{"\x12", "\x0f", "\x1b" "A", "\x0e", "\x14", false};
  PrinterStrings laser{"\x1b(s10H", "\x1b(s16.67H", "\x1b&l6D", "\x1b(s5H", "\x1b(s10H", true};
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const PageDocument doc = interpret(stream, data[0] % 2 ? laser : dot);
  for (std::size_t p = 0; p < page_count(doc); ++p) (void)preview_rows(doc, p);
  (void)pdf_of(doc);
  return 0;
}
