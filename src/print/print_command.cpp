// korvex print: the test page, a folder's register or a print file's PDF,
// without a terminal.
#include <algorithm>
#include <ostream>

#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/printing/queues.h"
#include "print/install.h"
#include "print/printer.h"
#include "print/register_run.h"
#include "print/render.h"
#include "shell/batch_run.h"
#include "shell/declaration.h"
#include "shell/program.h"
#include "store/folders.h"
#include "store/opening.h"
#include "store/reference_data.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx::print {

const char* const kPrintUsage =
    "Usage: korvex print test-page [--model NAME] [--to FILE | --pdf FILE | --queue NAME]\n"
    "       korvex print register [--folder DIR] [--dir PROGRAM] [--complete] [--model NAME]\n"
    "                             [--to FILE | --pdf FILE | --queue NAME]\n"
    "       korvex print pdf FILE [OUT] [--model NAME]\n"
    "test-page: the printer test page of a printer model (default \"NAO DOS\").\n"
    "register: the register of every contributor of a folder (default: the terminal's current\n"
    "folder), in CPF order, summary lines (--complete: the complete entries). PROGRAM is the\n"
    "program folder (else KVHOME, else the current folder); one the program never started in is refused.\n"
    "pdf: the PDF of a print file (default OUT: FILE with the extension .PDF).\n"
    "The bytes go to stdout unless --to (a file), --pdf (its PDF) or --queue (a print queue).\n"
    "Exit status: 0 when printed, 1 when the output failed, 2 on bad usage.\n";

namespace {

// Where deliver sends the bytes: print_command lets at most one field be non-empty, and all empty
// means stdout.
struct Target {
  std::string to, pdf, queue;
};

// The delivered strings of a printer model; nothing when there is none.
std::optional<ModelStrings> model_named(const std::string& name) {
  // Looks the model up in the shipped PrinterModels rows, comparing trimmed, CP850-uppercased
  // names so "nao dos " matches "NAO DOS". Rows with fewer than six fields are skipped, the first
  // match wins, and fields 2 to 5 become the model strings.
  const RefRows* rows = shipped_rows(table::PrinterModels);
  if (!rows) return std::nullopt;
  for (const RefRow& r : rows->rows) {
    // The rows hold every field of the table, in its order.
    if (r.size() < 6) continue;
    if (cp850::upper(trim(r[1].text())) != cp850::upper(trim(name))) continue;
    return model_strings(r[2].text(), r[3].text(), r[4].text(), r[5].text());
  }
  return std::nullopt;
}

// Sends the bytes to the one target set, checked in the order to, pdf, queue, stdout, with the PDF
// rendered from the bytes using the model strings. A queue is fed through a korvex-print.prn spool
// in the current directory (or "." when that can't be read), which is unlinked whether or not the
// send worked. A failure goes through command_failed with its message in UTF-8; success returns 0.
int deliver(CommandIo& io, Os& os, const std::string& bytes, const ModelStrings& m, const Target& t) {
  Status st;
  if (!t.to.empty()) {
    st = replace_file(os, t.to, bytes);
  } else if (!t.pdf.empty()) {
    st = replace_file(os, t.pdf, render_stream(bytes, m).pdf());
  } else if (!t.queue.empty()) {
    auto dir = os.current_dir();
    const std::string spool = join_path(dir.ok() ? *dir : std::string("."), "korvex-print.prn");
    st = replace_file(os, spool, bytes);
    if (st.ok()) st = send_to_queue(os, t.queue, spool, true, spool + ".out");
    (void)os.unlink(spool);
  } else {
    io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    io.out.flush();
    // The stream state is tested after the flush, so a failed write or flush both become an
    // IoError.
    if (!io.out) st = Status(StatusCode::IoError, "write", "stdout");
  }
  if (!st.ok()) return command_failed(io, "print", cp850::to_utf8(st.message()));
  return 0;
}

}  // namespace

