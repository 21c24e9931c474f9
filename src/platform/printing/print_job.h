// The output of the print run in progress, kept by the session (a session
// part) so every printout writes into the one output the batch opened.
#pragma once

#include <memory>
#include <string>

#include "platform/printing/print_output.h"
#include "platform/printing/sequences.h"

namespace kx {

enum class OutputKind { None, File, Port, Queue };

struct PrintJob {
  std::unique_ptr<PrintOutput> out;  // null: no output open (ARQ_IMP blank)
  OutputKind kind = OutputKind::None;
  std::string name;    // what the user knows it by: "LPT1", "COM2", a file path, a queue name
  std::string path;    // the file written: print file, port device, or the spool of a queue
  std::string queue;   // the queue the spool goes to at the finish
  bool nao_dos = false;     // the "NAO DOS" file, finished into a PDF
  bool cancelled = false;   // CAN_IMP: the batch stops
  ModelStrings strings;     // of the printer model in use
  bool strings_read = false;  // read from the terminal's set-up

  bool open() const { return out != nullptr; }
};

}  // namespace kx
