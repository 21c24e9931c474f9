// PREPARA and what it writes: the document built in memory, kept as the
// terminal's staging file, written whole into the contributor's folder of
// the authority program, then the index updated under a lock of its own.
// Every file is replaced by a new one renamed over it once synced, so a
// failure or a crash leaves the old document and index as they were.
#include "interchange/export.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "entry/field_rules.h"
#include "entry/lists.h"
#include "interchange/declaration_index.h"
#include "interchange/forms.h"
#include "interchange/xml.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/core/vars.h"
#include "platform/os/drives.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/windows.h"
#include "shell/main_menu.h"
#include "shell/menu_registry.h"
#include "shell/startup.h"
#include "shell/declaration.h"
#include "shell/identifiers.h"
#include "store/field_values.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/table_paths.h"
#include "store/tables.h"
#include "store/waits.h"
#include "store/xbase/area.h"
#include "store/xbase/work_areas.h"

namespace kx {

using namespace kx::literals;

namespace {


// Every live record of work copy `n` as named values, in the table's order
// (or in the order of `order_field` when given).
std::vector<Fields> rows_of(Session& s, int n, std::string_view order_field = {}) {
  std::vector<Fields> out;
  Area* a = s.part<WorkAreas>().area(table::work_copy(n));
  if (!a) return out;
  const std::uint32_t at = a->recno();
  const auto& fields = a->table().header().fields;
  std::vector<std::pair<Decimal, std::size_t>> order;
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip()) {
    if (a->deleted()) continue;
    Fields row;
    for (const auto& f : fields)
      if (auto v = a->get(f.name); v.ok()) row.set(f.name, *v);
    if (!order_field.empty()) order.emplace_back(row.number(order_field), out.size());
    out.push_back(std::move(row));
  }
  if (at) (void)a->go_to(at);
  if (!order_field.empty()) {
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Fields> sorted;
    for (const auto& [key, i] : order) sorted.push_back(std::move(out[i]));
    out = std::move(sorted);
  }
  return out;
}

bool has_rows(Session& s, int n) {
  Area* a = s.part<WorkAreas>().area(table::work_copy(n));
  if (!a) return false;
  for (Status st = a->go_top(); st.ok() && !a->eof(); st = a->skip())
    if (!a->deleted()) return true;
  return false;
}

// A sink writing on at the end of an open file.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(File& f) : f_(f) {}
  Status write(std::string_view bytes) override {
    Status st = f_.write_at(at_, bytes);
    if (st.ok()) at_ += bytes.size();
    return st;
  }

 private:
  File& f_;
  std::uint64_t at_ = 0;
};

// The wait for the authority program's index: ten seconds, told once.
WaitPlan index_wait() {
  WaitPlan plan;
  plan.limit = std::chrono::seconds(10);
  plan.waiting = S("Aguardando registro do programa receita ficar disponível!"_cp);
  return plan;
}

// The index is shared with the authority program and the other terminals:
// one export at a time updates it, under a lock on a file of its own beside
// it (the index itself is replaced by rename, so it cannot carry the lock).
class IndexLock {
 public:
  IndexLock(Session& s, const std::string& folder) : s_(s), path_(join_path(folder, ".iddeclaracoes.lck")) {}
  ~IndexLock() {
    if (file_) {
      (void)file_->unlock(0, 1);
      (void)file_->close();
    }
  }
  // A try every half second for up to 10 seconds, with the wait message;
  // Esc ends the wait.  The last failure in `why`.
  bool acquire(Status& why) {
    // The file in use elsewhere (refused or held) is waited for alike.
    const WaitResult r = wait_for(s_, index_wait(), [&] {
      if (!file_) {
        auto f = s_.os().open(path_, OpenMode::Create);
        if (!f.ok()) return f.status();
        file_ = std::move(*f);
      }
      return file_->lock(0, 1, LockKind::Exclusive, LockWait::Try);
    }, busy_or_denied);
    why = r.status;
    if (r.ok()) return true;
    if (file_) (void)file_->close();  // never locked: nothing to release
    file_.reset();
    return false;
  }

 private:
  Session& s_;
  std::string path_;
  std::unique_ptr<File> file_;
};

}  // namespace

