// The terminal's printer: its model and control sequences, where its output
// goes, opening that output, the readiness of a port, abandoning a run, and
// the finish of an output (the "NAO DOS" file made a PDF, previewed and
// printed; a queue's spool handed to the print system).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printing/print_job.h"
#include "shell/menu_registry.h"

namespace kx {

class Session;

// Where the output of a set-up goes (PREP_IMP's rules, without opening it).
struct RouteSetup {
  std::string local = "L";  // LOCIMPR: "L" local, "R" network
  int lpt = 1, com = 0;     // NROLPT 0-9, NROCOM 0-4
  std::string file_name;    // SAIDAPR
  std::string model;        // NOMEIMP
  std::string queue;        // NOMEREDE
};
struct Route {
  OutputKind kind = OutputKind::None;
  std::string name, path, queue;
  bool nao_dos = false;
  bool ready_test = false;  // a parallel port: its readiness is asked first
  bool serial = false;
  std::string error;        // the route refused, with why (kind None)
};
// `work` is the work folder with its separator; `terminal` the number the
// print files there carry (print_job.h); `env` the environment
// (KORVEX_LPTn, KORVEX_COMn name any path for a port); `exists` tells
// whether a device path exists.
Route plan_route(const RouteSetup& setup, std::string_view work, std::string_view terminal,
                 const std::function<std::optional<std::string>(const std::string&)>& env,
                 const std::function<bool(const std::string&)>& exists);
// A print file name as typed: letters, digits, "_" and "-" only (blank is
// allowed: the default name).
bool valid_print_name(std::string_view name);

// CRIA_SEQ: the terminal's set-up row (created when missing) read into the
// session and the printer strings (STRING0-STRING4, TEM_LASER) built.
bool cria_seq(Session& s);
// The route of the terminal's set-up as the session holds it.
RouteSetup route_setup(Session& s);

// PREP_IMP: opens the output of the set-up; false, with the reason told,
// when it cannot be opened (nothing printed).  `ignore_ready`: the port's
// readiness is not asked.
bool prep_imp(Session& s);
// PRONTO: the port's readiness, asking until it is ready, the user
// abandons (false) or ignores (true).
bool pronto(Session& s, const std::string& device);
// PAREIMP: keys waiting are read; on Esc "Abandona a impressão ???": Sim sets
// CAN_IMP.  Returns CAN_IMP.
bool pareimp(Session& s);
// MUDAIMP(n): STRING n at the print position (no column moved).
Status mudaimp(Session& s, int n);

// The output closed (IMP_TXT for "NAO DOS": from 1 the end of a run, with
// `cpf` the single contributor printed, "" for several; from 2 item 52).
// A queue's spool is handed to its queue.  Not `interactive` (a batch
// command): the "NAO DOS" file only gets its PDF, nothing is previewed or
// asked.  False when what was printed did not reach its place (told).
bool finish_output(Session& s, int from, const std::string& cpf = {}, bool interactive = true);
// IMP_TXT from 2 (item 52): this terminal's "NAO DOS" file in the work folder again.
MenuOutcome print_nao_dos_again(Session& s);

// READSTREAM: false when the file is missing or empty; a form feed that is
// the last byte or the one before is made a blank.
bool read_stream(Session& s, const std::string& path);

// Item 45 (CONFIMP): the model and the output; F9 prints a test page.
MenuOutcome confimp(Session& s);
// The bytes of the test page for the strings of a model.
std::string test_page(const ModelStrings& m, bool nao_dos);

// The session's print job (ARQ_IMP, CAN_IMP).
PrintJob& print_job(Session& s);

}  // namespace kx
