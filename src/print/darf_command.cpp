// korvex darf: the quota DARFs of a folder's contributors computed for a
// payment date, listed one line per quota and, with --print, printed as
// slips (into a file, a PDF, or the terminal's printer) and logged.
#include <algorithm>
#include <ostream>

#include "payments/darf.h"
#include "domain/darf_core.h"
#include "payments/darf_log.h"
#include "payments/darf_slip.h"
#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/os/files.h"
#include "platform/os/os.h"
#include "platform/os/paths.h"
#include "platform/printing/page_model.h"
#include "platform/printing/pdf_writer.h"
#include "print/install.h"
#include "print/printer.h"
#include "print/render.h"
#include "shell/batch_run.h"
#include "shell/declaration.h"
#include "store/field_values.h"
#include "store/opening.h"
#include "store/selic.h"
#include "store/tables.h"
#include "store/xbase/work_areas.h"

namespace kx::print {

// Exit status 2 for a weekend date comes from parse throwing CommandError. A refused start keeps
// the refusal's own code only when no --folder was given; with --folder it becomes 2.
const char* const kDarfUsage =
    "Usage: korvex darf [--folder DIR] [--dir PROGRAM] [--date dd/mm/yyyy] [--quota N|N-M]\n"
    "                   [--print [--paper 1|2|3] [--offset NN] [--no-future-interest] [--to FILE|--pdf FILE]]\n"
    "                   [CPF ...]\n"
    "The income-tax quota DARFs (code 0211) of a folder's contributors (default: the terminal's current\n"
    "folder; all with quotas, in CPF order, unless CPFs are given) for a payment date (default: the one\n"
    "the DARF dialog proposes), quotas 1-8 unless --quota. One line per quota, tab-separated: CPF,\n"
    "quota/quotas, due date, principal, fine %, fine, interest %, interest, total, state (no prazo, em\n"
    "atraso, debito automatico, nao pagar, sem selic mm/aaaa), the date a DARF of it was last printed.\n"
    "--print prints the slips (paper 1 plain, 2 continuous form, 3 pre-printed sheet with --offset) into\n"
    "FILE, a PDF, or the terminal's printer, and logs each in the folder's DARFEMIT.TXT.\n"
    "Exit status: 0; 1 when a contributor or quota was skipped for a reason (unknown CPF, no summary\n"
    "row, a SELIC month lacking, the output failed); 2 on bad usage, a folder that cannot be opened or\n"
    "a payment date on a Saturday or Sunday, or a program folder the program never started in.\n"
    "PROGRAM is the program folder (else KVHOME, else the current folder).\n";

namespace {

using namespace payments;
using namespace kx::literals;

// Both helpers render with scale 2. percent gives an empty column when the optional is empty,
// which is how a quota without interest figures shows in the listing.
std::string plain(const Decimal& d) { return d.with_scale(2).to_string(); }
std::string percent(const std::optional<Decimal>& d) { return d ? d->with_scale(2).to_string() : std::string(); }

// The defaults ask for quotas 1 to 8, plain paper, offset 0 and future interest included. An empty
// cpfs list means every contributor of the folder with quotas.
struct Options {
  std::string folder, dir, to, pdf;
  std::optional<Date> payment;
  int first = 1, last = 8;
  bool print = false, future_interest = true;
  int paper = 1, offset = 0;
  std::vector<std::string> cpfs;
};

Options parse(std::span<const std::string> args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&] { return option_value(args, i); };
    // Only one or two digits are accepted, so "--offset 100" fails before the range test while
    // "07" yields 7.
    auto number = [&](int lo, int hi) {
      const std::string v = value();
      if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(v) < lo || std::stoi(v) > hi)
        throw CommandError{a + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
      return std::stoi(v);
    };
    if (a == "--folder") {
      o.folder = value();
    } else if (a == "--dir") {
      o.dir = value();
    } else if (a == "--date") {
      const std::string v = value();
      o.payment = Date::parse_dmy(v);
      if (!o.payment || o.payment->is_empty()) throw CommandError{"not a date (dd/mm/yyyy): " + v};
      // weekday() values 1 and 7 are the ones refused as Saturday and Sunday, so a payment date
      // can only fall on the other five.
      if (o.payment->weekday() == 1 || o.payment->weekday() == 7)
        throw CommandError{"a payment date on a Saturday or Sunday: " + v};
    } else if (a == "--quota") {
      const std::string v = value();
      // "3" gives first = last = 3 because substr(0, npos) takes the whole text. "2-5" gives 2 to
      // 5. "2-" and "5-2" are rejected, the first because its empty second part is not one digit.
      const std::size_t dash = v.find('-');
      auto one = [&](std::string_view t) {
        if (t.size() != 1 || t[0] < '1' || t[0] > '8') throw CommandError{"quotas are 1 to 8: " + v};
        return t[0] - '0';
      };
      o.first = one(std::string_view(v).substr(0, dash));
      o.last = dash == std::string::npos ? o.first : one(std::string_view(v).substr(dash + 1));
      if (o.last < o.first) throw CommandError{"the last quota comes before the first: " + v};
    } else if (a == "--print") {
      o.print = true;
    } else if (a == "--paper") {
      o.paper = number(1, 3);
    } else if (a == "--offset") {
      o.offset = number(0, 99);
    } else if (a == "--no-future-interest") {
      o.future_interest = false;
    } else if (a == "--to") {
      o.to = value();
    } else if (a == "--pdf") {
      o.pdf = value();
    } else if (a.starts_with("--")) {
      throw CommandError{"unknown option " + a};
    } else {
      if (a.size() != 11 || a.find_first_not_of("0123456789") != std::string::npos)
        throw CommandError{"not a CPF (11 digits): " + a};
      o.cpfs.push_back(a);
    }
  }
  // Checked after the loop, so option order does not matter. Any print-only setting changed from
  // its default without --print is an error.
  if (!o.print && (!o.to.empty() || !o.pdf.empty() || o.paper != 1 || o.offset != 0 || !o.future_interest))
    throw CommandError{"--paper, --offset, --no-future-interest, --to and --pdf go with --print"};
  if (!o.to.empty() && !o.pdf.empty()) throw CommandError{"give --to or --pdf, not both"};
  return o;
}

