#include "print/batch.h"

#include <algorithm>
#include <functional>

#include "entry/lists.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/printing/printouts.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_hotkeys.h"
#include "platform/ui/windows.h"
#include "print/printer.h"
#include "print/questions.h"
#include "print/register_run.h"
#include "shell/declaration.h"
#include "shell/program.h"
#include "shell/prompts.h"
#include "store/field_values.h"
#include "store/folders.h"
#include "store/lock_waits.h"
#include "store/notices.h"
#include "store/opening.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx {
namespace {

using namespace kx::literals;

bool is_digit(char c) { return c >= '0' && c <= '9'; }


// The marking lists of the print batch over the contributors: 53, and 54
// for DARFs (with the quotas).
const ListDecl& marking_list(bool darfs) {
  auto make = [](bool with_quotas) {
    std::vector<ListColumn> columns = {{" CPF ", "CPF", 14, "@R 999.999.999-99", "", ""},
                                       {" Nome do Contribuinte ", "NOMECONTR", with_quotas ? 40 : 45, "@S40", "", ""},
                                       {"Status", "ESTATUS", 6, "99", "", ""},
                                       {"Imp.", "IMPRE", 4, "@!", "", ""}};
    if (with_quotas) columns.insert(columns.begin() + 3, ListColumn{"Quotas", "QTD_QUOTA", 6, "9", "", ""});
    for (ListColumn& c : columns)
      if (c.field != "IMPRE") c.locked = true;
    ListDecl x = contributor_marking_list(with_quotas ? 54 : 53, std::move(columns));
    if (with_quotas) x.mark_above_one = {"QTD_QUOTA"};
    return x;
  };
  static const ListDecl plain = make(false), quotas = make(true);
  return darfs ? quotas : plain;
}

// The CPFs of the table in its current order: all, or the marked ones.
std::vector<std::string> cpfs_of(Area& a, bool marked_only) {
  std::vector<std::string> out;
  for (Status st = a.go_top(); st.ok() && !a.eof(); st = a.skip()) {
    if (a.deleted()) continue;
    if (marked_only && text_field(a, "IMPRE") != "S") continue;
    out.push_back(text_field(a, "CPF"));
  }
  return out;
}

std::string group_path(Session& s, const std::string& name) {
  return join_path(BAR_FORA(var_text(s, "ARQDEF")), name + ".grp");
}

// The group names of the program folder (F1 at the name's prompt).
std::vector<std::string> group_names(Session& s) {
  std::vector<std::string> out;
  auto names = s.os().list(BAR_FORA(var_text(s, "ARQDEF")));
  if (!names.ok()) return out;
  for (const std::string& n : *names)
    if (n.size() > 4 && cp850::lower(n.substr(n.size() - 4)) == ".grp") out.push_back(n.substr(0, n.size() - 4));
  return out;
}

// "Informe nome do Grupo: " until a valid name or Esc.
std::optional<std::string> ask_group_name(Session& s) {
  HotKeys& hot = s.part<HotKeys>();
  auto keys = hot.push("group name");
  keys.bind(key::F1, [&s](HotKeyContext& c) {
    const std::vector<std::string> names = group_names(s);
    if (names.empty()) {
      mens(s, msg::kFramedBox, "Nenhum grupo criado");
      return;
    }
    std::vector<std::string> lines = {"Grupos existentes:"};
    std::string row;
    for (const std::string& n : names) {
      if (row.size() + n.size() + 2 > 70) {
        lines.push_back(row);
        row.clear();
      }
      row += (row.empty() ? "" : ", ") + n;
    }
    lines.push_back(row);
    (void)avisosn(s, lines, AskKind::Ok);
    (void)c;
  });
  for (;;) {
    auto name = ask_text(s, "Informe nome do Grupo: ", {}, 20, 10, std::string("C"), "@!");
    if (!name) return std::nullopt;
    const std::string n = trim(*name);
    if (n.empty()) continue;
    if (!valid_group_name(n)) {
      mens(s, msg::kFramedBox, S("Nome de arquivo inválido"_cp));
      continue;
    }
    return n;
  }
}

// BUSGRUPO: a group created from the marking list or a group's CPFs
// marked.  The group's name, or nothing when the user left.
std::optional<std::string> busgrupo(Session& s, Area& master) {
  const std::string how = avisosn(s,
                                  std::vector<std::string>{"Sim = Criar um novo grupo ",
                                                           S("Não = Usar um Grupo criado"_cp),
                                                           S("Ignore = Sair dessa opção "_cp)}, AskKind::YesNoIgnore)
                              .text();
  if (how == "I") return std::nullopt;
  for (;;) {
    auto name = ask_group_name(s);
    if (!name) return std::nullopt;
    const std::string path = group_path(s, *name);
    if (how == "S") {
      if (file_exists(s.os(), path) && avisosn(s, "Grupo ja existente! Recriar?", AskKind::YesNo).text() != "S") continue;
      (void)edita(s, marking_list(false));
      if (Status st = replace_file(s.os(), path, group_file_text(cpfs_of(master, true))); !st.ok()) {
        report_status(s, st);
        return std::nullopt;
      }
      return name;
    }
    auto text = read_file(s.os(), path);
    if (!text.ok()) {
      mens(s, msg::kFramedBox, S("Grupo não encontrado!"_cp));
      continue;
    }
    const std::vector<std::string> cpfs = group_cpfs(*text);
    // Every mark of the folder cleared, then the group's contributors
    // marked, under the table's lock.
    if (!fil_lock_in(s, &master, 5).ok()) return std::nullopt;
    Status st;
    for (st = master.go_top(); st.ok() && !master.eof(); st = master.skip())
      if (text_field(master, "IMPRE") == "S") st = master.replace({{"IMPRE", Value(" ")}});
    const std::size_t order = master.order();
    (void)master.set_order(1);
    for (const std::string& cpf : cpfs) {
      if (!st.ok()) break;
      if (master.seek(Value(cpf)).ok() && master.found()) st = master.replace({{"IMPRE", Value("S")}});
    }
    (void)master.set_order(order);
    (void)master.unlock();
    if (!st.ok()) {
      report_status(s, st);
      return std::nullopt;
    }
    return name;
  }
}

// IMPRESSAO for the page printouts: the contributor's pages into the output;
// with `eject`, a page eject after them when they printed something.  False
// when the batch is to stop.
bool print_pages(Session& s, const PageRange& range, bool eject) {
  PrintJob& job = print_job(s);
  if (!job.open() && !prep_imp(s)) return false;
  auto failed = [&](const Status& st) {
    mens(s, msg::kFramedBox, S("A impressão não foi completada: "_cp) + st.message());
    return false;
  };
  const std::uint64_t before = job.out->sent();
  Printouts& printouts = s.part<Printouts>();
  const int copies = std::clamp(var_int(s, "NRO_VIAS"), 1, 9);
  for (int page : page_sequence(range, copies)) {
    auto it = printouts.pages.find(page);
    if (it == printouts.pages.end()) continue;
    if (Status st = it->second(s); !st.ok()) return failed(st);
    if (pareimp(s)) return false;
  }
  // A whole declaration: the gains, notes and rural pages once, after the copies.
  if (range.full && printouts.declaration_tail) {
    if (Status st = printouts.declaration_tail(s); !st.ok()) return failed(st);
    if (pareimp(s)) return false;
  }
  if (eject && job.open() && job.out->sent() > before) (void)job.out->eject();
  return true;
}

// Whether the contributor's status (the master's) is within from..to.
bool status_within(Session& s, const std::string& cpf, int from, int to) {
  Area* m = contributor_table(s);
  if (!m) return false;
  const std::size_t order = m->order();
  (void)m->set_order(1);
  const bool found = m->seek(Value(cpf)).ok() && m->found();
  const int status = found ? static_cast<int>(number_field(*m, "ESTATUS").to_int64()) : -1;
  (void)m->set_order(order);
  return found && status >= from && status <= to;
}

}  // namespace

