// A batch command has no terminal: whatever its code asks is refused and
// named on the error stream, and a screen waiting for keys cannot hang it.
#include "shell/batch_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/os/os.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "store/notices.h"

namespace kx {
namespace {

using namespace kx::literals;

// Captures a command's output and error streams in memory and fixes the clock at 2013-03-10. It
// runs each body under run_batch as the command "recompute", which is why every expected message
// starts "korvex recompute:".
struct Batch {
  std::ostringstream out, err;
  CommandIo io{out, err};
  FixedClock clock{*Date::from_ymd(2013, 3, 10)};
  int run(const std::function<int(Session&)>& body, BatchOptions options = {}) {
    return run_batch(io, "recompute", body, posix_os(), clock, std::move(options));
  }
};

TEST(Batch, EveryQuestionIsRefusedAndNamed) {
  Batch b;
  std::string window_answer;
  // Starts as true so that EXPECT_FALSE proves ask returned false rather than leaving the first
  // value.
  bool store_answer = true;
  const int status = b.run([&](Session& s) {
    window_answer = avisosn(s, std::string("Apaga todas as declarações?"_cp), AskKind::YesNo).text();
    store_answer = store_notices(s).ask({std::string("Diretório novo para KORVEX? Cria-o ?"_cp)});
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(window_answer, "N");
  EXPECT_FALSE(store_answer);
  const std::string err = b.err.str();
  EXPECT_NE(err.find("korvex recompute: question refused (answered Não): Apaga todas as declarações?"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("korvex recompute: question refused (answered Não): Diretório novo para KORVEX? Cria-o ?"),
            std::string::npos)
      << err;
}

TEST(Batch, OnlyTheAnswersGivenOnTheCommandLineAreSim) {
  Batch b;
  std::vector<bool> answers;
  BatchOptions options;
  // Only one answer is given: the first question gets Sim and is echoed with it, and the second
  // finds the list used up and is refused.
  options.answers = {true};
  EXPECT_EQ(b.run(
                [&](Session& s) {
                  answers.push_back(store_notices(s).ask({"primeira?"}));
                  answers.push_back(store_notices(s).ask({"segunda?"}));
                  return 0;
                },
                options),
            0);
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_NE(b.err.str().find("korvex recompute: primeira? Sim"), std::string::npos) << b.err.str();
  EXPECT_NE(b.err.str().find("question refused (answered Não): segunda?"), std::string::npos) << b.err.str();
}

// Each case runs in a fresh Batch and must end with status 1. A thrown exception appears as
// "internal error: " plus its what() text. A key wait that never ends is stopped and named, with
// the current unit's label in parentheses once batch_unit has set one.
TEST(Batch, FaultsAndEndlessKeyWaitsEndTheCommandWithAnError) {
  struct Case {
    std::function<int(Session&)> body;
    std::string error;
  } cases[] = {
      {[](Session&) -> int { throw std::logic_error("bad state"); }, "korvex recompute: internal error: bad state"},
      {[](Session& s) -> int {
         // This loop never returns on its own, so the case ends only if run_batch stops the wait.
         for (;;) (void)console_of(s).wait_key();  // a screen that ignores Esc
       },
       "korvex recompute: the command waited for keys with no keyboard"},
      {[](Session& s) -> int {
         batch_unit(s, "CPF 111.444.777-35");
         for (;;) (void)console_of(s).wait_key();
       },
       "korvex recompute: the command waited for keys with no keyboard (CPF 111.444.777-35)"},
  };
  for (const Case& c : cases) {
    Batch b;
    EXPECT_EQ(b.run(c.body), 1);
    EXPECT_NE(b.err.str().find(c.error), std::string::npos) << b.err.str();
  }
}

// Key waits are counted per unit of work: many units, each with many boxes
// answered by Esc, run to the end; what a unit's screens said is written
// when the next unit begins.
TEST(Batch, KeyWaitsAreCountedPerUnitOfWork) {
  Batch b;
  std::vector<std::string> err_at_unit;
  const int status = b.run([&](Session& s) {
    for (int unit = 1; unit <= 4; ++unit) {
      batch_unit(s, "CPF " + std::to_string(unit));
      // The snapshot is taken just after unit N begins, so it holds what earlier units wrote: at
      // unit 4 it has "aviso 3" but not "aviso 4".
      err_at_unit.push_back(b.err.str());
      // The four units give 600 Ok boxes in one run, and each box is a key wait.
      for (int box = 0; box < 150; ++box) (void)avisosn(s, "aviso " + std::to_string(unit), AskKind::Ok);
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << b.err.str().substr(b.err.str().size() - 200);
  ASSERT_EQ(err_at_unit.size(), 4u);
  EXPECT_EQ(err_at_unit[0].find("aviso"), std::string::npos);
  EXPECT_NE(err_at_unit[3].find("aviso 3\n"), std::string::npos);
  EXPECT_EQ(err_at_unit[3].find("aviso 4"), std::string::npos);
  // "aviso 4" appears only after the body returns, so the last unit's text is written when the run
  // ends.
  EXPECT_NE(b.err.str().find("aviso 4\n"), std::string::npos);
}

}  // namespace
}  // namespace kx
