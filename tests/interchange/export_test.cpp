// The export of a loaded declaration into the authority program's folder:
// the document and the index written, another entry kept byte for byte,
// the index held elsewhere, failing writes, the status after sending.
#include "interchange/export.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "entry/checks.h"
#include "entry/screens.h"
#include "interchange/declaration_index.h"
#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/core/clock.h"
#include "platform/core/session.h"
#include "platform/os/fault_os.h"
#include "platform/os/os.h"
#include "shell/identifiers.h"
#include "platform/term/keys.h"
#include "shell/demo_folder.h"
#include "shell/program.h"
#include "store/xbase/area.h"
#include "support/program_fixture.h"
#include "support/temp_dir.h"
#include "tax/calc.h"

namespace kx {
namespace {

using namespace kx::literals;

using FieldValues = std::vector<std::pair<std::string, Value>>;

// Fields of the contributor master's rows (all of them when `cpf` is empty),
// the table closed.
void set_master_fields(const std::string& path, const std::string& cpf, const FieldValues& values) {
  auto a = Area::open(posix_os(), path, Share::Exclusive, {});
  ASSERT_TRUE(a.ok()) << a.status();
  for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
    if (cpf.empty() || trim((*a)->get("CPF")->text()) == cpf) {
      ASSERT_TRUE((*a)->replace(values).ok());
    }
  (void)(*a)->close();
}

struct Sending : test::ProgramRun {
  std::vector<std::string> cpfs;
  std::string authority;
  // `blank`: identification fields left blank, by contributor; the others
  // complete (the demo office leaves the occupation blank).
  explicit Sending(const std::map<std::size_t, FieldValues>& blank = {}) {
    cpfs = test::write_demo_office(dir.path(), 3);
    set_master_fields(dir.file("IMP0913.DBF"), "", {{"CODAT", Value("11")}, {"CDPRO", Value("212")}});
    for (const auto& [i, values] : blank) set_master_fields(dir.file("IMP0913.DBF"), cpfs[i], values);
    EXPECT_EQ(start_up(s(), ""), std::nullopt) << log_text();
    register_entry_checks(s());
    install_entry_screens(s());
    tax::install_computation(s());
    install_export(s());
    authority = dir.path() + "/rfb";
    std::filesystem::create_directories(authority);
    vars().set("LOCIRPF", Value(authority + "/"));
  }
  // Item 63 on contributor i: the warning, the CPF, the boxes that end it.
  // `waits`: half-second waits on the way (each passes without a key).
  void send(std::size_t i, int boxes = 1, int waits = 0) {
    keys().key(key::Enter).text(cpfs[i]);
    for (int w = 0; w < waits; ++w) keys().pause();
    for (int b = 0; b < boxes; ++b) keys().key(key::Enter);
    try {
      (void)menu_select(s(), 63);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << log_text();
    }
  }
  std::string read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string document(std::size_t i) const { return read(authority + "/" + cpfs[i] + "/" + cpfs[i] + ".xml"); }
  std::string index() const { return read(authority + "/iddeclaracoes.xml"); }
  // xmllint's verdict on a file (the build installs it).
  static bool well_formed(const std::string& path) {
    return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
  }
};

TEST(Export, DocumentAndIndexOfTwoContributors) {
  Sending t;
  t.vars().set("ENV_STAT", Value(1));  // sent declarations get the status 7
  t.vars().set("OPC_TRAN", Value(7));
  t.send(0);
  EXPECT_EQ(test::row_field(t.dir.file("IMP0913.DBF"), t.cpfs[0], "ESTATUS").number(), Decimal(7));
  EXPECT_TRUE(t.told(S("A declaração foi transferida para o programa da receita!"_cp))) << t.log_text();
  const std::string first = t.document(0);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<classe "));
  EXPECT_TRUE(first.ends_with("</classe>"));
  EXPECT_EQ(first.find('\n', 41), std::string::npos);  // the tree on one line
  // The staging file of the terminal holds the same bytes.
  EXPECT_EQ(t.read(t.dir.path() + "/Decla" + t.vars().c("NUSU") + ".xml"), first);
  const std::string index1 = t.index();
  EXPECT_EQ(index1.find('\n'), std::string::npos);
  EXPECT_NE(index1.find("<item cpf=\"" + trim(CONTAPONTO(t.cpfs[0])) + "\""), std::string::npos) << index1;
  // A second contributor, then the first again: the second's entry stays
  // byte for byte, the first's is the last one.
  t.send(1);
  const std::string index2 = t.index();
  const auto second = index2.find("<item cpf=\"" + trim(CONTAPONTO(t.cpfs[1])) + "\"");
  ASSERT_NE(second, std::string::npos);
  const std::string second_entry = index2.substr(second, index2.find("/>", second) + 2 - second);
  t.clock.advance(60);
  t.send(0);
  const std::string index3 = t.index();
  EXPECT_NE(index3.find(second_entry), std::string::npos);
  EXPECT_LT(index3.find(second_entry), index3.find("<item cpf=\"" + trim(CONTAPONTO(t.cpfs[0])) + "\""));
  EXPECT_EQ(index3.find("<item cpf=\"" + trim(CONTAPONTO(t.cpfs[0])) + "\""),
            index3.rfind("<item cpf=\"" + trim(CONTAPONTO(t.cpfs[0])) + "\""));  // listed once
  for (const std::string& p : {t.authority + "/iddeclaracoes.xml", t.authority + "/" + t.cpfs[0] + "/" + t.cpfs[0] + ".xml",
                               t.authority + "/" + t.cpfs[1] + "/" + t.cpfs[1] + ".xml"})
    EXPECT_TRUE(Sending::well_formed(p)) << p;
}

// A name with accents, markup characters, letters CP850 has beyond Latin-1's
// accents and a control byte: plain ASCII where the table says so, the rest
// as UTF-8, and a document xmllint accepts.
TEST(Export, TextsComeOutAsTheAuthorityReadsThem) {
  Sending t;
  {
    auto a = Area::open(posix_os(), t.dir.file("IMP0913.DBF"), Share::Shared, {});
    ASSERT_TRUE(a.ok());
    for (Status st = (*a)->go_top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
      if ((*a)->get("CPF")->text() == t.cpfs[0]) {
        ASSERT_TRUE((*a)->lock_record().ok());
        ASSERT_TRUE((*a)->replace("NOMECONTR", Value(S("Conceição & Filhos <x> \"y\" 'z' # å æ ø ÿ"_cp) + "\x01")).ok());
        ASSERT_TRUE((*a)->unlock().ok());
      }
    (void)(*a)->close();
  }
  t.send(0);
  const std::string doc = t.document(0);
  EXPECT_NE(doc.find("nome=\"Conceicao e Filhos -x-  y   z    å æ ø ÿ\""), std::string::npos)
      << doc.substr(doc.find("nome=\"Conc"), 80);
  EXPECT_TRUE(Sending::well_formed(t.authority + "/" + t.cpfs[0] + "/" + t.cpfs[0] + ".xml"));
  EXPECT_TRUE(Sending::well_formed(t.authority + "/iddeclaracoes.xml"));
}

// Two processes updating one index at once, each with entries of its own:
// none is lost.
TEST(Export, TwoProcessesUpdatingTheIndexLoseNoEntry) {
  testing::TempDir dir;
  const int each = 60;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      FixedClock clock(*Date::from_ymd(2013, 4, 1));
      Session s(posix_os(), clock);
      bool ok = true;
      for (int i = 0; i < each && ok; ++i) {
        char cpf[32];
        std::snprintf(cpf, sizeof cpf, "%03d.%03d.000-00", p + 1, i);
        ok = update_index_file(s, dir.path(), std::string("<item cpf=\"") + cpf + "\" nome=\"X\"/>", "01/04/2013 00:00:00");
      }
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t c : children) {
    int status = 0;
    ASSERT_EQ(waitpid(c, &status, 0), c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::ifstream in(dir.path() + "/iddeclaracoes.xml", std::ios::binary);
  const std::string index{std::istreambuf_iterator<char>(in), {}};
  int items = 0;
  for (auto at = index.find("<item "); at != std::string::npos; at = index.find("<item ", at + 1)) ++items;
  EXPECT_EQ(items, 2 * each);
  EXPECT_TRUE(index.ends_with("</classe>"));
}

// No folder: item 63 says so and writes nothing.
TEST(Export, WithoutTheAuthorityFolder) {
  Sending t;
  t.vars().set("LOCIRPF", Value(""));
  t.keys().key(key::Enter);
  (void)menu_select(t.s(), 63);
  EXPECT_TRUE(t.told("Preencha abaixo em Pasta do IRPF a pasta do programa da receita")) << t.log_text();
  EXPECT_TRUE(t.index().empty());
}

// The index held by another program: the wait, Esc, the message; the
// document is there, the index is not changed, the status not touched.
TEST(Export, TheIndexHeldElsewhere) {
  Sending t;
  t.vars().set("ENV_STAT", Value(1));
  t.vars().set("OPC_TRAN", Value(7));
  auto lock = t.os.open(t.authority + "/.iddeclaracoes.lck", OpenMode::Create);
  ASSERT_TRUE(lock.ok());
  // Held by another open file description: a second process in effect.
  ASSERT_TRUE((*lock)->lock(0, 1, LockKind::Exclusive, LockWait::Try).ok());
  t.keys().key(key::Enter).text(t.cpfs[0]).keys({key::Enter, key::Esc, key::Enter, key::Enter});  // Esc in the wait
  try {
    (void)menu_select(t.s(), 63);
  } catch (const KeysExhausted&) {
  }
  EXPECT_TRUE(t.told(S("Os dados não foram transferidos para o programa da receita!"_cp))) << t.log_text();
  EXPECT_TRUE(t.index().empty());
  EXPECT_NE(test::row_field(t.dir.file("IMP0913.DBF"), t.cpfs[0], "ESTATUS").number(), Decimal(7));
}

// The index's lock file refused once, or the index's replacement refused
// once (the authority program holding it): waited for, then sent.
TEST(Export, AnIndexInUseIsWaitedFor) {
  Sending t;
  const struct {
    FaultOs::Op op;
    const char* path_end;
  } cases[] = {{FaultOs::Op::Open, ".iddeclaracoes.lck"}, {FaultOs::Op::Rename, "iddeclaracoes.xml"}};
  for (const auto& c : cases) {
    t.os.clear();
    t.os.inject({c.op, 1, EACCES, false, false, c.path_end});
    const std::size_t seen = t.con().log().size();
    t.send(0, 1, 1);
    bool waited = false, sent = false;
    for (std::size_t i = seen; i < t.con().log().size(); ++i)
      for (const std::string& line : t.con().log()[i].lines) {
        waited = waited || line == S("Aguardando registro do programa receita ficar disponível!"_cp);
        sent = sent || line == S("A declaração foi transferida para o programa da receita!"_cp);
      }
    EXPECT_TRUE(waited && sent) << c.path_end << "\n" << t.log_text();
    EXPECT_NE(t.index().find("<item "), std::string::npos);
  }
}

// A write, sync or rename failing on the way: the user is told; the
// document is the earlier one unless only the index failed (the document is
// written first, so the index never lists a document that is not there);
// the index is the earlier one; the status is not touched.
TEST(Export, AFailingFileOperationLeavesTheEarlierFiles) {
  Sending t;
  t.send(0);
  std::string doc = t.document(0);
  const std::string index = t.index();
  ASSERT_FALSE(index.empty());
  t.vars().set("ENV_STAT", Value(1));
  t.vars().set("OPC_TRAN", Value(7));
  struct Case {
    FaultOs::Op op;
    std::uint64_t nth;     // among the export's files: 1 staging, 2 document, 3 index
    bool document_new;     // only the index failed
  };
  const Case cases[] = {{FaultOs::Op::Write, 1, false}, {FaultOs::Op::Write, 2, false}, {FaultOs::Op::Write, 3, true},
                        {FaultOs::Op::Sync, 2, false},  {FaultOs::Op::Rename, 2, false}, {FaultOs::Op::Rename, 3, true}};
  for (const Case& c : cases) {
    t.clock.advance(60);
    // The temporary files beside the staging file, the document and the index.
    t.os.clear();
    t.os.inject({c.op, c.nth, ENOSPC, false, false, c.op == FaultOs::Op::Rename ? ".xml" : ".xml.1"});
    const std::size_t seen = t.con().log().size();
    t.send(0, 2);  // the file's error, then that it was not sent
    bool told = false;  // that it was not sent
    for (std::size_t i = seen; i < t.con().log().size(); ++i)
      for (const std::string& line : t.con().log()[i].lines)
        told = told || line.find(S("NÃO foi transferida"_cp)) != std::string::npos ||
               line.find(S("não foram transferidos"_cp)) != std::string::npos;
    EXPECT_TRUE(told) << t.log_text();
    const std::string now = t.document(0);
    if (c.document_new) {
      EXPECT_TRUE(now.ends_with("</classe>") && now != doc) << c.nth;
      doc = now;
    } else {
      EXPECT_TRUE(now == doc) << static_cast<int>(c.op) << " " << c.nth;
    }
    EXPECT_EQ(t.index(), index) << static_cast<int>(c.op) << " " << c.nth;
  }
  EXPECT_NE(test::row_field(t.dir.file("IMP0913.DBF"), t.cpfs[0], "ESTATUS").number(), Decimal(7));
}

// A blank municipality and main occupation: named, asked about; "Não" sends
// nothing, "Sim" sends them blank.
TEST(Export, AnIncompleteIdentificationIsNamedAndAskedAbout) {
  Sending t({{0, {{"CODMUNI", Value("    ")}, {"CDPRO", Value("   ")}}}});
  t.keys().key(key::Enter).text(t.cpfs[0]).key(key::Right).key(key::Enter);  // Não
  try {
    (void)menu_select(t.s(), 63);
  } catch (const KeysExhausted&) {
    ADD_FAILURE() << t.log_text();
  }
  EXPECT_TRUE(t.told(S("ATENÇÃO! Identificação do contribuinte incompleta."_cp))) << t.log_text();
  EXPECT_TRUE(t.told(S("Em branco: município, ocupação principal"_cp))) << t.log_text();
  EXPECT_TRUE(t.document(0).empty());
  EXPECT_TRUE(t.index().empty());
  t.send(0, 2);  // Sim, then the box
  const std::string doc = t.document(0);
  EXPECT_NE(doc.find(" municipio=\"\""), std::string::npos);
  EXPECT_NE(doc.find(" ocupacaoPrincipal=\"\""), std::string::npos);
}

// A folder the terminal cannot reach is said once, with its cause, before
// any contributor is loaded (items 64, 65), or instead of the file errors
// (item 63); a drive letter the terminal maps is used.
TEST(Export, AnAuthorityFolderOutOfReachIsToldWithItsCause) {
  Sending t;
  t.os.set_env("KORVEX_DRIVE_R", t.dir.path());
  // The boxes shown (not the notices of the bottom row).
  auto boxes = [&t] {
    const auto& log = t.con().log();
    return std::count_if(log.begin(), log.end(), [](const auto& e) { return e.kind != "MENS0"; });
  };
  const struct {
    const char* folder;
    const char* cause;  // "" when it can be used
  } cases[] = {{"Q:\\RFB\\DADOS\\", "o drive Q: não está mapeado neste terminal"},
               {"R:\\ARQUIVOS DE PROGRAMAS RFB\\DADOS\\", "a pasta do programa da receita não existe"},
               {"R:\\RFB\\", ""}};
  for (const auto& c : cases) {
    t.vars().set("LOCIRPF", Value(c.folder));
    const std::string cause = cp850::from_utf8(c.cause);
    t.con().log().clear();
    if (!cause.empty()) {
      t.keys().key(key::Enter).key(key::Enter);  // the warning, the cause
      (void)menu_select(t.s(), 65);
      EXPECT_TRUE(t.told(cause + ".")) << c.folder << "\n" << t.log_text();
      EXPECT_TRUE(t.told(S("Corrija-a em Env Receita. Nenhuma declaração foi enviada."_cp))) << t.log_text();
      EXPECT_EQ(boxes(), 2) << t.log_text();
      t.con().log().clear();
      t.send(0);
      EXPECT_TRUE(t.told(S("A declaração NÃO foi transferida: "_cp) + cause)) << t.log_text();
      EXPECT_EQ(boxes(), 2) << t.log_text();  // the warning, the cause
    } else {
      t.send(0);
      EXPECT_TRUE(t.told(S("A declaração foi transferida para o programa da receita!"_cp))) << t.log_text();
      EXPECT_FALSE(t.document(0).empty());
    }
  }
}

// Items 64 and 65: one message at a time on the bottom row (the last
// contributor's gone before the next one loads), the count at the end, Esc
// between two contributors stops after "Sim".
TEST(Export, SendingAllCountsWhatWasSentAndStopsOnEsc) {
  Sending t({{1, {{"CDPRO", Value("   ")}}}});
  std::string bottom;
  t.keys().key(key::Enter).pause().pause().pause();  // the warning; no Esc before any of the three
  t.keys().pause([&] { bottom = t.con().screen().text(24, 0, 80); }).key(key::Enter);  // incomplete: Sim
  t.keys().key(key::Enter);  // the count
  try {
    (void)menu_select(t.s(), 65);
  } catch (const KeysExhausted&) {
    ADD_FAILURE() << t.log_text();
  }
  EXPECT_TRUE(t.told(S("3 de 3 declarações enviadas"_cp))) << t.log_text();
  EXPECT_EQ(bottom.find("transferida"), std::string::npos) << bottom << "\n" << t.log_text();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(t.document(i).empty()) << i;

  std::filesystem::remove_all(t.authority);
  std::filesystem::create_directories(t.authority);
  t.keys().key(key::Enter).pause().key(key::Esc).key(key::Enter).key(key::Enter);  // Esc, Sim, the count
  try {
    (void)menu_select(t.s(), 65);
  } catch (const KeysExhausted&) {
    ADD_FAILURE() << t.log_text();
  }
  EXPECT_TRUE(t.told(S("Abandona a transferência dos dados? "_cp))) << t.log_text();
  EXPECT_TRUE(t.told(S("1 de 3 declarações enviadas (envio interrompido)"_cp))) << t.log_text();
  int documents = 0;  // the first in the master's order only
  for (std::size_t i = 0; i < 3; ++i) documents += t.document(i).empty() ? 0 : 1;
  EXPECT_EQ(documents, 1) << t.log_text();
}

}  // namespace
}  // namespace kx
