/*
 * Tests run_cli with a small command table and a starter callback that only records the terminal
 * number it was given. Each case goes through run, which captures the status, both streams and
 * that number. The expected statuses are 0 for success and help, 1 for a failed command and 2 for
 * misuse.
 */
#include "shell/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kx {
namespace {

struct Outcome {
  int status;
  std::string out, err, started;
};

// Builds a fresh table for each call: echo throws on no words, fail reports through
// command_failed, and hidden-tool has an empty description.
Outcome run(std::vector<std::string> args) {
  std::vector<Command> commands = {
      {"echo", "prints its arguments", "Usage: korvex echo WORD...",
       [](CommandIo& io, std::span<const std::string> a) {
         // run_cli turns a CommandError into status 2, with the message and a pointer to the
         // command's own --help, as the usage case below expects.
         if (a.empty()) throw CommandError{"a word is required"};
         for (const auto& w : a) io.out << w << ';';
         // The flag is set by run_cli from --verbose wherever it stands, and the flag is removed
         // before the command sees its words.
         if (io.verbose) io.out << "verbose";
         return 0;
       }},
      {"fail", "always fails", "Usage: korvex fail",
       [](CommandIo& io, std::span<const std::string>) {
         // Expected to print "korvex fail: <message>" on the error stream and give status 1.
         return command_failed(io, "fail", "cannot open IMP0913.DBF");
       }},
      {"hidden-tool", "", "Usage: korvex hidden-tool",  // for the tests only: not listed
       [](CommandIo& io, std::span<const std::string>) {
         io.out << "ran";
         return 0;
       }}};
  std::ostringstream out, err;
  // This value shows that the starter was never called, which is distinct from a start with an
  // empty terminal number.
  std::string started = "<not started>";
  int status = run_cli(args, commands,
                       [&](CommandIo&, const std::string& t) {
                         started = t;
                         return 0;
                       },
                       CommandIo{out, err});
  return {status, out.str(), err.str(), started};
}

TEST(Cli, StartsTheProgramWithOrWithoutATerminalNumber) {
  // No arguments start with an empty terminal number. One bare argument is taken as the terminal
  // number. Two bare arguments are misuse and start nothing.
  EXPECT_EQ(run({}).started, "");
  EXPECT_EQ(run({"3"}).started, "3");
  Outcome extra = run({"3", "4"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.started, "<not started>");
}

TEST(Cli, HelpAndVersionGoToStdoutWithStatusZero) {
  Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("echo"), std::string::npos);
  EXPECT_NE(help.out.find("prints its arguments"), std::string::npos);
  // The empty description keeps hidden-tool out of the help list, but the next line shows that it
  // still runs.
  EXPECT_EQ(help.out.find("hidden-tool"), std::string::npos);
  EXPECT_EQ(run({"hidden-tool"}).out, "ran");
  EXPECT_TRUE(help.err.empty());
  Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("korvex ", 0), 0u);
}

TEST(Cli, CommandsRunWithTheirOwnHelpAndOneLineErrors) {
  EXPECT_EQ(run({"echo", "a", "b"}).out, "a;b;");
  Outcome help = run({"echo", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "Usage: korvex echo WORD...\n");

  Outcome usage = run({"echo"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "korvex echo: a word is required (see 'korvex echo --help')\n");

  Outcome failed = run({"fail"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "korvex fail: cannot open IMP0913.DBF\n");

  Outcome unknown = run({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  // An unknown command gives status 2 and exactly one line of error.
  EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1);
}

TEST(Cli, VerboseIsTakenByTheCommandLineNotByTheCommand) {
  EXPECT_EQ(run({"echo", "a"}).out, "a;");
  EXPECT_EQ(run({"echo", "--verbose", "a"}).out, "a;verbose");
  EXPECT_EQ(run({"echo", "a", "--verbose"}).out, "a;verbose");
  // With --verbose removed, echo gets an empty span and throws, so the status is 2.
  EXPECT_EQ(run({"echo", "--verbose"}).status, 2);  // the command still sees no word
}

}  // namespace
}  // namespace kx