// A failed read yields an empty rate set instead of an error. The result of add is discarded, so a
// month it refuses is simply left out.
SelicRates read_rates(Session& s) {
  SelicRates rates;
  if (auto months = read_selic(s); months.ok())
    for (const SelicMonth& m : *months) (void)rates.add(m.anomes, m.rate);
  return rates;
}

// The CPFs given, or else every contributor of the folder with quotas, in the master's order.
std::vector<std::string> contributors(const Options& o, Area& master) {
  std::vector<std::string> cpfs = o.cpfs;
  if (cpfs.empty())
    for (Status st = master.go_top(); st.ok() && !master.eof(); st = master.skip())
      if (!master.deleted() && number_field(master, "QTD_QUOTA") >= Decimal(1))
        cpfs.push_back(text_field(master, "CPF"));
  return cpfs;
}

// The output of --print: a file, a PDF (in memory first), or the terminal's printer.
struct SlipOutput {
  std::unique_ptr<PrintOutput> file;
  MemoryPrintSink* memory = nullptr;
  PrintOutput* out = nullptr;
};

// Opens the output of --print; false when it cannot be opened.
bool open_output(Session& s, CommandIo& io, const Options& o, SlipOutput& output) {
  if (!o.to.empty()) {
    auto sink = FilePrintSink::create(s.os(), o.to);
    if (!sink.ok()) {
      io.err << "korvex darf: " << cp850::to_utf8(sink.status().message()) << "\n";
      return false;
    }
    output.file = std::make_unique<PrintOutput>(std::move(*sink));
  } else if (!o.pdf.empty()) {
    auto sink = std::make_unique<MemoryPrintSink>();
    output.memory = sink.get();
    output.file = std::make_unique<PrintOutput>(std::move(sink));
  } else if (!prep_imp(s)) {
    return false;
  }
  output.out = output.file ? output.file.get() : print_job(s).out.get();
  return true;
}

// Ends the printed slips: the file closed (a PDF rendered from what was printed) or the printer's output finished.
// False when that failed.
bool finish_slips(Session& s, CommandIo& io, const Options& o, SlipOutput& output, const PrintJob& job,
                  const std::vector<std::string>& cpfs) {
  bool ok = true;
  Status done;
  if (output.file) {
    done = output.file->finish();
    if (done.ok() && output.memory) {
      // The PDF is rendered from the raw printed bytes using the job's printer strings. It
      // replaces the target file only after the in-memory output finished without error.
      const std::string bytes = output.memory->data();
      done = replace_file(s.os(), o.pdf, render_stream(bytes, job.strings).pdf());
    }
  } else if (!finish_output(s, 1, cpfs.size() == 1 ? cpfs[0] : std::string(), false)) {
    ok = false;
  }
  if (!done.ok()) {
    io.err << "korvex darf: " << cp850::to_utf8(done.message()) << "\n";
    ok = false;
  }
  return ok;
}

}  // namespace