// Checks the printout word and parses the options; the register-only ones count as unknown options
// for the other printouts. Remaining words are converted from UTF-8 to CP850 as file names, and
// the model is resolved before branching. Bad usage throws CommandError.
int print_command(CommandIo& io, std::span<const std::string> args) {
  if (args.empty()) throw CommandError{"give test-page, register or pdf"};
  const std::string what = args[0];
  if (what != "test-page" && what != "register" && what != "pdf") throw CommandError{"unknown printout " + what};
  Target t;
  std::string model = "NAO DOS", folder, dir;
  bool complete = false;
  std::vector<std::string> plain;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&] { return option_value(args, i); };
    if (a == "--to") t.to = value();
    else if (a == "--pdf") t.pdf = value();
    else if (a == "--queue") t.queue = value();
    else if (a == "--model") model = value();
    else if (a == "--folder" && what == "register") folder = value();
    else if (a == "--dir" && what == "register") dir = value();
    else if (a == "--complete" && what == "register") complete = true;
    else if (a.starts_with("--")) throw CommandError{"unknown option " + a};
    else plain.push_back(cp850::from_utf8(a));
  }
  // Summing the three flags counts the targets given; --to with --pdf counts 2 and is refused.
  if ((!t.to.empty()) + (!t.pdf.empty()) + (!t.queue.empty()) > 1) throw CommandError{"give one of --to, --pdf, --queue"};
  const auto strings = model_named(model);
  if (!strings) throw CommandError{"no printer model named " + cp850::to_utf8(model)};
  // NAO DOS mode follows from the model name alone, by the same trimmed uppercase comparison
  // plan_route uses.
  const bool nao_dos = cp850::upper(trim(model)) == "NAO DOS";
  Os& os = posix_os();
  if (what == "test-page") {
    if (!plain.empty()) throw CommandError{"test-page takes no file"};
    return deliver(io, os, test_page(*strings, nao_dos), *strings, t);
  }
  if (what == "pdf") {
    // pdf builds its own PDF target, so --to, --pdf and --queue parsed above play no part in it.
    if (plain.empty() || plain.size() > 2) throw CommandError{"pdf takes FILE [OUT]"};
    auto bytes = read_file(os, plain[0]);
    if (!bytes.ok()) return command_failed(io, "print", cp850::to_utf8(bytes.status().message()));
    std::string out = plain.size() == 2 ? plain[1] : plain[0];
    if (plain.size() == 1) {
      // The extension is cut only when the last dot follows the last slash: out/REL.TXT gives
      // out/REL.PDF, while dir.v/REL gives dir.v/REL.PDF.
      const std::size_t dot = out.rfind('.');
      const std::size_t slash = out.rfind('/');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.resize(dot);
      out += ".PDF";
    }
    Target pdf;
    pdf.pdf = out;
    return deliver(io, os, *bytes, *strings, pdf);
  }
  if (!plain.empty()) throw CommandError{"register takes no file"};
  // The program folder is chosen before the batch session starts, from --dir or the fallbacks the
  // usage text gives.
  use_program_folder(dir);
  int status = 0;
  const int ran = run_batch(io, "print", [&](Session& s) {
    // A refusal from start_batch becomes the session's result as it is.
    if (auto refused = start_batch(s, io, "print", folder)) return *refused;
    Area* master = s.part<WorkAreas>().area(table::Contributors);
    // The contributor table is opened with abertura only when no work area holds it yet; the run
    // returns 1 when neither gives an area.
    if (!master && abertura(s, table::Contributors).ok()) master = s.part<WorkAreas>().area(table::Contributors);
    if (!master) return 1;
    const auto statuses = status_texts(s);
    std::vector<RegisterEntry> entries;
    (void)master->set_order(1);
    for (Status st = master->go_top(); st.ok() && !master->eof(); st = master->skip())
      if (!master->deleted()) entries.push_back(register_entry(*master, statuses));
    RegisterSettings r;
    r.form = complete ? RegisterForm::Complete : RegisterForm::Summary;
    r.nao_dos = nao_dos;
    r.several = true;
    r.coverage = Coverage::Folder;
    r.folder = s.vars().c("ROTADOANO");
    r.normal = strings->normal;
    r.condensed_pitch = strings->condensed;
    r.today = s.clock().today();
    // The raw pointer is taken before the sink moves into PrintOutput, so the bytes can be read
    // back after finish.
    auto sink = std::make_unique<MemoryPrintSink>();
    MemoryPrintSink* mem = sink.get();
    PrintOutput out(std::move(sink));
    RegisterPrinter printer(out, r);
    for (const RegisterEntry& e : entries) (void)printer.print(e);
    (void)printer.finish(true);
    // A folder with no printed entry delivers nothing and ends with status 1.
    if (printer.printed() == 0) {
      io.err << "korvex print: no contributor in the folder\n";
      status = 1;
      return 1;
    }
    status = deliver(io, s.os(), mem->data(), *strings, t);
    return status;
  });
  // status carries deliver's result out of the lambda; a nonzero result from run_batch itself
  // takes precedence.
  return ran == 0 ? status : ran;
}

}  // namespace kx::print