std::optional<PageRange> page_range(int what, int pages) {
  switch (what) {
    case 1:
    case 2:
      switch (pages) {
        case 1:
        case 2: return PageRange{1, 5, true};
        case 3:
        case 4: return PageRange{1, 4};
        case 5: return PageRange{1, 1};
        case 6: return PageRange{17, 17};
        case 10: return PageRange{4, 4};
        case 11: return PageRange{5, 5};
        case 7:
        case 8:
        case 9: return PageRange{pages - 5, pages - 5};
        default: return std::nullopt;
      }
    case 3:
      if (pages == 1) return PageRange{14, 15};
      if (pages == 2 || pages == 3) return PageRange{12 + pages, 12 + pages};
      return std::nullopt;
    case 4:
    case 10: return PageRange{10, 10};
    case 6: return PageRange{6, 6};
    case 7: return PageRange{7, 7};
    case 8: return PageRange{8, 8};
    case 9: return PageRange{9, 9, false, 0, true};
    case 11: return PageRange{11, 11};
    case 13: return PageRange{12, 12};
    case 14: return PageRange{13, 13, false, 3};
    case 15: return PageRange{16, 16};
    default: return std::nullopt;  // 5 DARFs, 12 the register
  }
}

std::vector<int> page_sequence(const PageRange& r, int copies) {
  std::vector<int> out;
  for (int c = 0; c < std::max(copies, 1); ++c)
    for (int p = r.first; p <= r.last; ++p) out.push_back(p);
  return out;
}

