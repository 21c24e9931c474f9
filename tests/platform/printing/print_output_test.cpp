// The print output against byte streams worked out by hand from its rules:
// the moves by row and column (CR LF down, CR and blanks to the left, a form
// feed for a row above), raw bytes, ejects and set positions; the printer
// control sequences as typed; and a print file whose writes fail at every
// point of a stream long enough to need several flushes.
#include "platform/printing/print_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/fault_os.h"
#include "platform/os/os.h"
#include "platform/printing/sequences.h"
#include "support/temp_dir.h"

namespace kx {
namespace {

using testing::TempDir;

// ---- Moves ------------------------------------------------------------------

// One step of a printout.
struct Step {
  enum Kind { At, Raw, Eject, SetPosition } kind;
  int row, col;
  std::string text;
};
Step at(int row, int col, std::string text) { return {Step::At, row, col, std::move(text)}; }
Step raw(std::string bytes) { return {Step::Raw, 0, 0, std::move(bytes)}; }
Step eject() { return {Step::Eject, 0, 0, {}}; }
Step set_position(int row, int col) { return {Step::SetPosition, row, col, {}}; }

struct Printed {
  std::string bytes;
  int row, col;
};

Printed run(const std::vector<Step>& steps) {
  auto sink = std::make_unique<MemoryPrintSink>();
  const MemoryPrintSink& mem = *sink;
  PrintOutput out(std::move(sink));
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::At: EXPECT_TRUE(out.at(s.row, s.col, s.text).ok()); break;
      case Step::Raw: EXPECT_TRUE(out.raw(s.text).ok()); break;
      case Step::Eject: EXPECT_TRUE(out.eject().ok()); break;
      case Step::SetPosition: out.set_position(s.row, s.col); break;
    }
  }
  EXPECT_TRUE(out.finish().ok());
  return {mem.data(), out.row(), out.col()};
}

TEST(PrintOutput, Moves) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string bytes;
    int row, col;  // the position after the last step
  } cases[] = {
      {"text at the origin", {at(0, 0, "AB")}, "AB", 0, 2},
      {"a column right on the same row: blanks up to it", {at(0, 0, "AB"), at(0, 5, "C")}, "AB   C", 0, 6},
      {"right after the text: nothing between", {at(1, 0, "AB"), at(1, 2, "C")}, "\r\nABC", 1, 3},
      {"rows down: CR LF per row, then blanks to the column",
       {at(0, 0, "AB"), at(2, 3, "C")}, "AB\r\n\r\n   C", 2, 4},
      {"a column left on the same row: CR, blanks, overprint",
       {at(0, 0, "ABCDEF"), at(0, 2, "zz")}, "ABCDEF\r  zz", 0, 4},
      {"a row above: form feed, then down from row 0",
       {at(3, 0, "A"), at(1, 2, "B")}, "\r\n\r\n\r\nA\f\r\n  B", 1, 3},
      {"row 0 after a lower row: form feed only",
       {at(2, 4, "A"), at(0, 4, "B")}, "\r\n\r\n    A\f    B", 0, 5},
      {"raw bytes do not move the column",
       {at(0, 0, "AB"), raw("\x1b" "E"), at(0, 4, "C"), raw("\x0f")}, "AB\x1b" "E  C\x0f", 0, 5},
      {"raw bytes, then a column left", {at(0, 0, "ABC"), raw("\x12"), at(0, 1, "x")}, "ABC\x12\r x", 0, 2},
      {"eject: form feed, back to row 0 column 0",
       {at(2, 3, "A"), eject(), at(1, 0, "B")}, "\r\n\r\n   A\f\r\nB", 1, 1},
      {"eject last", {at(1, 1, "A"), eject()}, "\r\n A\f", 0, 0},
      {"set_position sends nothing: blanks counted from it",
       {at(0, 0, "A"), set_position(5, 10), at(5, 12, "B")}, "A  B", 5, 13},
      {"set_position, then a row down", {set_position(5, 10), at(6, 0, "C")}, "\r\nC", 6, 1},
      {"set_position, then a row above: new page", {set_position(5, 0), at(2, 0, "D")}, "\f\r\n\r\nD", 2, 1},
      {"set_position, then a column left: overprint", {set_position(0, 8), at(0, 3, "E")}, "\r   E", 0, 4},
      {"empty text on a lower row: only the rows", {at(0, 0, "A"), at(2, 0, "")}, "A\r\n\r\n", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed p = run(c.steps);
    EXPECT_EQ(p.bytes, c.bytes);
    EXPECT_EQ(p.row, c.row);
    EXPECT_EQ(p.col, c.col);
  }
}

