// Writes the PDF of a fixed sample printout to the path given, for the check
// of the file with the PDF tools (pdf_tools_test.sh).
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/printing/page_model.h"
#include "platform/printing/pdf_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.pdf\n", argv[0]);
    return 2;
  }
  // Page 1: a framed title, a name with accents in bold, a condensed line of
  // 136 columns; page 2 after a form feed.  CP850 bytes.
  std::string stream = "\033@\311";
  stream += std::string(40, '\315') + "\273\r\n";
  stream += "\272 Declara\207\306o de Ajuste Anual 2013        \272\r\n";
  stream += "\310" + std::string(40, '\315') + "\274\r\n\r\n";
  stream += "Contribuinte: \033EJos\202 Concei\207\306o\033F\r\n";
  stream += "\017" + std::string(126, '-') + " FIM LINHA\022\r\n";
  stream += "\f\260\261\262\333 P\240gina 2\r\n\f";
  const std::string pdf = kx::pdf_of(kx::interpret(stream, kx::PrinterStrings{}));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << pdf;
  out.close();
  if (!out) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
