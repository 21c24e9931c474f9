/*
 * Wraps the page model's reading of a printed stream as RenderedPages.
 */
#include "print/render.h"

#include "platform/printing/pdf_writer.h"

namespace kx {

RenderedPages render_stream(std::string_view stream, const ModelStrings& m) {
  return RenderedPages{interpret(stream, m)};
}

}  // namespace kx