// Whether anything went out decides the eject at the end of a printout.
TEST(PrintOutput, WrittenOnlyWhenBytesWentOut) {
  auto sink = std::make_unique<MemoryPrintSink>();
  const MemoryPrintSink& mem = *sink;
  PrintOutput out(std::move(sink));
  out.set_position(3, 4);
  EXPECT_TRUE(out.at(3, 4, "").ok());
  EXPECT_TRUE(out.raw("").ok());
  EXPECT_FALSE(out.written());
  EXPECT_EQ(mem.data(), "");
  EXPECT_TRUE(out.raw("\x12").ok());
  EXPECT_TRUE(out.written());
}

// ---- Control sequences ----------------------------------------------------

TEST(PrinterSequences, Translate) {
  struct Case {
    const char* typed;
    std::string bytes;
    bool laser;
  } cases[] = {
      {"<ESC>E", "\x1b" "E", false},
      {"<esc>E", "\x1b" "E", false},
      {"<Esc>E", "\x1b" "E", false},
      {"<027>E", "\x1b" "E", false},
      {"<ESC><ESC>", "\x1b\x1b", false},
      {"<018>", "\x12", false},
      {"<027>&l6D", "\x1b&l6D", false},
      {"<255>", "\xff", false},
      {"<000>A", std::string("\0A", 2), false},
      {"<###>", "", true},
      {"<027>(s10H<###>", "\x1b(s10H", true},
      {"<AB>", "<AB>", false},            // not digits: as typed
      {"<256>", "<256>", false},          // above 255: as typed
      {"<027 >E", "<027 >E", false},      // no ">" in its place: as typed
      {"<060>A", "<A", false},            // byte 60 is "<"; what follows is not eaten
      {"<060>065>", "<065>", false},      // the "<" made is not read again
      {"A<", "A<", false},
      {"<", "<", false},
      {"<02", "<02", false},
      {"", "", false},
      {"  <027>A  ", "\x1b" "A", false},  // surrounding blanks dropped
      {"<027> A", "\x1b A", false},       // a blank inside kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TranslatedSequence t = translate_sequence(c.typed);
    EXPECT_EQ(t.bytes, c.bytes);
    EXPECT_EQ(t.laser, c.laser);
  }
}

TEST(PrinterSequences, ModelStrings) {
  struct Case {
    const char* seq[4];
    std::string normal, condensed, advance, expanded_on, expanded_off;
    bool laser;
  } cases[] = {
      {{"<018>", "<015>", "<027>A", "<014>//<020>"}, "\x12", "\x0f", "\x1b" "A", "\x0e", "\x14", false},
      {{"", "", "", "<015>"}, "", "", "", "\x0f", "", false},           // no "//": all expanded-on
      {{"", "", "", "<014> // <020>"}, "", "", "", "\x0e", "\x14", false},
      {{"", "", "", "//<020>"}, "", "", "", "", "\x14", false},
      {{"<027>(s10H<###>", "<027>(s16.67H", "<027>&l6D", "<027>(s5H//<027>(s10H"},
       "\x1b(s10H", "\x1b(s16.67H", "\x1b&l6D", "\x1b(s5H", "\x1b(s10H", true},
      {{"", "", "", "<027>(s5H<###>//<027>(s10H"}, "", "", "", "\x1b(s5H", "\x1b(s10H", true},  // the marker anywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seq[0]) + " | " + c.seq[1] + " | " + c.seq[2] + " | " + c.seq[3]);
    const ModelStrings m = model_strings(c.seq[0], c.seq[1], c.seq[2], c.seq[3]);
    EXPECT_EQ(m.normal, c.normal);
    EXPECT_EQ(m.condensed, c.condensed);
    EXPECT_EQ(m.advance, c.advance);
    EXPECT_EQ(m.expanded_on, c.expanded_on);
    EXPECT_EQ(m.expanded_off, c.expanded_off);
    EXPECT_EQ(m.laser, c.laser);
  }
}

// ---- Print files -----------------------------------------------------------

// 200 rows of 1000 characters, 200398 bytes: with the sink's 64 KiB buffer
// they reach the file in four writes, three while printing (after rows 66,
// 132 and 198) and the last at the finish.
constexpr int kRows = 200, kWidth = 1000;
constexpr std::uint64_t kWrites = 4;

std::string row_text(int r) { return std::string(kWidth, static_cast<char>('a' + r % 26)); }

std::string whole_stream() {
  std::string s;
  for (int r = 0; r < kRows; ++r) s += (r == 0 ? "" : "\r\n") + row_text(r);
  return s;
}

