// The XML writer of the declaration export, over a checked byte sink.
//
// The authority program's files are one XML declaration line and then the
// whole tree on one line: no indentation, no line breaks.  Each element's
// attribute list is declared once as data (ElementDecl); the writer takes the
// values in the declared order, encodes them (CP850 in memory, UTF-8 in the
// file) and escapes them.  Element and attribute names are plain ASCII and
// written as declared.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "interchange/forms.h"
#include "platform/core/status.h"

namespace kx {

// ---- Sinks ------------------------------------------------------------------------

// Where the bytes go.  Every write reports its outcome.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status write(std::string_view bytes) = 0;
};

// The bytes kept in memory.  With a capacity, a write that would pass it
// fails with NoSpace and keeps nothing of that write (a full disk, for tests).
class MemorySink final : public ByteSink {
 public:
  MemorySink() = default;
  explicit MemorySink(std::size_t capacity) : capacity_(capacity), limited_(true) {}
  Status write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::size_t capacity_ = 0;
  bool limited_ = false;
};

// Collects small writes into blocks of `block` bytes for the sink below.
// flush() passes the rest on; nothing is flushed by the destructor, so a
// caller that does not flush has not written.  After a failure every write
// and flush returns that failure.
class BufferedSink final : public ByteSink {
 public:
  explicit BufferedSink(ByteSink& out, std::size_t block = 64 * 1024) : out_(out), block_(block) {}
  Status write(std::string_view bytes) override;
  Status flush();

 private:
  ByteSink& out_;
  std::size_t block_;
  std::string buffer_;
  Status failed_;
};

// ---- Declared elements ----------------------------------------------------------

// One attribute of an element: its name and, where it is read from named
// values (records.h), its form and source.  A source is
//   ""                 the value is given by the code that writes the element;
//   "=text"            the literal text ("=" alone: empty);
//   "NAME" or "NAME:n" a named value (with ":n", its first n characters);
//   "A+B-C", "0"       for the number forms: a sum of named values and numbers;
//   "NAME=X?a:b"       "a" when the trimmed text of NAME is X, else "b".
struct AttrDecl {
  std::string_view name;
  Form form = Form::Literal;
  std::string_view source = {};
};

struct ElementDecl {
  std::string_view name;
  std::span<const AttrDecl> attrs = {};
};

// How a start tag ends: ">" (children follow) or "/>" (an empty element).
enum class Close : unsigned char { Open, Empty };

// The written form of a tag where the authority program's files differ from
// the plain one: a blank before the "<", or a name text other than the
// element's name (a trailing blank, a month padded to nine characters).
struct TagText {
  bool leading_blank = false;
  std::string_view name = {};  // empty: the element's name
};

// ---- Values -----------------------------------------------------------------------

// An attribute value as written between the double quotes: & < > " escaped,
// bytes 0x80-0xFF as the UTF-8 of their CP850 character, control bytes
// (0x00-0x1F, 0x7F) as a blank; every other byte as it is.
std::string xml_value(std::string_view cp850);
void append_xml_value(std::string& out, std::string_view cp850);

inline constexpr std::string_view kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8" ?>)";

// ---- Writer -------------------------------------------------------------------------

// Writes tags to the sink, one write per tag.  The first failure is kept and
// every later call does nothing: the caller checks status() (or finish()) at
// its end.  A value count that differs from the declared attributes is a
// program error (std::logic_error).
class XmlWriter {
 public:
  explicit XmlWriter(ByteSink& sink) : sink_(sink) {}

  // The XML declaration; with `line_break` followed by CR LF (the document),
  // without it directly followed by the tree (the index).
  void declaration(bool line_break = true);
  // "<" name, then for each attribute a blank, its name, "=" and the value in
  // double quotes, then ">" or "/>".
  void start(const ElementDecl& e, std::span<const std::string> values, Close close, TagText tag = {});
  // "</" name ">".
  void end(std::string_view name, TagText tag = {});
  // An element without attributes: "<name>" or "<name/>".
  void open(std::string_view name) { start(ElementDecl{name}, {}, Close::Open); }
  // Bytes written as they are (fixed ASCII markup, or a piece read back).
  void markup(std::string_view bytes);

  const Status& status() const { return status_; }
  bool ok() const { return status_.ok(); }

 private:
  void put(std::string_view bytes);

  ByteSink& sink_;
  Status status_;
  std::string tag_;
};

}  // namespace kx