std::vector<std::string> group_cpfs(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    const std::size_t open = line.find('"');
    if (open == std::string::npos || open + 12 >= line.size() || line[open + 12] != '"') continue;
    const std::string cpf = line.substr(open + 1, 11);
    if (std::all_of(cpf.begin(), cpf.end(), is_digit)) out.push_back(cpf);
  }
  return out;
}

std::string group_file_text(const std::vector<std::string>& cpfs) {
  std::string out;
  for (const std::string& c : cpfs) out += "\"" + c + "\"\r\n";
  return out;
}

bool valid_group_name(std::string_view name) {
  const std::string n = trim(name);
  return !n.empty() && n.size() <= 20 && valid_print_name(n);
}

bool printout_available(Session& s, int what, int pages) {
  Printouts& p = s.part<Printouts>();
  if (p.runs.count(static_cast<PrintoutKind>(what))) return true;
  const auto range = page_range(what, pages);
  if (!range) return false;
  for (int page = range->first; page <= range->last; ++page)
    if (!p.pages.count(page)) return false;
  return !range->full || static_cast<bool>(p.declaration_tail);
}

bool print_ready(Session& s) {
  if (printout_available(s, std::clamp(var_int(s, "QUEIMP"), 1, 15), std::max(1, var_int(s, "QUEPAG")))) return true;
  mens(s, msg::kFramedQuietBox, not_available_text());
  return false;
}