namespace {

// The lock on the index was not had: the user is told (the last failure, or
// the authority program's file in use).
void index_unavailable(Session& s, const Status& why) {
  Notices& ui = store_notices(s);
  if (!why.ok() && why.code() != StatusCode::Busy) ui.message(file_error_text(why, "iddeclaracoes.xml"));
  else ui.message(file_error_text(Status(StatusCode::Denied, "lock", "iddeclaracoes.xml"), "iddeclaracoes.xml"));
  ui.bottom(S("ATENÇAO! Registro não disponível. Dado não será gravado."_cp));
}

// The index updated with the entry, the lock held by the caller; the failed
// operation in `failure`.
bool update_index_locked(Session& s, const std::string& folder, const std::string& item, const std::string& stamp,
                         Status& failure) {
  Notices& ui = store_notices(s);
  // Found case-insensitively (the exact name first) and kept as it is; only
  // "not there" means a new index: any other failure must not replace it.
  auto found = find_in_folder(s.os(), folder, std::string(kIndexFileName));
  if (!found.ok() && found.status().code() != StatusCode::NotFound) {
    failure = found.status();
    ui.message("Erro de leitura");
    return false;
  }
  const std::string path = found.ok() ? *found : join_path(folder, std::string(kIndexFileName));
  std::optional<std::string> old;
  if (found.ok()) {
    auto bytes = read_file(s.os(), path);
    if (!bytes.ok()) {
      failure = bytes.status();
      ui.message("Erro de leitura");
      return false;
    }
    old = std::move(*bytes);
  }
  const std::string updated = update_index(old ? std::optional<std::string_view>(*old) : std::nullopt, item, stamp);
  // Replacing it refused while the authority program holds it: tried again
  // every half second for up to 10 seconds (Esc ends the wait).
  const Status st =
      wait_for(s, index_wait(), [&] { return replace_file(s.os(), path, updated); }, busy_or_denied).status;
  if (!st.ok()) {
    failure = st;
    if (busy_or_denied(st))
      index_unavailable(s, st);
    else
      ui.message(S("Problemas na gravação da Declaração."_cp));
    return false;
  }
  return true;
}

}  // namespace

bool update_index_file(Session& s, const std::string& folder, const std::string& item, const std::string& stamp) {
  IndexLock lock(s, folder);
  Status why;
  if (!lock.acquire(why)) {
    index_unavailable(s, why);
    return false;
  }
  Status failure;
  return update_index_locked(s, folder, item, stamp, failure);
}

std::string file_error_text(const Status& st, std::string_view file, bool folder_missing) {
  if (st.ok()) return "";
  const int err = st.os_error();
  if (err == EMFILE || err == ENFILE) return "Erro! Muito arquivos abertos. Confira o Config e Autoexec.";
  switch (st.code()) {
    case StatusCode::NoSpace:
      return "Erro! " + Status(st.code(), "", "", err).message();  // "disco cheio (ENOSPC)", as everywhere
    case StatusCode::NotFound:
      if (err == ENOTDIR || folder_missing) return S("Erro! Caminho não encontrado"_cp);
      return S("Erro! Arquivo "_cp) + std::string(file) + S(" não encontrado"_cp);
    case StatusCode::Denied:
    case StatusCode::Busy:
      return "Erro! Acesso negado. Outro terminal usando? ";
    default: {
      // A failure that is not the system's says what it is.
      if (err == 0) return st.message();
      std::string n = std::to_string(err);
      if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
      return "Erro nro: " + n;
    }
  }
}

ExportRows export_rows(Session& s) {
  ExportRows r;
  r.incomes = rows_of(s, table::Incomes);
  r.persons = rows_of(s, table::Dependents);
  r.assets = rows_of(s, table::Assets, "I7_0");
  r.debts = rows_of(s, table::Debts, "I8_0");
  r.payments = rows_of(s, table::Payments);
  r.monthly = rows_of(s, table::MonthlyIncomes);
  r.savings = rows_of(s, table::Savings);
  r.heirs_shares = rows_of(s, table::HeirShares);
  return r;
}

