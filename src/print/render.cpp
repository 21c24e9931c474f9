#include "print/render.h"

#include "platform/printing/pdf_writer.h"

namespace kx {

RenderedPages render_stream(std::string_view stream, const ModelStrings& m) {
  PrinterStrings p;
  p.normal = m.normal;
  p.condensed = m.condensed;
  p.advance = m.advance;
  p.expanded_on = m.expanded_on;
  p.expanded_off = m.expanded_off;
  p.laser = m.laser;
  return RenderedPages{interpret(stream, p)};
}

}  // namespace kx