namespace {

// The batch's contributors, fixed when it starts; false when the user left.
bool choose_contributors(Session& s, BatchSet& set, const PrintoutRun* run) {
  Area* master = contributor_table(s);
  if (!master) return false;
  const std::string here = var_text(s, "ROTADOANO");
  switch (set.whom) {
    case 1:
      set.folders.push_back({here, {var_text(s, "CPF")}});
      break;
    case 2:
    case 5: {
      if (set.whom == 2) {
        (void)edita(s, marking_list(run && run->marks_quotas));
      } else {
        auto group = busgrupo(s, *master);
        if (!group) return false;
        set.group = *group;
      }
      master = contributor_table(s);
      if (!master) return false;
      set.folders.push_back({here, cpfs_of(*master, true)});
      break;
    }
    case 3:
      set.folders.push_back({here, cpfs_of(*master, false)});
      break;
    case 4:
      for (const std::string& folder : listed_folders(s)) set.folders.push_back({folder, {}});
      break;
  }
  return true;
}

// IMPRESSAO over the batch's contributors: each loaded (one contributor:
// the prompt's session holds it loaded) and printed by the run or as pages.
// `ready`: whatever had to come before the first contributor went through.
void print_each(Session& s, BatchSet& set, const PrintoutRun* run, const std::optional<PageRange>& range,
                bool ready) {
  PrintJob& job = print_job(s);
  const int whom = set.whom;
  const bool eject = whom == 1 && range && range->eject_from_paper > 0 &&
                     (range->eject_from_paper == 1 || var_int(s, "QUEMOD") >= range->eject_from_paper);
  const std::string here = var_text(s, "ROTADOANO"), here_prefix = var_text(s, "LOCARQ");
  for (BatchFolder& f : set.folders) {
    if (job.cancelled) break;
    if (whom == 4) {
      // Every listed folder in turn: its contributors loaded from it.
      if (!mudadir(s, f.path).ok()) continue;
      s.vars().set("ROTADOANO", Value(f.path));
      s.vars().set("LOCARQ", Value(BAR_DIR(f.path)));
      if (Area* m = contributor_table(s)) f.cpfs = cpfs_of(*m, false);
    }
    const BatchAnswers& answers = s.part<BatchAnswers>();
    if (!ready) break;
    for (const std::string& cpf : f.cpfs) {
      if (job.cancelled) break;
      // The notes: only the contributors inside the status range asked.
      if (range && range->by_status && whom != 1 &&
          !status_within(s, cpf, answers.status_from, answers.status_to))
        continue;
      if (whom != 1 && !load_contributor(s, cpf)) {
        // Esc in the wait for another terminal abandons the batch.
        if (console_of(s).last_key() == key::Esc) job.cancelled = true;
        continue;
      }
      bool go_on = true;
      if (run && run->each) go_on = run->each(s, whom == 1);
      else if (range) go_on = print_pages(s, *range, eject);
      if (whom != 1) close_contributor(s);
      // The output not opened, a write failed, the DARF dialog left: the batch ends.
      if (!go_on) job.cancelled = true;
    }
  }
  if (whom == 4) {
    s.vars().set("ROTADOANO", Value(here));
    s.vars().set("LOCARQ", Value(here_prefix));
    (void)mudadir(s, here);  // back to the folder in hand; a failure is told
  }
}

}  // namespace

void print_selection(Session& s) {
  const int what = std::clamp(var_int(s, "QUEIMP"), kFirstPrintout, kLastPrintout);
  const int pages = std::max(1, var_int(s, "QUEPAG"));
  const int whom = std::clamp(var_int(s, "QUECON"), 1, 5);
  // A printout this version lacks says so before anything opens.
  if (!print_ready(s)) return;
  PrintJob& job = print_job(s);
  job.cancelled = false;
  if (!job.strings_read) (void)cria_seq(s);
  const Printouts& printouts = s.part<Printouts>();
  const auto found = printouts.runs.find(static_cast<PrintoutKind>(what));
  const PrintoutRun* run = found == printouts.runs.end() ? nullptr : &found->second;
  BatchSet set;
  set.what = what;
  set.whom = whom;
  if (!choose_contributors(s, set, run)) return;
  if (run && run->whole) {
    run->whole(s, set);
  } else if (ask_batch_questions(s, what, pages, whom == 1)) {
    if (whom != 1) begin_declarations(s);
    // What comes before the first contributor (the DARF dialog), then the output.
    bool ready = true;
    if (run && run->before) ready = run->before(s) && prep_imp(s);
    print_each(s, set, run, page_range(what, pages), ready);
    if (whom != 1) end_declarations(s);
    // One contributor's printout finished, and printed again while asked (another kind of DARF).
    while (run && run->again && whom == 1 && ready && !job.cancelled) {
      (void)finish_output(s, 1, var_text(s, "CPF"));
      ready = run->again(s) && prep_imp(s);
      if (ready && run->each && !run->each(s, true)) job.cancelled = true;
    }
  }
  (void)finish_output(s, 1, whom == 1 ? var_text(s, "CPF") : std::string());
  job.cancelled = false;
  s.vars().set("CAN_IMP", Value(false));
  store_notices(s).bottom("");
}

}  // namespace kx
