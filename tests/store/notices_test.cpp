// Without notices installed, the store's questions are answered from the
// queue a test sets; a question past it is refused (Não), never Sim.
#include "store/notices.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/os/os.h"

namespace kx {
namespace {

using namespace kx::literals;

TEST(RecordingNotices, AQuestionNobodyAnswersIsRefusedAndLogged) {
  RecordingNotices n(posix_os());
  n.answers = {true};
  EXPECT_TRUE(n.ask({"Cria a pasta?"}));
  EXPECT_FALSE(n.ask({"Apaga tudo?", "Confirma?"}));
  EXPECT_TRUE(n.saw("ask", "Apaga tudo?\nConfirma?"));
  EXPECT_TRUE(n.saw("refused", "Apaga tudo?\nConfirma?"));
  EXPECT_FALSE(n.saw("refused", "Cria a pasta?"));
}

// A batch command's notices: progress only when verbose, a wait told once
// however often it is tried, told again after it ended or when another
// notice came between.
TEST(StreamNotices, ProgressOnlyWhenVerboseAndEachWaitOnce) {
  struct Case {
    const char* what;
    bool verbose;
    std::function<void(Notices&)> run;
    std::string lines;
  };
  const std::string wait = "Aguardando outro Terminal carregar dados...";
  const std::string p = "korvex t: ";
  const Case cases[] = {
      {"progress kept quiet", false,
       [](Notices& n) {
         n.kept("Verificando o Arquivo IMP0913");
         n.kept("Criando IMP0113.DBF");
         n.message("Problemas ao criar IMP0113");
       },
       p + "Problemas ao criar IMP0113\n"},
      {"progress when verbose", true, [](Notices& n) { n.kept("Criando IMP0113.DBF"); },
       p + "Criando IMP0113.DBF\n"},
      {"a table tried a thousand times", false,
       [&](Notices& n) {
         for (int i = 0; i < 1000; ++i) n.kept(wait);
         n.close_kept();
       },
       p + wait + "\n"},
      {"two waits", false,
       [&](Notices& n) {
         n.kept(wait);
         n.kept(wait);
         n.close_kept();
         n.kept(wait);
       },
       p + wait + "\n" + p + wait + "\n"},
      {"a record lock's wait, its end and its failure", false,
       [](Notices& n) {
         n.bottom("Aguardando arquivo ficar disponível"_cp);
         n.bottom("Aguardando arquivo ficar disponível"_cp);
         n.bottom("");
         n.bottom("Aguardando arquivo ficar disponível"_cp);
         n.bottom("ATENÇAO! Registro não ficou disponível."_cp);
       },
       p + "Aguardando arquivo ficar disponível\n" + p + "Aguardando arquivo ficar disponível\n" + p +
           "ATENÇAO! Registro não ficou disponível.\n"},
      {"another notice between", false,
       [&](Notices& n) {
         n.kept(wait);
         n.message("Arquivo IMP0213 não localizado!"_cp);
         n.kept(wait);
       },
       p + wait + "\n" + p + "Arquivo IMP0213 não localizado!\n" + p + wait + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream err;
    StreamNotices n(posix_os(), err, p, {}, c.verbose);
    c.run(n);
    EXPECT_EQ(err.str(), c.lines);
  }
}

}  // namespace
}  // namespace kx