namespace {

// The document streamed into the terminal's staging file.
Status write_staging(Session& s, const std::string& path, const Export& ex) {
  return replace_with(s.os(), path, [&](File& f) {
    FileSink file(f);
    BufferedSink buffered(file);
    XmlWriter w(buffered);
    write_declaration(w, ex);
    if (!w.status().ok()) return w.status();
    return buffered.flush();
  });
}

// The contributor's folder in the authority program's (the entry found in
// any case, else `cpf`), created when missing (`created`); nullopt after the
// warning when it cannot be, the cause in `failure`.
std::optional<std::string> contributor_folder(Session& s, const std::string& folder, const std::string& cpf,
                                              bool& created, Status& failure) {
  std::string mine = join_path(folder, cpf);
  if (auto f = find_in_folder(s.os(), folder, cpf); f.ok()) mine = *f;
  created = !folder_exists(s.os(), mine);
  if (!created) return mine;
  failure = s.os().mkdir(mine);
  if (failure.ok()) return mine;
  created = false;
  (void)avisosn(s,
                {S("Problemas ao criar a pasta indicada abaixo.  Confira se o "_cp),
                 S("programa da Receita foi instalado nesse micro e nessa pasta"_cp),
                 S(" Vá no menu Env. Receita e corrija esse endereço.          "_cp)}, AskKind::Ok);
  return std::nullopt;
}

// The status of a transferred declaration into the contributor's record,
// when the office wants it (sought by CPF whatever order the prompt left
// the master in).
void record_sent_status(Session& s, const std::string& cpf) {
  if (var_number(s, "ENV_STAT") != Decimal(1)) return;
  Area* master = s.part<WorkAreas>().area(table::Contributors);
  if (!master && abertura(s, table::Contributors).ok()) master = s.part<WorkAreas>().area(table::Contributors);
  if (!master) return;
  const std::size_t order = master->order();
  Status st = master->set_order(1);
  if (st.ok()) st = master->seek(Value(cpf));
  if (st.ok() && master->found() && rec_lock_in(s, master, 5).ok()) {
    st = master->replace("ESTATUS", Value(var_number(s, "OPC_TRAN")));
    (void)master->unlock();
    if (st.ok()) s.vars().set("ESTATUS", Value(var_number(s, "OPC_TRAN")));
    else store_notices(s).message(st.message());
  }
  (void)master->set_order(order);
}

}  // namespace

AuthorityFolder authority_folder_path(Session& s) {
  AuthorityFolder out;
  const std::string typed = var_text(s, "LOCIRPF");
  if (typed.empty()) return out;
  std::string path = forward_slashes(typed);
  if (typed.size() >= 2 && typed[1] == ':') {
    // "C:\..." names a drive of the office: through this terminal's drive map.
    auto map = DriveMap::load(s.os(), folder_path(s, Folder::Program));
    if (!map.ok()) {
      out.cause = map.status().message();
      return out;
    }
    auto resolved = map->resolve(typed);
    if (!resolved.ok()) {
      out.cause = S("o drive "_cp) + cp850::upper(typed.substr(0, 2)) + S(" não está mapeado neste terminal"_cp);
      return out;
    }
    path = *resolved;
  }
  path = BAR_FORA(path);
  out.path = path;
  // Found in any case, as the files in it are.
  if (auto found = find_path(s.os(), path); found.ok()) out.path = *found;
  auto st = s.os().stat(out.path);
  if (!st.ok()) out.cause = S("a pasta do programa da receita não pode ser lida"_cp);
  else if (!st->exists) out.cause = S("a pasta do programa da receita não existe"_cp);
  else if (!st->is_dir) out.cause = S("o nome da pasta do programa da receita é de um arquivo"_cp);
  return out;
}

std::vector<std::string> missing_identification(Session& s) {
  std::vector<std::string> out;
  if (var_text(s, "CODMUNI").empty()) out.push_back(S("município"_cp));
  const std::string nature = var_text(s, "CODAT");
  if (nature.empty()) out.push_back(S("natureza da ocupação"_cp));
  if (var_text(s, "CDPRO").empty() && nature != rules::kNoOccupation) out.push_back(S("ocupação principal"_cp));
  return out;
}