TEST(FilePrintSink, WritesTheWholeStream) {
  TempDir dir;
  dir.put("RELATOR.TXT", std::string(300000, 'x'));  // an earlier, longer printout
  FaultOs os(posix_os());
  auto sink = FilePrintSink::create(os, dir.file("RELATOR.TXT"));
  ASSERT_TRUE(sink.ok()) << sink.status();
  PrintOutput out(std::move(*sink));
  for (int r = 0; r < kRows; ++r) ASSERT_TRUE(out.at(r, 0, row_text(r)).ok());
  ASSERT_TRUE(out.finish().ok());
  EXPECT_EQ(dir.get("RELATOR.TXT"), whole_stream());
  EXPECT_EQ(os.count(FaultOs::Op::Write), kWrites);  // the premise of the failure test below
}

// A port that is a plain file is written from its start.
TEST(FilePrintSink, DeviceThatIsAPlainFile) {
  TempDir dir;
  FaultOs os(posix_os());
  EXPECT_FALSE(FilePrintSink::device(os, dir.file("LPT1")).ok());  // missing: never created
  dir.put("LPT1", "OLD PRINTOUT, LONGER THAN THE NEW");
  auto sink = FilePrintSink::device(os, dir.file("LPT1"));
  ASSERT_TRUE(sink.ok()) << sink.status();
  PrintOutput out(std::move(*sink));
  ASSERT_TRUE(out.at(1, 2, "NEW").ok());
  ASSERT_TRUE(out.finish().ok());
  EXPECT_EQ(dir.get("LPT1"), "\r\n  NEW");
}

// Two outputs to one print file (two terminals on a shared work folder):
// the second is refused while the first is open, and empties nothing.
TEST(FilePrintSink, AFileBeingPrintedIsNotTakenByAnother) {
  TempDir dir;
  auto first = FilePrintSink::create(posix_os(), dir.file("NAO-DOS.TXT"));
  ASSERT_TRUE(first.ok()) << first.status();
  ASSERT_TRUE((*first)->write("PRIMEIRO").ok());
  ASSERT_TRUE((*first)->finish().ok());
  auto second = FilePrintSink::create(posix_os(), dir.file("NAO-DOS.TXT"));
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.status().code(), StatusCode::Busy);
  EXPECT_EQ(dir.get("NAO-DOS.TXT"), "PRIMEIRO");
  first->reset();
  EXPECT_TRUE(FilePrintSink::create(posix_os(), dir.file("NAO-DOS.TXT")).ok());
}

// A port with no positions (a serial line, a pipe) is written in sequence.
TEST(FilePrintSink, APortWithoutPositions) {
  TempDir dir;
  const std::string fifo = dir.file("COM1");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto sink = FilePrintSink::device(posix_os(), fifo);
  ASSERT_TRUE(sink.ok()) << sink.status();
  PrintOutput out(std::move(*sink));
  ASSERT_TRUE(out.at(0, 2, "AB").ok());
  ASSERT_TRUE(out.at(1, 0, "C").ok());
  ASSERT_TRUE(out.finish().ok()) << out.status();
  char buf[64];
  const ssize_t n = ::read(reader, buf, sizeof buf);
  ::close(reader);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "  AB\r\nC");
}

// The k-th write of the file fails: the failure is told (while printing, or
// by the finish for the last write), never Ok, and it sticks: a later
// placement returns it and nothing more is written.
TEST(FilePrintSink, FailedWriteAtEveryPointSticks) {
  for (std::uint64_t k = 1; k <= kWrites; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " fails");
    TempDir dir;
    FaultOs os(posix_os());
    auto sink = FilePrintSink::create(os, dir.file("RELATOR.TXT"));
    ASSERT_TRUE(sink.ok()) << sink.status();
    os.inject({FaultOs::Op::Write, k, ENOSPC, false, false, "RELATOR.TXT"});
    PrintOutput out(std::move(*sink));
    for (int r = 0; r < kRows; ++r) (void)out.at(r, 0, row_text(r));
    if (k < kWrites) {
      EXPECT_FALSE(out.status().ok()) << "told while printing";
    }
    const Status finished = out.finish();
    EXPECT_FALSE(finished.ok());
    EXPECT_FALSE(out.status().ok());
    EXPECT_EQ(finished, out.status());
    const Status later = out.at(kRows + 1, 0, "MORE");
    EXPECT_EQ(later, finished);
    EXPECT_EQ(out.eject(), finished);
    EXPECT_EQ(os.count(FaultOs::Op::Write), k);
  }
}

}  // namespace
}  // namespace kx
