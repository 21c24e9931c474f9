// Without notices installed, the store's questions are answered from the
// queue a test sets; a question past it is refused (Não), never Sim.
#include "store/notices.h"

#include <gtest/gtest.h>

#include "platform/os/os.h"

namespace kx {
namespace {

TEST(RecordingNotices, AQuestionNobodyAnswersIsRefusedAndLogged) {
  RecordingNotices n(posix_os());
  n.answers = {true};
  EXPECT_TRUE(n.ask({"Cria a pasta?"}));
  EXPECT_FALSE(n.ask({"Apaga tudo?", "Confirma?"}));
  EXPECT_TRUE(n.saw("ask", "Apaga tudo?\nConfirma?"));
  EXPECT_TRUE(n.saw("refused", "Apaga tudo?\nConfirma?"));
  EXPECT_FALSE(n.saw("refused", "Cria a pasta?"));
}

}  // namespace
}  // namespace kx