namespace {

// The blank identification fields told, and (asking) the user's word to go
// on; true to go on.
bool incomplete_identification_accepted(Session& s, Incomplete how) {
  const std::vector<std::string> missing = missing_identification(s);
  if (missing.empty()) return true;
  std::string names;
  for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
  Notices& ui = store_notices(s);
  if (how == Incomplete::Note) {
    ui.message(trim(CONTAPONTO(var_text(s, "CPF"))) + " " + var_text(s, "NOMECONTR") +
               S(": identificação incompleta, em branco: "_cp) + names);
    return true;
  }
  return ui.ask({S("ATENÇÃO! Identificação do contribuinte incompleta."_cp), "Em branco: " + names,
                 S("O programa da receita pedirá esses dados."_cp), "       Continua assim mesmo ?       "});
}

}  // namespace

ExportReport prepara(Session& s, Incomplete incomplete) {
  Notices& ui = store_notices(s);
  ExportReport report;
  auto tell = [&](std::string text, ExportResult result) {
    ui.message(text);
    report.message = std::move(text);
    report.result = result;
    return report;
  };
  const std::string authority = var_text(s, "LOCIRPF");
  const int item = static_cast<int>(var_number(s, "OPCAO_1").to_int64());
  if (authority.empty()) {
    // An automatic export after a save stays silent.
    if (item > 62) return tell(S("Preencha em Env Receita o Local onde está o programa da receita"_cp), ExportResult::Skipped);
    return report;
  }
  // A folder out of reach is said once, with its cause.
  const AuthorityFolder where = authority_folder_path(s);
  if (!where.cause.empty())
    return tell(S("A declaração NÃO foi transferida: "_cp) + where.cause, ExportResult::Failed);
  if (var_number(s, "SALDO").sign() < 0 &&
      !ui.ask({S("ATENÇÃO! Essa declaração NÃO DEVE ser transferida "_cp), S("nessas condições. Ela está com PROBLEMAS de CAIXA."_cp),
               "            Continua assim mesmo ?            "})) {
    report.message = S("Declaração com PROBLEMAS de CAIXA: não transferida."_cp);
    return report;
  }
  if (!var_text(s, "RECIBOATU").empty() &&
      !ui.ask({S("ATENÇÃO! Essa declaração já foi entregue na receita.  "_cp), S("Se transferir novamente pode alterar dados já enviados"_cp),
               "             Continua assim mesmo ?                "})) {
    report.message = S("Declaração já entregue na receita: não transferida."_cp);
    return report;
  }
  // The document's name is the CPF: nothing but eleven digits makes one.
  const std::string cpf = var_text(s, "CPF");
  if (cpf.size() != 11 || cpf.find_first_not_of("0123456789") != std::string::npos)
    return tell("CPF " + cpf + S(" inválido: a declaração não foi transferida."_cp), ExportResult::Failed);
  // What this version does not write yet: nothing is written rather than a part.
  if (var_text(s, "TEMRURAL") == "S" || has_rows(s, table::Gains))
    return tell(S("Declarações com atividade rural, ganhos de capital ou renda variável ainda não são "
                  "transferidas por esta versão."_cp),
                ExportResult::Failed);
  if (!incomplete_identification_accepted(s, incomplete)) {
    report.message = S("Identificação incompleta: não transferida."_cp);
    return report;
  }
  // One instant for every stamp of the document and the index.
  const Instant at{s.clock().today(), s.clock().now()};
  const VarsValues session(s.vars());
  const ExportRows rows = export_rows(s);
  const Export ex = prepare_export(session, rows, at);
  for (const std::string& box : ex.notices) ui.message(box);
  const std::string not_sent = S("Os dados não foram transferidos para o programa da receita!"_cp);
  // The document streamed into the terminal's staging file.
  const std::string work = BAR_FORA(var_text(s, "LOCTRAB"));
  const std::string staging = "Decla" + var_text(s, "NUSU") + ".xml";
  const std::string staging_path = join_path(work.empty() ? "." : work, staging);
  status_line(s, 5, "Pasta " + authority);
  const Status staged = write_staging(s, staging_path, ex);
  if (!staged.ok()) {
    report.failure = staged;
    ui.message(file_error_text(staged, staging, !work.empty() && !folder_exists(s.os(), work)));
    return tell(not_sent, ExportResult::Failed);
  }
  // One export at a time writes a declaration and the index: the document
  // and its entry always go together.
  const std::string& folder = where.path;
  IndexLock lock(s, folder);
  if (Status why; !lock.acquire(why)) {
    report.failure = why;
    // A folder gone meanwhile is said as such, not as its files' errors.
    if (const AuthorityFolder now = authority_folder_path(s); !now.cause.empty())
      return tell(S("A declaração NÃO foi transferida: "_cp) + now.cause, ExportResult::Failed);
    index_unavailable(s, why);
    return tell(not_sent, ExportResult::Failed);
  }
  // The document into the contributor's folder, before the index lists it.
  const std::string not_copied = S("A declaração NÃO foi transferida para o programa da receita!"_cp);
  bool created = false;
  const std::optional<std::string> mine = contributor_folder(s, folder, cpf, created, report.failure);
  if (!mine) return tell(not_copied, ExportResult::Failed);
  std::string document = join_path(*mine, cpf + ".xml");
  const auto earlier = find_in_folder(s.os(), *mine, cpf + ".xml");
  if (earlier.ok()) document = *earlier;
  // A declaration not sent leaves nothing new of its own there (best effort:
  // the failure to tell is the one that stopped it).
  auto take_back = [&](bool copied) {
    if (copied && !earlier.ok()) (void)s.os().unlink(document);
    if (created) (void)s.os().rmdir(*mine);
  };
  // A byte copy of the staging file.
  if (Status copied = copy_file(s.os(), staging_path, document); !copied.ok()) {
    report.failure = copied;
    take_back(false);
    ui.message(file_error_text(copied, document));
    return tell(not_copied, ExportResult::Failed);
  }
  if (!update_index_locked(s, folder, index_item(ex.values(), ex.stamp), ex.stamp, report.failure)) {
    take_back(true);
    return tell(not_sent, ExportResult::Failed);
  }
  // Sent: the contributor's status, when the office keeps it.
  record_sent_status(s, cpf);
  report.result = ExportResult::Exported;
  if (item == 64 || item == 65) {
    report.message = S("Declaração de "_cp) + var_text(s, "NOMECONTR") + " transferida !";
    ui.bottom(report.message);
  } else {
    report.message = S("A declaração foi transferida para o programa da receita!"_cp);
    ui.message(report.message);
  }
  return report;
}

