/*
 * Turns declared elements and their values into tag bytes and sends them to a sink, either
 * straight to memory or batched through a buffering layer. XmlWriter builds each tag in its reused
 * tag_ buffer and hands it to put(), which stops writing after the first failed sink write. Values
 * pass through append_xml_value, which escapes markup characters and re-encodes CP850 bytes as
 * UTF-8.
 */
#include "interchange/xml.h"

#include <stdexcept>

#include "platform/core/cp850.h"

namespace kx {

Status MemorySink::write(std::string_view bytes) {
  // The room left is computed as capacity minus min(capacity, size), so it cannot wrap below zero.
  // For example, with capacity 10, 8 bytes held and a 3-byte write, 3 > 2 gives NoSpace and
  // nothing of the write is appended.
  if (limited_ && bytes.size() > capacity_ - std::min(capacity_, bytes_.size()))
    return Status(StatusCode::NoSpace, "write", "memory");
  bytes_.append(bytes);
  return {};
}

Status BufferedSink::write(std::string_view bytes) {
  if (!failed_.ok()) return failed_;
  buffer_.append(bytes);
  // Once the buffer holds at least one block, the whole buffer goes to the lower sink in one
  // write, so a single large write can pass more than block_ bytes.
  if (buffer_.size() >= block_) return flush();
  return {};
}

Status BufferedSink::flush() {
  if (!failed_.ok()) return failed_;
  if (buffer_.empty()) return {};
  // The outcome is kept in failed_, so the first failure sticks for every later write and flush.
  // The buffer is cleared whether or not the write succeeded.
  failed_ = out_.write(buffer_);
  buffer_.clear();
  return failed_;
}

void append_xml_value(std::string& out, std::string_view cp850) {
  for (const char ch : cp850) {
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    // Control bytes become a blank rather than being dropped, so each of them still takes one
    // character of the value.
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (b < 0x80) {
      out += ch;
    } else {
      // Every CP850 character lies below U+10000: two or three bytes.
      const char32_t c = cp850::to_unicode(b);
      // This is the UTF-8 split of a code point below U+10000. For example, U+00E9 gives 0xC0|3 =
      // 0xC3 and then 0x80|0x29 = 0xA9.
      if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      }
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

std::string xml_value(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size());
  append_xml_value(out, cp850);
  return out;
}

void XmlWriter::put(std::string_view bytes) {
  // After one failed write, every later put does nothing, so the sink never sees the bytes that
  // follow the failure.
  if (status_.ok()) status_ = sink_.write(bytes);
}

void XmlWriter::declaration(bool line_break) {
  put(kXmlDeclaration);
  if (line_break) put("\r\n");
}

void XmlWriter::start(const ElementDecl& e, std::span<const std::string> values, Close close, TagText tag) {
  // The count check comes before the status check, so a mismatch throws even after a sink failure.
  if (values.size() != e.attrs.size())
    throw std::logic_error("element " + std::string(e.name) + ": " + std::to_string(values.size()) +
                           " values for " + std::to_string(e.attrs.size()) + " attributes");
  if (!status_.ok()) return;
  // tag_ is reused for each tag, and the whole tag goes out in a single put.
  tag_.clear();
  if (tag.leading_blank) tag_ += ' ';
  tag_ += '<';
  tag_ += tag.name.empty() ? e.name : tag.name;
  for (std::size_t i = 0; i < values.size(); ++i) {
    tag_ += ' ';
    tag_ += e.attrs[i].name;
    tag_ += "=\"";
    append_xml_value(tag_, values[i]);
    tag_ += '"';
  }
  tag_ += close == Close::Open ? ">" : "/>";
  put(tag_);
}

void XmlWriter::end(std::string_view name, TagText tag) {
  if (!status_.ok()) return;
  tag_.clear();
  if (tag.leading_blank) tag_ += ' ';
  tag_ += "</";
  tag_ += tag.name.empty() ? name : tag.name;
  tag_ += '>';
  put(tag_);
}

void XmlWriter::markup(std::string_view bytes) { put(bytes); }

}  // namespace kx
