/*
 * Drives an interactive print job kept in the session's PrintJob part. cria_seq loads the
 * terminal's printer setup into session variables and model strings, and prep_imp turns those
 * variables into a Route and opens a sink into job.out. Printing code writes through it, using
 * mudaimp for the STRINGn codes and pareimp to poll for Esc. finish_output then closes the output
 * and sends it on by kind: queue spools to a print queue, NAO DOS files to a PDF that may be
 * previewed and queued, other print files to a PDF beside them.
 */
#include "print/printer.h"

#include <chrono>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/printing/queues.h"
#include "platform/ui/messages.h"
#include "platform/ui/pickers.h"
#include "platform/ui/windows.h"
#include "store/field_values.h"
#include "store/notices.h"
#include "store/waits.h"
#include "store/table_paths.h"
#include "store/tables.h"
#include "store/terminal_rows.h"
#include "store/xbase/work_areas.h"
#include "print/preview.h"
#include "print/render.h"
#include "print/selection.h"

namespace kx {
namespace {

using namespace kx::literals;

void set_var(Session& s, std::string_view name, Value v) {
  if (s.vars().has(name)) s.vars().set(name, std::move(v));
  else s.vars().declare(std::string(name), std::move(v));
}

// LOCTRAB as given, else DIRTRAB passed through BAR_DIR; callers append file names to it directly,
// with no separator added here.
std::string work_prefix(Session& s) {
  std::string w = var_text(s, "LOCTRAB");
  if (w.empty()) w = BAR_DIR(var_text(s, "DIRTRAB"));
  return w;
}

// Per-terminal scratch file built from the work prefix, KXLP, the NUSU text and .TMP, handed to
// the queue calls.
std::string scratch_path(Session& s) { return work_prefix(s) + "KXLP" + var_text(s, "NUSU") + ".TMP"; }

bool file_there(Os& os, const std::string& path) {
  auto st = os.stat(path);
  return st.ok() && st->exists && !st->is_dir;
}

}  // namespace

PrintJob& print_job(Session& s) { return s.part<PrintJob>(); }

// Every character of the trimmed name must be an ASCII letter, digit, underscore or hyphen. An
// empty or blank name passes, and plan_route gives it the unnamed print file.
bool valid_print_name(std::string_view name) {
  for (char c : trim(name)) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Cases are tried in a fixed order: a NAO DOS model, then a print file when neither LPT nor COM is
// above zero, then a network queue for local R, then the parallel port and finally the serial
// port. env and exists are passed in, so nothing is looked up here, and a refused case sets error
// and returns at once.
Route plan_route(const RouteSetup& setup, std::string_view work, std::string_view terminal,
                 const std::function<std::optional<std::string>(const std::string&)>& env,
                 const std::function<bool(const std::string&)>& exists) {
  Route r;
  const std::string w(work);
  if (cp850::upper(trim(setup.model)) == "NAO DOS") {
    r.kind = OutputKind::File;
    r.path = r.name = w + nao_dos_file(terminal);
    r.nao_dos = true;
    return r;
  }
  if (setup.lpt <= 0 && setup.com <= 0) {
    const std::string name = trim(setup.file_name);
    if (!valid_print_name(name)) {
      r.error = S("Nome de arquivo inválido"_cp);
      return r;
    }
    r.kind = OutputKind::File;
    r.path = r.name = w + (name.empty() ? unnamed_print_file(terminal) : name + ".TXT");
    return r;
  }
  // Reached only with a port number set, so a network queue needs LPT or COM above zero.
  if (cp850::upper(trim(setup.local)) == "R") {
    const std::string queue = trim(setup.queue);
    if (queue.empty()) {
      r.error = S("Informe o nome da impressora da rede (item 5-Seleção Impressora)"_cp);
      return r;
    }
    r.kind = OutputKind::Queue;
    r.name = r.queue = queue;
    r.path = w + "IMPRE" + std::string(terminal) + ".PRN";
    return r;
  }
  r.kind = OutputKind::Port;
  if (setup.lpt > 0) {
    if (setup.lpt > 9) {
      r.kind = OutputKind::None;
      r.error = "Porta paralela inexistente: LPT" + std::to_string(setup.lpt);
      return r;
    }
    const int n = setup.lpt;
    r.name = "LPT" + std::to_string(n);
    r.ready_test = true;
    // KORVEX_LPTn overrides the device when set and non-empty. Otherwise port n maps to index n-1,
    // using the USB node when it exists and the parallel node otherwise: LPT1 tries /dev/usb/lp0,
    // then /dev/lp0.
    if (auto given = env("KORVEX_LPT" + std::to_string(n)); given && !given->empty()) {
      r.path = *given;
    } else {
      const std::string usb = "/dev/usb/lp" + std::to_string(n - 1);
      r.path = exists(usb) ? usb : "/dev/lp" + std::to_string(n - 1);
    }
    return r;
  }
  // com is above zero here, since the both-zero case has returned. COM2 becomes /dev/ttyS1 unless
  // KORVEX_COM2 is set, and serial routes get no ready test.
  if (setup.com > 4) {
    r.kind = OutputKind::None;
    r.error = S("O maior número de porta serial possível é 4"_cp);
    return r;
  }
  const int n = setup.com;
  r.name = "COM" + std::to_string(n);
  r.serial = true;
  if (auto given = env("KORVEX_COM" + std::to_string(n)); given && !given->empty()) r.path = *given;
  else r.path = "/dev/ttyS" + std::to_string(n - 1);
  return r;
}

// Ensures the terminal's PrinterSetup row, copies its fields into session variables of the same
// names and its four SEQ fields into the job's model strings, then closes the table. If the row
// can't be ensured, those variables keep their old values and the strings come from four empty
// texts. strings_read is set either way; the result tells whether the row was there.
bool cria_seq(Session& s) {
  PrintJob& job = print_job(s);
  const bool ok = ensure_terminal_row(s, table::PrinterSetup).ok();
  std::string seq[4];
  if (Area* a = ok ? s.part<WorkAreas>().area(table::PrinterSetup) : nullptr) {
    for (auto f : {"NROIMPR", "NROLPT", "NROCOM"}) set_var(s, f, Value(number_field(*a, f)));
    for (auto f : {"LOCIMPR", "SAIDAPR", "NOMEIMP", "NOMEREDE"}) set_var(s, f, Value(text_field(*a, f)));
    for (int i = 0; i < 4; ++i) seq[i] = text_field(*a, "SEQ" + std::to_string(i));
  }
  (void)s.part<WorkAreas>().close(table::PrinterSetup);
  job.strings = model_strings(seq[0], seq[1], seq[2], seq[3]);
  job.strings_read = true;
  const ModelStrings& m = job.strings;
  // STRING0 to STRING4 follow this order, which is the numbering mudaimp reads back.
  const std::string* strings[5] = {&m.normal, &m.condensed, &m.advance, &m.expanded_on, &m.expanded_off};
  for (int i = 0; i < 5; ++i) set_var(s, "STRING" + std::to_string(i), Value(*strings[i]));
  set_var(s, "TEM_LASER", Value(m.laser ? 1 : 0));
  return ok;
}

RouteSetup route_setup(Session& s) {
  RouteSetup r;
  r.local = var_text(s, "LOCIMPR");
  r.lpt = var_int(s, "NROLPT");
  r.com = var_int(s, "NROCOM");
  r.file_name = var_text(s, "SAIDAPR");
  r.model = var_text(s, "NOMEIMP");
  r.queue = var_text(s, "NOMEREDE");
  return r;
}

bool pronto(Session& s, const std::string& device) {
  for (;;) {
    auto ready = s.os().printer_ready(device);
    if (!ready.ok()) {
      mens(s, msg::kFramedBox, S("Impressora não encontrada: "_cp) + ready.status().message());
      return false;
    }
    if (*ready) return true;
    const std::string a =
        avisosn(s, std::vector<std::string>{"Impressora  desligada ou sem papel", "      Verifique e tecle:          "}, AskKind::AbandonReadyIgnore).text();
    if (a == "A") return false;
    if (a == "I") return true;
  }
}

// Returns at once while a job is open. Otherwise it plans the route from the variables cria_seq
// set and runs the ready test and serial set-up the route asks for. The job, ARQ_IMP and CAN_IMP
// are filled only after the sink has opened.
bool prep_imp(Session& s) {
  PrintJob& job = print_job(s);
  if (job.open()) return true;
  Os& os = s.os();
  const Route r = plan_route(
      route_setup(s), work_prefix(s), var_text(s, "NUSU"), [&os](const std::string& n) { return os.env(n); },
      [&os](const std::string& p) {
        auto st = os.stat(p);
        return st.ok() && st->exists;
      });
  if (r.kind == OutputKind::None) {
    mens(s, msg::kFramedBox, r.error);
    return false;
  }
  if (r.ready_test && !pronto(s, r.path)) return false;
  if (r.serial) {
    if (Status st = os.configure_serial(r.path); !st.ok()) {
      mens(s, msg::kFramedBox, "Porta " + r.name + ": " + st.message());
      return false;
    }
  }
  Result<std::unique_ptr<FilePrintSink>> sink =
      r.kind == OutputKind::Port ? FilePrintSink::device(os, r.path) : FilePrintSink::create(os, r.path);
  // A print file another terminal is printing into (a shared work folder):
  // waited for, Esc gives up.
  if (!sink.ok() && busy(sink.status()) && r.kind != OutputKind::Port) {
    // Retries once a second with no limit; only file and queue routes get here, since a busy port
    // device is not waited for.
    WaitPlan plan;
    plan.forever = true;
    plan.step = std::chrono::seconds(1);
    plan.waiting = S("Aguardando outro terminal terminar a impressão em "_cp) + r.name;
    plan.kept = true;
    (void)wait_for(s, plan, [&] {
      sink = FilePrintSink::create(os, r.path);
      return sink.ok() ? Status() : sink.status();
    });  // `sink` holds the outcome
  }
  if (!sink.ok()) {
    mens(s, msg::kFramedBox, S("Não foi possível abrir a saída da impressão "_cp) + r.name + ": " + sink.status().message());
    return false;
  }
  job.out = std::make_unique<PrintOutput>(std::move(*sink));
  job.kind = r.kind;
  job.name = r.name;
  job.path = r.path;
  job.queue = r.queue;
  job.nao_dos = r.nao_dos;
  job.cancelled = false;
  set_var(s, "ARQ_IMP", Value(r.name));
  set_var(s, "CAN_IMP", Value(false));
  return true;
}

// Reads pending keys without waiting and stops at the first Esc. Only an Esc brings up the
// question, and a Yes marks the job and CAN_IMP cancelled. Nothing here clears the flag, so later
// calls keep returning true until prep_imp opens a new job.
bool pareimp(Session& s) {
  PrintJob& job = print_job(s);
  // The keys typed meanwhile are read until none is left or one is Esc.
  bool esc = false;
  for (auto k = console_of(s).wait_key(std::chrono::milliseconds(0)); k; k = console_of(s).wait_key(std::chrono::milliseconds(0)))
    if (*k == key::Esc) {
      esc = true;
      break;
    }
  if (esc && avisosn(s, S("Abandona a impressão ???"_cp), AskKind::YesNo).text() == "S") {
    job.cancelled = true;
    set_var(s, "CAN_IMP", Value(true));
  }
  return job.cancelled;
}

// Writes the text of variable STRINGn raw to the output; e.g. n = 1 sends the condensed string
// cria_seq stored. An unset variable writes an empty text, and with no open job a default Status
// returns without writing.
Status mudaimp(Session& s, int n) {
  PrintJob& job = print_job(s);
  if (!job.open()) return {};
  const std::string name = "STRING" + std::to_string(n);
  return job.out->raw(s.vars().has(name) ? s.vars().get(name).text() : std::string());
}

// Overwrites any form feed among the file's last two bytes with a space, so the stream no longer
// ends on a page eject; a 100-byte file has bytes 98 and 99 checked. A missing, empty or
// unreadable file gives false.
bool read_stream(Session& s, const std::string& path) {
  auto f = s.os().open(path, OpenMode::ReadWrite);
  if (!f.ok()) return false;
  auto size = (*f)->size();
  if (!size.ok() || *size == 0) return false;
  const std::uint64_t n = *size;
  const std::uint64_t from = n >= 2 ? n - 2 : 0;
  char tail[2] = {0, 0};
  auto got = (*f)->read_at(from, tail, static_cast<std::size_t>(n - from));
  if (!got.ok()) return false;
  for (std::uint64_t i = 0; i < *got; ++i)
    if (tail[i] == '\f' && !(*f)->write_at(from + i, " ").ok()) return false;
  return true;
}

namespace {

// The queue a PDF goes to: chosen from the system's queues when the
// terminal asks for it (MOSIMP), else the set-up's or the system's default.
// Empty: only the PDF.
std::optional<std::string> choose_queue(Session& s) {
  Os& os = s.os();
  if (var_text(s, "MOSIMP") == "S") {
    std::vector<std::string> options = print_queues(os, scratch_path(s));
    options.push_back("Somente o PDF");
    // At most 15 rows are shown. With more options, row 15 shows the last one ("Somente o PDF")
    // instead of the 15th queue, so the last row always returns the empty text for the PDF only.
    const int shown = static_cast<int>(std::min<std::size_t>(options.size(), 15));
    Windows& win = s.part<Windows>();
    // Centred near row 10 but starting no higher than row 2: 15 rows give top 3 and bottom 19.
    const int top = std::max(2, 10 - shown / 2);
    open_box(s, 6, top, 20, top + shown + 1, 60);
    win.write_at(6, 0, 2, " Imprimir em ");
    for (int i = 0; i < shown; ++i)
      win.write_at(6, i + 1, 1, " " + options[static_cast<std::size_t>(options.size() > 15 && i == 14 ? options.size() - 1 : static_cast<std::size_t>(i))].substr(0, 37));
    if (s.vars().has("OPCOES")) s.vars().set("OPCOES", "");
    s.vars().set("POSVER", Value(1));
    const int chosen = esc_opcao(s, 6, shown, 1, 38, 1, true);
    // No choice (zero or less) gives no queue, and the PDF stays where it was written.
    if (chosen <= 0) return std::nullopt;
    if (chosen == shown) return std::string();
    return options[static_cast<std::size_t>(chosen - 1)];
  }
  std::string queue = var_text(s, "NOMEREDE");
  if (queue.empty()) queue = default_queue(os, scratch_path(s));
  return queue;
}

// The "NAO DOS" file finished: its PDF written, previewed, printed.
bool finish_nao_dos(Session& s, const std::string& path, int from, const std::string& cpf, bool interactive) {
  Os& os = s.os();
  if (!read_stream(s, path)) {
    mens(s, msg::kFramedBox, "Nada para imprimir!!");
    return false;
  }
  aviso(s, S("Aguarde! Preparando impressão NAO DOS....."_cp));
  auto bytes = read_file(os, path);
  if (!bytes.ok()) {
    mens(s, msg::kFramedBox, bytes.status().message());
    return false;
  }
  const PrintJob& job = print_job(s);
  const RenderedPages pages = render_stream(*bytes, job.strings);
  // Swaps the last four characters, which takes a four-character extension: X.TXT becomes X.PDF.
  const std::string pdf_path = path.substr(0, path.size() - 4) + ".PDF";
  if (Status st = replace_file(os, pdf_path, pages.pdf()); !st.ok()) {
    mens(s, msg::kFramedBox, st.message());
    return false;
  }
  // Copies named by the CPF, text and PDF, go to the work folder only for from 1 with a CPF and
  // MOSCPF S. A failed copy is reported without stopping the print.
  if (from == 1 && !cpf.empty() && var_text(s, "MOSCPF") == "S") {
    const std::string copy = work_prefix(s) + cpf;
    Status st = copy_file(os, path, copy + ".TXT");
    if (st.ok()) st = copy_file(os, pdf_path, copy + ".PDF");
    if (!st.ok()) mens(s, msg::kFramedBox, st.message());
  }
  store_notices(s).bottom("");
  if (!interactive) return true;  // a batch command: the PDF is what it makes
  if (var_text(s, "MOSTEL") == "S" && !preview(s, pages)) {
    mens(s, msg::kFramedBox, "O arquivo PDF ficou em " + pdf_path);
    return true;
  }
  const std::optional<std::string> queue = choose_queue(s);
  if (!queue) return true;
  if (queue->empty()) {
    mens(s, msg::kFramedBox, "O arquivo PDF ficou em " + pdf_path);
    return true;
  }
  if (Status st = send_to_queue(os, *queue, pdf_path, false, scratch_path(s)); !st.ok()) {
    mens(s, msg::kFramedBox, st.message() + " - o arquivo PDF ficou em " + pdf_path);
    return false;
  }
  store_notices(s).bottom(S("Impressão enviada para "_cp) + *queue);
  return true;
}

}  // namespace

// Clears ARQ_IMP even when no job is open. The job's route is copied and reset before the finish
// status is checked, so after any outcome the job is closed and prep_imp can open a new one. from
// and cpf matter only for NAO DOS output.
bool finish_output(Session& s, int from, const std::string& cpf, bool interactive) {
  PrintJob& job = print_job(s);
  set_var(s, "ARQ_IMP", Value(" "));
  if (!job.open()) return true;
  // The output is held (its file locked) until its finish is done.
  const std::unique_ptr<PrintOutput> holding = std::move(job.out);
  Status st = holding->finish();
  const OutputKind kind = job.kind;
  const std::string path = job.path, queue = job.queue;
  const bool nao_dos = job.nao_dos;
  job.kind = OutputKind::None;
  job.name.clear();
  job.path.clear();
  job.queue.clear();
  job.nao_dos = false;
  if (!st.ok()) {
    mens(s, msg::kFramedBox, S("A impressão não foi completada: "_cp) + st.message());
    return false;
  }
  if (kind == OutputKind::Queue) {
    // The spool goes as it was written (its last form feed feeds the sheet out).
    auto size = s.os().stat(path);
    // A missing or empty spool stops with a message. The spool is deleted only after a successful
    // send, so after a failed one it stays in the work folder.
    if (!size.ok() || !size->exists || size->size == 0) {
      mens(s, msg::kFramedBox, "Nada para imprimir!!");
      return false;
    }
    if (Status sent = send_to_queue(s.os(), queue, path, true, scratch_path(s)); !sent.ok()) {
      mens(s, msg::kFramedBox, sent.message());
      return false;
    }
    (void)s.os().unlink(path);
    return true;
  }
  if (kind == OutputKind::File && nao_dos) return finish_nao_dos(s, path, from, cpf, interactive);
  if (kind == OutputKind::File) {
    // A print file gets its PDF beside it (RELATOR03.TXT, RELATOR03.PDF).
    auto bytes = read_file(s.os(), path);
    // An unreadable or empty print file just gets no PDF and still counts as success; port output
    // falls through to true as well.
    if (!bytes.ok() || bytes->empty()) return true;
    const std::string pdf = path.substr(0, path.size() - 4) + ".PDF";
    if (Status w = replace_file(s.os(), pdf, render_stream(*bytes, job.strings).pdf()); !w.ok()) {
      mens(s, msg::kFramedBox, w.message());
      return false;
    }
  }
  return true;
}

// Finishes this terminal's existing NAO DOS file again. The model strings are loaded first when
// this session hasn't read them, since the PDF rendering uses them. from 2 keeps finish_nao_dos
// from making CPF copies.
MenuOutcome print_nao_dos_again(Session& s) {
  const std::string path = found_or(s.os(), work_prefix(s) + nao_dos_file(var_text(s, "NUSU")));
  if (!file_there(s.os(), path)) {
    mens(s, msg::kFramedBox, "Gere antes o arquivo NAO DOS usando no item acima");
    return MenuOutcome::Stopped;
  }
  if (!print_job(s).strings_read) (void)cria_seq(s);
  (void)finish_nao_dos(s, path, 2, {}, true);
  return MenuOutcome::Done;
}

// Builds the test page in a memory sink and returns its bytes. Lines are placed by row with at,
// and the model's control strings are sent raw between them. Each mode switch comes after an empty
// write to its row, so the codes fall on that line, and row 10 is written twice at column 0 to
// overprint.
std::string test_page(const ModelStrings& m, bool nao_dos) {
  MemoryPrintSink* mem = nullptr;
  auto sink = std::make_unique<MemoryPrintSink>();
  mem = sink.get();
  PrintOutput out(std::move(sink));
  const std::string bold_on = m.laser ? "\x1b(s3B" : "\x1b" "E";
  const std::string bold_off = m.laser ? "\x1b(s0B" : "\x1b" "F";
  const std::string rule(nao_dos ? 80 : 79, '-');
  (void)out.raw(m.normal);
  (void)out.at(0, 0, "KORVEX - PAGINA DE TESTE DA IMPRESSORA");
  (void)out.at(1, 0, rule);
  (void)out.at(2, 0, "Normal:     1234567890123456789012345678901234567890");
  (void)out.at(3, 0, "");
  (void)out.raw(m.condensed);
  (void)out.at(3, 0, "Condensado: 1234567890123456789012345678901234567890123456789012345678901234567890");
  (void)out.raw(m.normal);
  (void)out.at(4, 0, "");
  (void)out.raw(m.expanded_on);
  (void)out.at(4, 0, "Expandido: 1234567890");
  (void)out.raw(m.expanded_off);
  (void)out.at(5, 0, "");
  (void)out.raw(bold_on);
  (void)out.at(5, 0, "Negrito: ABCDEFGHIJ");
  (void)out.raw(bold_off);
  (void)out.at(6, 0, std::string("Acentos: ação é ô ü Ç ã õ"_cp));
  (void)out.at(7, 0, std::string("\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"));
  (void)out.at(8, 0, std::string("\xB3 Moldura  \xB3"));
  (void)out.at(9, 0, std::string("\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"));
  (void)out.at(10, 0, "Sobrescrito");
  (void)out.at(10, 0, "___________");
  (void)out.at(11, 0, rule);
  (void)out.eject();
  return mem->data();
}

}  // namespace kx