// parse runs before any session exists, so its CommandError reaches the caller directly. A nonzero
// result of run_batch itself takes precedence over the status the lambda computed.
int darf_command(CommandIo& io, std::span<const std::string> args) {
  const Options o = parse(args);
  use_program_folder(o.dir);
  int status = 0;
  const int ran = run_batch(io, "darf", [&](Session& s) {
    if (auto refused = start_batch(s, io, "darf", o.folder)) {
      status = o.folder.empty() ? *refused : 2;
      return status;
    }
    const Date today = s.clock().today();
    // Without --date the payment date is the one default_payment_date derives from the session
    // clock's today, the same date the DARF dialog would propose.
    const Date payment = o.payment.value_or(default_payment_date(today));
    const SelicRates rates = read_rates(s);
    const std::array<Date, 8> due = quota_due_dates(s);
    Area* master = contributor_table(s);
    if (!master) return status = 1;
    if (Status st = abertura_waiting(s, table::Summary); !st.ok()) {
      io.err << "korvex darf: " << cp850::to_utf8(st.message()) << "\n";
      return status = 1;
    }
    Area* summary = s.part<WorkAreas>().area(table::Summary);
    (void)master->set_order(1);
    const std::vector<std::string> cpfs = contributors(o, *master);
    const std::string folder = BAR_FORA(var_text(s, "LOCARQ"));
    const auto issued = last_issued(s.os(), folder);
    SlipOutput output;
    if (o.print && !open_output(s, io, o, output)) return status = 1;
    const PrintJob& job = print_job(s);
    DarfPrintState state;
    state.offset = o.offset;
    state.laser = job.strings.laser;
    state.normal_pitch = job.strings.normal;
    // Continuous form takes at least one copy, the other papers at least two, and NRO_VIAS
    // (clamped 1 to 9) can raise that. For example, paper 1 with NRO_VIAS 1 gives 2 copies, paper
    // 2 gives 1, and NRO_VIAS 3 gives 3 on any paper.
    const int copies = std::max(o.paper == 2 ? 1 : 2, std::clamp(var_int(s, "NRO_VIAS"), 1, 9));
    for (const std::string& cpf : cpfs) {
      batch_unit(s, "CPF " + cpf);
      if (!master->seek(Value(cpf)).ok() || !master->found()) {
        io.err << "korvex darf: " << cpf << ": not in the folder\n";
        status = 1;
        continue;
      }
      // A contributor open at another terminal is still processed from the saved rows; only a
      // warning is written.
      if (const std::string at = text_field(*master, "NUSUAT"); !at.empty())
        io.err << "korvex darf: " << cpf << ": open at terminal " << at << ": its saved data were used\n";
      if (!summary || !summary->seek(Value(cpf)).ok() || !summary->found()) {
        io.err << "korvex darf: " << cpf << ": no summary row (the declaration was never saved)\n";
        status = 1;
        continue;
      }
      QuotaFigures q;
      q.value = number_field(*summary, "I13_37");
      q.count = static_cast<int>(number_field(*master, "QTD_QUOTA").to_int64());
      q.automatic_debit = text_field(*master, "DEBITAUT") == "S";
      // The range asked is cut at the contributor's quota count. With count 3 and the default 1-8,
      // quotas 1 to 3 are listed; with count 0, none are.
      for (int n = o.first; n <= std::min(o.last, q.count); ++n) {
        const Slip slip = quota_slip(n, q, due);
        const Percentages p = fine_and_interest(rates, DarfKind::income_tax, n, slip.due, payment);
        const Amounts a = amounts(slip.principal, p);
        std::string state_text;
        bool printable_now = printable(slip);
        // The checks are ordered: automatic debit on quota 2 and later wins and blocks printing. A
        // missing interest figure sets exit status 1 but leaves printability to printable(slip). A
        // total under 10 only changes the label.
        if (q.automatic_debit && n > 1) {
          state_text = S("débito automático"_cp);
          printable_now = false;
        } else if (!p.interest) {
          state_text = "sem selic " + month_year_text(p.lacking);
          status = 1;
        } else if (a.total && *a.total < Decimal(10)) {
          state_text = S("não pagar"_cp);
        } else {
          state_text = is_late(slip.due, payment) ? "em atraso" : "no prazo";
        }
        // The log lookup key is the CPF plus "code/quota", so each quota has its own last-printed
        // date.
        const auto last = issued.find({cpf, slip.code + "/" + std::to_string(n)});
        io.out << cpf << '\t' << n << '/' << q.count << '\t' << slip.due.dmy() << '\t' << plain(slip.principal) << '\t'
               << plain(p.fine) << '\t' << plain(a.fine) << '\t' << percent(p.interest) << '\t'
               << percent(a.interest) << '\t' << percent(a.total) << '\t' << cp850::to_utf8(state_text) << '\t'
               << (last == issued.end() ? std::string() : last->second) << '\n';
        // Every quota is listed even when it is not printed. Only --print with a printable slip
        // goes on to build and print the DARF.
        if (!o.print || !printable_now) continue;
        const DarfSlip d = slip_to_print(slip, a, DarfKind::income_tax, n, payment, o.future_interest,
                                         {cpf, text_field(*master, "NOMECONTR"), text_field(*master, "TELEFO")});
        Status st;
        // Copies stop at the first failure. A failure returns at once with status 1, before
        // finish_slips runs.
        for (int c = 0; c < copies && st.ok(); ++c)
          st = print_darf(*output.out, d, static_cast<DarfPaper>(o.paper), state);
        if (!st.ok()) {
          io.err << "korvex darf: " << cp850::to_utf8(st.message()) << "\n";
          return status = 1;
        }
        // One log entry per quota records the number of copies printed, not one entry per copy.
        log_printed(s, d, cpf, {}, n, payment, copies, o.paper);
      }
    }
    // Without --print no output was opened, so there is nothing to finish.
    if (!o.print) return status;
    if (!finish_slips(s, io, o, output, job, cpfs)) status = 1;
    return status;
  });
  return ran == 0 ? status : ran;
}

}  // namespace kx::print
