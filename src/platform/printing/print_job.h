// The output of the print run in progress, kept by the session (a session
// part) so every printout writes into the one output the batch opened.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/printing/print_output.h"
#include "platform/printing/sequences.h"

namespace kx {

enum class OutputKind { None, File, Port, Queue };

// The print files of a terminal in its work folder carry its number, so
// terminals sharing one work folder (the program folder unless item 21 set
// another) never write into, finish or print again each other's: the "NAO
// DOS" file ("NAO-DOS03.TXT", its PDF beside it) and the print file when
// the set-up names none ("RELATOR03.TXT").
inline std::string nao_dos_file(std::string_view terminal) { return "NAO-DOS" + std::string(terminal) + ".TXT"; }
inline std::string unnamed_print_file(std::string_view terminal) { return "RELATOR" + std::string(terminal) + ".TXT"; }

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
