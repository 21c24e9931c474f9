// Where a printout goes (the route of a printer set-up), the pages a print
// choice covers and their copies, the print group files, and the test page of
// two printer models byte for byte, derived by hand from the output rules.
#include "print/printer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/printing/sequences.h"
#include "print/batch.h"

namespace kx {
namespace {

using namespace kx::literals;

// ---- Routes ----------------------------------------------------------------

const std::string kWork = "/k/trab/";
// Terminal tag the routes expect in built names, so the default file for this terminal is
// /k/trab/RELATOR3.TXT and the NAO DOS file is /k/trab/NAO-DOS3.TXT.
const std::string kTerminal = "3";
// Built with the _cp literal so its accented letter has the same bytes as the error text the route
// returns. The cases refuse any trimmed name holding something other than letters, digits, _ and
// -.
const std::string kBadName = std::string("Nome de arquivo inválido"_cp);
// Expected refusal for COM5. In the cases COM2 and COM4 map to /dev/ttyS1 and /dev/ttyS3, one
// below the port number, so 4 is the last port with a device.
const std::string kSerialAbove4 = std::string("O maior número de porta serial possível é 4"_cp);
// The loop compares Want::error with this text, so for these cases it only checks that the route's
// error is not empty.
const char* const kAnyReason = "*";  // refused; the reason's wording not fixed here

// Builds the route set-up from positional values. In the cases a 0 for lpt or com means that kind
// of port is not chosen, and the model defaults to a matrix model, so only the NAO DOS cases name
// one.
RouteSetup setup(std::string local, int lpt, int com, std::string file_name = "",
                 std::string model = "MATRICIAL ESCP", std::string queue = "") {
  RouteSetup r;
  r.local = std::move(local);
  r.lpt = lpt;
  r.com = com;
  r.file_name = std::move(file_name);
  r.model = std::move(model);
  r.queue = std::move(queue);
  return r;
}

// Expected fields of a Route. For a refusal the kind is None and only kind and error are compared,
// so the other fields stay at their defaults.
struct Want {
  OutputKind kind = OutputKind::None;
  std::string name, path, queue;
  // ready_test is expected only for parallel ports and serial only for COM ports; file, queue and
  // refused routes expect neither.
  bool nao_dos = false, ready_test = false, serial = false;
  std::string error;  // "" accepted; kAnyReason refused for any reason
};
// A file route carries the full path as both name and path, with no queue and no flags set.
Want file(const std::string& path) { return {OutputKind::File, path, path, "", false, false, false, ""}; }
// One flag sets both expectations at once: port("COM2", "/dev/ttyS1", false) expects ready_test
// false and serial true.
Want port(const std::string& name, const std::string& path, bool parallel) {
  return {OutputKind::Port, name, path, "", false, parallel, !parallel, ""};
}
Want refused(const std::string& why) { return {OutputKind::None, "", "", "", false, false, false, why}; }

TEST(PlanRoute, Rules) {
  // NAO DOS output is a file in the work folder named from NAO-DOS and the terminal tag, flagged
  // nao_dos. The first case shows it wins even over a network queue, a port, an environment name
  // and a file name.
  Want nao_dos = file(kWork + "NAO-DOS" + kTerminal + ".TXT");
  nao_dos.nao_dos = true;
  // A network set-up with a port goes to the named queue, trimmed as the small-letters case shows,
  // and spools to IMPRE3.PRN in the work folder. Without a port the same set-up falls back to the
  // default file.
  const Want queue = {OutputKind::Queue, "HP_SALA", kWork + "IMPRE3.PRN", "HP_SALA", false, false, false, ""};
  struct Case {
    const char* name;
    RouteSetup setup;
    // A variable missing from env reads as unset (nullopt), while one present with an empty value
    // reads as "". plan_route must treat the empty value like unset: the "LPT1 named empty" case
    // expects /dev/lp0.
    std::map<std::string, std::string> env;
    // Paths plan_route is told exist. With /dev/usb/lp1 listed, LPT2 goes to USB; otherwise it
    // goes to /dev/lp1, so LPTn maps to lp numbered one lower.
    std::set<std::string> devices;
    Want want;
  } cases[] = {
      {"NAO DOS first, whatever the ports, network and name",
       setup("R", 1, 0, "REL", "NAO DOS", "HP_SALA"), {{"KORVEX_LPT1", "/tmp/x"}}, {}, nao_dos},
      {"NAO DOS in any case, blanks around", setup("L", 0, 2, "", "  nao dos "), {}, {}, nao_dos},
      {"no port, no name", setup("L", 0, 0), {}, {}, file(kWork + "RELATOR" + kTerminal + ".TXT")},
      {"a blank name is no name", setup("L", 0, 0, "   "), {}, {}, file(kWork + "RELATOR" + kTerminal + ".TXT")},
      {"letters, digits, _ and -", setup("L", 0, 0, "REL_1-A"), {}, {}, file(kWork + "REL_1-A.TXT")},
      {"the name trimmed", setup("L", 0, 0, " REL "), {}, {}, file(kWork + "REL.TXT")},
      {"a name climbing folders", setup("L", 0, 0, "../x"), {}, {}, refused(kBadName)},
      {"a name with a folder", setup("L", 0, 0, "a/b"), {}, {}, refused(kBadName)},
      {"a name with an extension", setup("L", 0, 0, "x.y"), {}, {}, refused(kBadName)},
      {"a blank inside a name", setup("L", 0, 0, "A B"), {}, {}, refused(kBadName)},
      {"network without a port: the file", setup("R", 0, 0, "", "MATRICIAL ESCP", "HP_SALA"), {}, {},
       file(kWork + "RELATOR" + kTerminal + ".TXT")},
      {"network: the queue's spool file", setup("R", 1, 0, "", "MATRICIAL ESCP", "HP_SALA"), {}, {}, queue},
      {"network in small letters", setup("r", 1, 0, "", "MATRICIAL ESCP", " HP_SALA "), {}, {}, queue},
      {"network with a blank queue", setup("R", 1, 0, "", "MATRICIAL ESCP", "   "), {}, {}, refused(kAnyReason)},
      {"LPT1 named in the environment", setup("L", 1, 0), {{"KORVEX_LPT1", "/tmp/x"}}, {"/dev/usb/lp0"},
       port("LPT1", "/tmp/x", true)},
      {"LPT1 named empty: not named", setup("L", 1, 0), {{"KORVEX_LPT1", ""}}, {}, port("LPT1", "/dev/lp0", true)},
      {"LPT2 on USB", setup("L", 2, 0), {}, {"/dev/usb/lp1"}, port("LPT2", "/dev/usb/lp1", true)},
      {"LPT2 without USB (another port's name and device do not count)", setup("L", 2, 0),
       {{"KORVEX_LPT1", "/tmp/x"}}, {"/dev/usb/lp0"}, port("LPT2", "/dev/lp1", true)},
      {"COM2", setup("L", 0, 2), {}, {}, port("COM2", "/dev/ttyS1", false)},
      {"COM1 named in the environment", setup("L", 0, 1), {{"KORVEX_COM1", "/tmp/c"}}, {},
       port("COM1", "/tmp/c", false)},
      {"COM4, the last", setup("L", 0, 4), {}, {}, port("COM4", "/dev/ttyS3", false)},
      {"COM5", setup("L", 0, 5), {}, {}, refused(kSerialAbove4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two lambdas answer plan_route's lookups from the case's own env map and devices set, so
    // no real variable or device file is read.
    const Route r = plan_route(
        c.setup, kWork, kTerminal,
        [&c](const std::string& n) -> std::optional<std::string> {
          auto it = c.env.find(n);
          // find is used rather than operator[] because c is const, and an absent name must stay
          // distinct from an empty value.
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        },
        [&c](const std::string& p) { return c.devices.count(p) > 0; });
    EXPECT_EQ(r.kind, c.want.kind);
    // A wildcard refusal only requires some error text, whatever its wording.
    if (c.want.error == kAnyReason) {
      EXPECT_NE(r.error, "");
    } else {
      EXPECT_EQ(r.error, c.want.error);
    }
    // For a refused route only kind and error are compared; its name, path and flags carry nothing
    // to check.
    if (c.want.kind == OutputKind::None) continue;
    EXPECT_EQ(r.name, c.want.name);
    EXPECT_EQ(r.path, c.want.path);
    EXPECT_EQ(r.queue, c.want.queue);
    EXPECT_EQ(r.nao_dos, c.want.nao_dos);
    EXPECT_EQ(r.ready_test, c.want.ready_test);
    EXPECT_EQ(r.serial, c.want.serial);
  }
}

// ---- Pages and copies --------------------------------------------------------

TEST(PrintBatch, PageRange) {
  // what and pages are the print choice and its page option, in the form page_range takes them. An
  // empty want means that combination prints no pages.
  struct Case {
    int what, pages;
    std::optional<PageRange> want;
  } cases[] = {
      {1, 1, PageRange{1, 5, true}},  // the whole declaration, then gains, notes, rural once
      {1, 2, PageRange{1, 5, true}},
      {2, 1, PageRange{1, 5, true}},
      {1, 3, PageRange{1, 4}},
      {2, 4, PageRange{1, 4}},
      {1, 5, PageRange{1, 1}},
      {1, 6, PageRange{17, 17}},
      {1, 7, PageRange{2, 2}},
      {1, 8, PageRange{3, 3}},
      {1, 9, PageRange{4, 4}},
      {1, 10, PageRange{4, 4}},
      {1, 11, PageRange{5, 5}},
      {1, 12, std::nullopt},
      {3, 1, PageRange{14, 15}},
      {3, 2, PageRange{14, 14}},
      {3, 3, PageRange{15, 15}},
      {3, 4, std::nullopt},
      {4, 1, PageRange{10, 10}},
      {10, 1, PageRange{10, 10}},
      {6, 1, PageRange{6, 6}},
      {9, 1, PageRange{9, 9}},
      {11, 1, PageRange{11, 11}},
      {13, 1, PageRange{12, 12}},
      {14, 1, PageRange{13, 13}},
      {15, 1, PageRange{16, 16}},
      {5, 1, std::nullopt},   // DARFs: no pages
      {12, 1, std::nullopt},  // the register: no pages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("what " + std::to_string(c.what) + " pages " + std::to_string(c.pages));
    const std::optional<PageRange> r = page_range(c.what, c.pages);
    // ASSERT rather than EXPECT: if presence differs, dereferencing the empty optional below would
    // be undefined, so the test stops here.
    ASSERT_EQ(r.has_value(), c.want.has_value());
    if (!r) continue;
    EXPECT_EQ(r->first, c.want->first);
    EXPECT_EQ(r->last, c.want->last);
    // Cases written with two numbers leave full at PageRange's default, so they check that the
    // result carries the same default. Only the first three cases set it.
    EXPECT_EQ(r->full, c.want->full);
  }
}

// page_sequence repeats the whole range once per copy, collated, rather than printing each page
// copies times. {1,4} with 3 copies gives 1 to 4 three times, twelve pages in all.
TEST(PrintBatch, CopiesAreCollated) {
  struct Case {
    PageRange range;
    int copies;
    std::vector<int> pages;
  } cases[] = {
      {{1, 4}, 3, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
      {{14, 15}, 1, {14, 15}},
      {{17, 17}, 2, {17, 17}},
      {{17, 17}, 0, {17}},  // never less than one copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.range.first) + "-" + std::to_string(c.range.last) + " x" + std::to_string(c.copies));
    // Vector equality checks both order and length, so an uncollated 1,1,1,2,... would fail.
    EXPECT_EQ(page_sequence(c.range, c.copies), c.pages);
  }
}

// ---- Groups ------------------------------------------------------------------

TEST(PrintGroups, CpfsOfAGroupFile) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string text;
    V cpfs;
  } cases[] = {
      {"CR LF", "\"12345678901\"\r\n\"98765432100\"\r\n", V{"12345678901", "98765432100"}},
      {"LF only, no end of line last", "\"12345678901\"\n\"98765432100\"", V{"12345678901", "98765432100"}},
      {"junk lines skipped", "GRUPO CLIENTES\r\n\r\n\"12345678901\"\r\nxyz\"abc\r\n\"98765432100\"\r\n",
       V{"12345678901", "98765432100"}},
      {"a short CPF skipped", "\"1234567890\"\r\n\"98765432100\"\r\n", V{"98765432100"}},
      {"a long CPF skipped", "\"123456789012\"\r\n\"98765432100\"\r\n", V{"98765432100"}},
      {"a letter in the CPF skipped", "\"1234567890A\"\r\n", V{}},
      {"no closing quote skipped", "\"12345678901\r\n", V{}},
      {"blanks around", "  \"12345678901\"  \r\n", V{"12345678901"}},
      {"empty", "", V{}},
  };
  // group_cpfs trims each line and keeps it only if it is a quote, exactly 11 digits and a closing
  // quote. LF alone ends a line, the last line needs no line end, and bad lines are dropped
  // without any report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(group_cpfs(c.text), c.cpfs);
  }
}

TEST(PrintGroups, FileTextRoundTrips) {
  // Leading zeros stay because the CPFs are text: 00000000191 keeps all 11 characters.
  const std::vector<std::string> cpfs = {"12345678901", "98765432100", "00000000191"};
  const std::string text = group_file_text(cpfs);
  // 15-character records: quote, 11 digits, quote, CR LF.
  EXPECT_EQ(text, "\"12345678901\"\r\n\"98765432100\"\r\n\"00000000191\"\r\n");
  // Reading back the written text gives the same list in the same order.
  EXPECT_EQ(group_cpfs(text), cpfs);
  // An empty list writes nothing, not even a line end.
  EXPECT_EQ(group_file_text({}), "");
}

// 20 A's pass and 21 fail, so 20 characters is the limit. Blanks around the name are accepted, but
// an empty or all-blank name, a slash, a dot or an inner blank is not.
TEST(PrintGroups, ValidName) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"CLIENTES_2013", true},
      {"grupo-1", true},
      {" ABC ", true},
      {std::string(20, 'A'), true},
      {std::string(21, 'A'), false},
      {"", false},
      {"   ", false},
      {"../x", false},
      {"a/b", false},
      {"x.grp", false},
      {"A B", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.name + "]");
    EXPECT_EQ(valid_group_name(c.name), c.ok);
  }
}

