// A printed stream as pages: read once by the page model, then shown in the
// preview or written as a PDF.
#pragma once

#include <string>
#include <string_view>

#include "platform/printing/page_model.h"
#include "platform/printing/pdf_writer.h"
#include "platform/printing/sequences.h"

namespace kx {

struct RenderedPages {
  PageDocument doc;
  std::size_t count() const { return page_count(doc); }
  std::string pdf() const { return pdf_of(doc); }
};

RenderedPages render_stream(std::string_view stream, const ModelStrings& m);

}  // namespace kx
