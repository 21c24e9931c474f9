// The XML writer: value encoding and escaping, tags and their quirks, sinks
// and their failures.
#include "interchange/xml.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/core/cp850.h"

namespace kx {
namespace {

using namespace kx::literals;

// The values passed to `start` pair with these attributes by position, so a list of any other
// length is refused.
constexpr AttrDecl kAttrs[] = {{"a"}, {"b"}};
constexpr ElementDecl kElement{"e", kAttrs};

// Writes one start tag into a fresh memory sink and returns its bytes, checking that the writer
// reported no failure.
std::string tag(const ElementDecl& e, const std::vector<std::string>& values, Close close, TagText text = {}) {
  MemorySink sink;
  XmlWriter w(sink);
  w.start(e, values, close, text);
  EXPECT_TRUE(w.ok());
  return sink.take();
}

TEST(XmlValue, EscapesAndEncodes) {
  const struct {
    std::string value;
    std::string written;
  } cases[] = {
      {"a&b<c>d\"e'f#", "a&amp;b&lt;c&gt;d&quot;e'f#"},
      {std::string("x\x01\t\r\n\x7fy"), "x     y"},  // control bytes become blanks
      {std::string("a\0b", 3), "a b"},
      {std::string("åæøÿ"_cp), "åæøÿ"},             // CP850 bytes as UTF-8
      {std::string("ÇÅé"_cp), "ÇÅé"},
      {std::string("─■"_cp), "─■"},                 // three-byte characters
      {std::string("\u00AD\u00A0"_cp), "\u00AD\u00A0"},  // codes 240 and 255
      {"plain ASCII 123 /-", "plain ASCII 123 /-"},
  };
  // Streams the input value after a failed comparison so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(xml_value(c.value), c.written) << c.value;
}

TEST(XmlWriter, Tags) {
  EXPECT_EQ(tag(kElement, {"1", "x&y"}, Close::Empty), R"(<e a="1" b="x&amp;y"/>)");
  EXPECT_EQ(tag(kElement, {"", ""}, Close::Open), R"(<e a="" b="">)");
  EXPECT_EQ(tag(ElementDecl{"resumo"}, {}, Close::Open), "<resumo>");
  // `leading_blank` writes one space before the `<`.
  EXPECT_EQ(tag(kElement, {"1", "2"}, Close::Empty, {.leading_blank = true}), R"( <e a="1" b="2"/>)");
  // A month of a variable-income sheet, padded to nine characters; a dependent's funds with a trailing blank.
  EXPECT_EQ(tag(kElement, {"0,00", "0,00"}, Close::Open, {.name = "janeiro  "}), R"(<janeiro   a="0,00" b="0,00">)");
  EXPECT_EQ(tag(kElement, {"0,00", "0,00"}, Close::Open, {.name = "fundosInvestimentos "}),
            R"(<fundosInvestimentos  a="0,00" b="0,00">)");

  MemorySink sink;
  XmlWriter w(sink);
  w.declaration();
  w.open("classe");
  // `end` does not check nesting: closing a tag that was never opened still succeeds and keeps the
  // writer ok.
  w.end("herdeiros", {.leading_blank = true});
  w.end("janeiro  ");
  w.end("classe");
  EXPECT_TRUE(w.ok());
  // The declaration ends with CRLF by default, and `open` writes a bare tag with no attributes.
  EXPECT_EQ(sink.bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<classe> </herdeiros></janeiro  ></classe>");

  MemorySink index;
  XmlWriter wi(index);
  // Passing false leaves out the CRLF after the declaration.
  wi.declaration(false);
  EXPECT_EQ(index.bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");

  // One value for two attributes throws instead of writing a partial tag.
  EXPECT_THROW(w.start(kElement, std::vector<std::string>{"only one"}, Close::Empty), std::logic_error);
}

TEST(XmlWriter, KeepsTheFirstFailure) {
  MemorySink full(50);  // room for the declaration line and nothing more
  XmlWriter w(full);
  w.declaration();
  EXPECT_TRUE(w.ok());
  w.start(kElement, std::vector<std::string>{"1", "2"}, Close::Empty);
  // The declaration plus CRLF takes 41 bytes, so the 16-byte tag overflows the 50-byte sink.
  EXPECT_EQ(w.status().code(), StatusCode::NoSpace);
  w.end("e");  // nothing more is written
  EXPECT_EQ(w.status().code(), StatusCode::NoSpace);
  // No part of the refused tag reaches the sink.
  EXPECT_EQ(full.bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
}

TEST(BufferedSink, PassesBlocksAndTheRestOnFlush) {
  MemorySink out;
  BufferedSink buffered(out, 8);
  EXPECT_TRUE(buffered.write("abc").ok());
  EXPECT_EQ(out.bytes(), "");
  // "abc" plus "defgh" fills the 8-byte block, so all eight bytes are passed on at once.
  EXPECT_TRUE(buffered.write("defgh").ok());
  EXPECT_EQ(out.bytes(), "abcdefgh");
  EXPECT_TRUE(buffered.write("i").ok());
  EXPECT_TRUE(buffered.flush().ok());
  EXPECT_EQ(out.bytes(), "abcdefghi");

  MemorySink small(4);
  BufferedSink failing(small, 2);
  EXPECT_TRUE(failing.write("abc").ok());
  // After "abc" only one byte is left in the sink, so "de" fails. Later writes and the flush
  // report the same failure.
  EXPECT_EQ(failing.write("de").code(), StatusCode::NoSpace);
  EXPECT_EQ(failing.write("f").code(), StatusCode::NoSpace);
  EXPECT_EQ(failing.flush().code(), StatusCode::NoSpace);
  EXPECT_EQ(small.bytes(), "abc");
}

}  // namespace
}  // namespace kx