// ---- Test page -----------------------------------------------------------------

std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }
// "1234567890" repeated to n digits.
std::string digits(int n) {
  std::string s;
  // i % 10 makes every tenth digit a 0, so digits(12) is 123456789012 and digits(40) is four runs
  // of 1234567890.
  for (int i = 1; i <= n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

TEST(TestPage, NaoDos) {
  // Each angle-bracketed decimal number becomes a single byte: <018> gives \x12 and <015> gives
  // \x0f below. The expanded string is split at // into its on and off halves.
  const ModelStrings m = model_strings("<018>", "<015>", "<027>A", "<014>//<020>");
  // ASSERT, so the byte comparison runs only for the matrix model it was derived for, whose bold
  // is ESC E and ESC F.
  ASSERT_FALSE(m.laser);
  const std::string want =
      std::string("\x12")                                     // normal pitch (<018>), nothing moved
      + "KORVEX - PAGINA DE TESTE DA IMPRESSORA"                // row 0
      + "\r\n" + dashes(80)                                     // row 1: the rule, 80 wide for NAO DOS
      + "\r\n" + "Normal:     " + digits(40)                    // row 2
      + "\r\n"                                                  // row 3 reached (empty text)
      + "\x0f"                                                  // condensed (<015>)
      + "Condensado: " + digits(70)                             // row 3, column 0: nothing between
      + "\x12"                                                  // normal again
      + "\r\n"                                                  // row 4
      + "\x0e"                                                  // expanded on (<014>)
      + "Expandido: 1234567890"                                 // row 4
      + "\x14"                                                  // expanded off (<020>)
      + "\r\n"                                                  // row 5
      + "\x1b" "E"                                              // bold on (not laser: ESC E)
      + "Negrito: ABCDEFGHIJ"                                   // row 5
      + "\x1b" "F"                                              // bold off (ESC F)
      + "\r\n" + "Acentos: a\x87\xC6o \x82 \x93 \x81 \x80 \xC6 \xE4"  // row 6 in CP850: ç ã é ô ü Ç ã õ
      + "\r\n" + "\xDA" + std::string(10, '\xC4') + "\xBF"      // row 7: box top
      + "\r\n" + "\xB3 Moldura  \xB3"                           // row 8: box sides
      + "\r\n" + "\xC0" + std::string(10, '\xC4') + "\xD9"      // row 9: box bottom
      + "\r\n" + "Sobrescrito"                                  // row 10
      + "\r" + "___________"                                    // row 10 again from column 0: CR, overprint
      + "\r\n" + dashes(80)                                     // row 11: the rule
      + "\f";                                                   // the page ejected
  // true selects NAO DOS output, which is why the rules here are 80 dashes; the laser test passes
  // false and gets 79.
  EXPECT_EQ(test_page(m, true), want);
}

TEST(TestPage, LaserPcl) {
  // Unlike the matrix model, the normal string carries <###>, and m.laser comes out true. The page
  // then uses PCL stroke weights for bold instead of ESC E and ESC F.
  const ModelStrings m =
      model_strings("<027>(s10H<###>", "<027>(s16.67H", "<027>&l6D", "<027>(s5H//<027>(s10H");
  ASSERT_TRUE(m.laser);
  const std::string want =
      std::string("\x1b(s10H")                                // normal pitch (the laser marker sends nothing)
      + "KORVEX - PAGINA DE TESTE DA IMPRESSORA"                // row 0
      + "\r\n" + dashes(79)                                     // row 1: the rule, 79 wide for a printer
      + "\r\n" + "Normal:     " + digits(40)                    // row 2
      + "\r\n"                                                  // row 3 reached (empty text)
      + "\x1b(s16.67H"                                          // condensed
      + "Condensado: " + digits(70)                             // row 3
      + "\x1b(s10H"                                             // normal again
      + "\r\n"                                                  // row 4
      + "\x1b(s5H"                                              // expanded on (before "//")
      + "Expandido: 1234567890"                                 // row 4
      + "\x1b(s10H"                                             // expanded off (after "//")
      + "\r\n"                                                  // row 5
      + "\x1b(s3B"                                              // bold on (laser: stroke weight 3)
      + "Negrito: ABCDEFGHIJ"                                   // row 5
      + "\x1b(s0B"                                              // bold off (stroke weight 0)
      + "\r\n" + "Acentos: a\x87\xC6o \x82 \x93 \x81 \x80 \xC6 \xE4"  // row 6 in CP850
      + "\r\n" + "\xDA" + std::string(10, '\xC4') + "\xBF"      // row 7: box top
      + "\r\n" + "\xB3 Moldura  \xB3"                           // row 8: box sides
      + "\r\n" + "\xC0" + std::string(10, '\xC4') + "\xD9"      // row 9: box bottom
      + "\r\n" + "Sobrescrito"                                  // row 10
      + "\r" + "___________"                                    // overprinted
      + "\r\n" + dashes(79)                                     // row 11: the rule
      + "\f";                                                   // the page ejected
  // The rows are the same as on the NAO DOS page; only the control strings, the bold codes and the
  // rule width differ.
  EXPECT_EQ(test_page(m, false), want);
}

}  // namespace
}  // namespace kx