// Item 67: the authority program's data folder with the folder prompt: the
// current one shown, the new one read below it (Alt+P gives the usual one).
// Esc keeps the current folder; a blank answer switches sending off after a
// warning; "X:" gets its backslash; a longer one must exist or be created
// after asking, otherwise the prompt repeats.  Kept at once in the terminal's
// configuration.
MenuOutcome authority_folder(Session& s) {
  Vars& v = s.vars();
  Console& con = s.part<Console>();
  Notices& ui = store_notices(s);
  ui.bottom(S("Pasta vazia não transfere p/a Receita. ALT P preenche com o Padrão"_cp));
  const Rect box{10, 0, 15, 79};
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  con.screen().write(box.top, 3, " Pasta do programa IRPF da Receita ", colour);
  con.screen().write(11, 2, trim(v.c("ROTAJAVA")).substr(0, 76), colour);
  std::string typed(80, ' ');
  std::vector<GetField> fields(1);
  fields[0].name = "ROTAJAVA";
  fields[0].row = 13;
  fields[0].col = 2;
  fields[0].picture = "@S76";
  fields[0].get = [&typed] { return Value(typed); };
  fields[0].set = [&typed](const Value& x) { typed = x.text(); };
  auto keys = s.part<HotKeys>().push("authority folder");
  keys.bind(key::AltP, [](HotKeyContext& c) {
    std::string usual = "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2013\\APLICACAO\\DADOS";
    usual.resize(80, ' ');
    c.put = Value(usual);
  });
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour;
  opts.hot_keys = &s.part<HotKeys>();
  for (;;) {
    if (read_fields(con, fields, opts).last_key == key::Esc) break;  // the folder stays
    std::string folder = trim(typed);
    if (folder.empty()) {
      (void)avisosn(s, "Deixando em branco NÃO haverá transferência para o programa da receita!"_cp, AskKind::Ok);
    } else if (folder.size() == 2 && folder[1] == ':') {
      folder += "\\";
    } else if (folder.size() > 3 && !cri_ndir(s, folder, " IRPF10").ok()) {
      continue;
    }
    // Blank switches sending off; a folder switches it on.
    v.set("ROTAJAVA", Value(folder));
    v.set("ROTARECEI", Value(folder));
    v.set("LOCIRPF", Value(folder.empty() ? std::string() : BAR_DIR(folder)));
    (void)store_configuration(s, {"ROTAJAVA", "ROTARECEI"});
    break;
  }
  con.screen().restore(under);
  ui.bottom("");
  return MenuOutcome::Done;
}

