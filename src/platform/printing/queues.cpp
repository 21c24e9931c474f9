/*
 * Runs the print system's "lpstat" and "lp" commands through the Os layer and reads their output
 * back from a scratch file. run_capture reads that file, but only when it is under 1 MiB, and then
 * removes it. lines_of splits the text into trimmed, non-empty lines. default_queue takes the text
 * after the last ": " of the first line that has one, and print_queues returns every line.
 * send_to_queue turns an lp that could not start, failed or was killed into a Status naming the
 * queue.
 */
#include "platform/printing/queues.h"

#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/os/os.h"

namespace kx {
namespace {

using namespace kx::literals;

// Runs the command with its output into `scratch`; the output, or nothing
// when the command could not run or failed.
struct Ran {
  // False only when the command could not be started, so callers can tell a missing program apart
  // from one that ran and failed.
  bool started = false;
  ExitStatus exit;
  std::string output;
};

Ran run_capture(Os& os, const std::string& program, std::vector<std::string> args, const std::string& scratch) {
  Ran r;
  auto done = os.run(SpawnRequest(program, std::move(args), {}, scratch));
  if (done.ok()) {
    r.started = true;
    r.exit = *done;
    if (auto f = os.open(scratch, OpenMode::Read); f.ok()) {
      // Output of 1 MiB or more is not read; `output` stays empty, as it does when the scratch
      // file cannot be opened or sized.
      if (auto size = (*f)->size(); size.ok() && *size < (1u << 20)) {
        r.output.resize(static_cast<std::size_t>(*size));
        // read_at may return fewer bytes than asked, so the string is cut to what arrived; a
        // failed read leaves it empty.
        if (auto got = (*f)->read_at(0, r.output.data(), r.output.size()); got.ok()) r.output.resize(*got);
        else r.output.clear();
      }
    }
  }
  (void)os.unlink(scratch);
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(std::string_view(text).substr(start, end - start));
    // A CR still at the end after trimming is dropped, so CR LF output yields the same lines as LF
    // output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped, so a trailing newline adds no empty entry.
    if (!line.empty()) out.push_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string default_queue(Os& os, const std::string& scratch) {
  const Ran r = run_capture(os, "lpstat", {"-d"}, scratch);
  if (!r.started || !r.exit.success()) return {};
  // "system default destination: NAME" (in the system's language); without
  // a default the line has no name after a colon.
  for (const std::string& line : lines_of(r.output)) {
    // rfind takes the last ": " in the line, e.g. "system default destination: office" gives
    // "office"; lines without one are passed over.
    const std::size_t colon = line.rfind(": ");
    if (colon != std::string::npos) return trim(line.substr(colon + 2));
  }
  return {};
}

std::vector<std::string> print_queues(Os& os, const std::string& scratch) {
  const Ran r = run_capture(os, "lpstat", {"-e"}, scratch);
  if (!r.started || !r.exit.success()) return {};
  return lines_of(r.output);
}

Status send_to_queue(Os& os, const std::string& queue, const std::string& file, bool raw,
                     const std::string& scratch) {
  std::vector<std::string> args = {"-d", queue};
  if (raw) {
    args.push_back("-o");
    args.push_back("raw");
  }
  args.push_back(file);
  const Ran r = run_capture(os, "lp", std::move(args), scratch);
  // Not starting at all is reported as NotFound, apart from the IoError of an lp that ran and
  // failed.
  if (!r.started)
    return Status(StatusCode::NotFound, "lp", queue, 0, std::string("o comando lp do sistema de impressão não foi encontrado"_cp));
  if (!r.exit.success()) {
    std::vector<std::string> said = lines_of(r.output);
    // The first line lp printed becomes the message; with no output a generic refusal is used.
    std::string text = said.empty() ? "a fila recusou o arquivo" : said.front();
    // Being killed by a signal overrides whatever lp printed.
    if (r.exit.signaled) text = "o comando lp foi interrompido";
    return Status(StatusCode::IoError, "lp", queue, 0, text);
  }
  return {};
}

}  // namespace kx