// The contributors of the folder in hand to mark for sending (item 64).
const ListDecl& marking_list() {
  static const ListDecl d = contributor_marking_list(64, {{"CPF", "CPF", 14, "@R 999.999.999-99", "", ""},
                                                          {"Nome do Contribuinte", "NOMECONTR", 45, "@S45", "", ""},
                                                          {"Env", "IMPRE", 3, "@!", "", ""}});
  return d;
}

namespace {

// What the last PREPARA of the session did (the walk of items 64 and 65
// counts the declarations sent).
struct LastSend {
  ExportReport report;
};

// An Esc among the keys typed meanwhile (the others are dropped).
bool escape_typed(Session& s) {
  Console& con = console_of(s);
  for (auto k = con.wait_key(std::chrono::milliseconds(0)); k; k = con.wait_key(std::chrono::milliseconds(0)))
    if (*k == key::Esc) return true;
  return false;
}

}  // namespace

// Items 64 and 65: the marked contributors of the folder in hand (64, after
// marking them) or all of them (65) sent one after the other.  The authority
// folder is checked once before; Esc between two asks whether to stop; the
// end says how many were sent.
MenuOutcome send_many(Session& s) {
  const bool marked_only = static_cast<int>(var_number(s, "OPCAO_1").to_int64()) == 64;
  Notices& ui = store_notices(s);
  if (const AuthorityFolder where = authority_folder_path(s); !where.cause.empty()) {
    (void)avisosn(s,
                  {S("A pasta do programa da receita não pode ser usada:"_cp), left(var_text(s, "LOCIRPF"), 76),
                   where.cause + ".", S("Corrija-a em Env Receita. Nenhuma declaração foi enviada."_cp)},
                  AskKind::Ok);
    return MenuOutcome::Stopped;
  }
  Area* master = s.part<WorkAreas>().area(table::Contributors);
  if (!master && abertura(s, table::Contributors).ok()) master = s.part<WorkAreas>().area(table::Contributors);
  if (!master) return MenuOutcome::Stopped;
  if (marked_only) (void)edita(s, marking_list());
  // The rows first, in the table's order: sending reopens the table.
  std::vector<std::string> cpfs;
  for (Status st = master->go_top(); st.ok() && !master->eof(); st = master->skip()) {
    if (master->deleted()) continue;
    if (marked_only && trim(text_field(*master, "IMPRE")) != "S") continue;
    cpfs.push_back(trim(text_field(*master, "CPF")));
  }
  begin_declarations(s);
  std::size_t sent = 0;
  bool stopped = false;
  for (const std::string& cpf : cpfs) {
    if (escape_typed(s) && ui.ask({S("Abandona a transferência dos dados? "_cp)})) {
      stopped = true;
      break;
    }
    // The bottom row holds one message: the last contributor's goes before
    // this one's load draws on the row.
    ui.bottom("");
    s.part<LastSend>().report = ExportReport{};
    if (send_contributor(s, cpf) && s.part<LastSend>().report.result == ExportResult::Exported) ++sent;
  }
  end_declarations(s);
  ui.message(std::to_string(sent) + " de " + std::to_string(cpfs.size()) + S(" declarações enviadas"_cp) +
             (stopped ? S(" (envio interrompido)"_cp) : std::string()));
  return MenuOutcome::Done;
}

void install_export(Session& s) {
  s.part<DeclarationParts>().add(part::kSend, [](Session& x) { x.part<LastSend>().report = prepara(x); });
  s.part<MenuActions>().add(kMainMenu, 64, send_many);
  s.part<MenuActions>().add(kMainMenu, 65, send_many);
  s.part<MenuActions>().add(kMainMenu, 67, authority_folder);
}

}  // namespace kx
