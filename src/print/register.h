// The contributor register: address labels, the summary list (one line per
// contributor) and the complete list (one entry of several lines each).
//
// Pure layout.  The caller asks the questions (order, status range, tax
// filter, label geometry, summary or complete), reads the contributor table,
// keeps only the marked contributors where the selection says so, filters
// with register_includes, sorts with sort_register and hands the entries one
// by one to a RegisterPrinter writing into an open PrintOutput.
//
// Page rule of the lists: a new page is started by taking the print row back
// to 0; the output then sends a form feed with the next line (the list header
// when several contributors are printed).  Labels start at the sheet's first
// line; on "NAO DOS" a label that would not fit in the lines per page goes to
// the first line of a new sheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/decimal.h"
#include "platform/core/status.h"

namespace kx {

class PrintOutput;

// One contributor as read from the contributor table (CP850 text, untrimmed
// as stored).
struct RegisterEntry {
  std::string cpf, nome, tipoend, endereco, numero, complem, bairro, municipio, uf, cep, telefo;
  Date nascimento;
  int estatus = 0;
  std::string status_text;  // the status description (blank when unknown)
  Decimal imppgre;          // tax to pay (> 0) or refund (< 0)
  int qtd_quota = 0;
  Decimal valorec;          // agreed fee
  std::string senacesso;    // access password (C 15)
  Decimal codacesso;        // access code (N 12; 0 when not given)
  bool marked = false;      // IMPRE == "S"
};

enum class RegisterForm { Labels, Summary, Complete };
enum class Coverage { Marked /*PARCIAL*/, Folder /*TOTAL*/, AllFolders /*TODAS PASTAS*/, Group };

struct RegisterSettings {
  RegisterForm form = RegisterForm::Summary;
  bool nao_dos = false;  // the printer model is "NAO DOS"
  bool several = false;  // several contributors (headers, counts) rather than one
  // Labels.
  int margin = 0, top = 0, label_lines = 6, page_lines = 60;
  bool condensed = true;
  // 1 CPF, 2 name, 3 status, 4 birth month, 5 tax, 6 fee.
  int order = 1;
  int month_from = 0, month_to = 0;    // order 4: 0/0 all months, equal one month, else a range
  int status_from = 0, status_to = 0;  // 0/0 every status
  int tax_filter = 1;                  // 1 any, 2 exempt (0), 3 refund (< 0), 4 tax to pay (> 0)
  Coverage coverage = Coverage::Folder;
  std::string folder, group;
  std::string normal, condensed_pitch;  // STRING0, STRING1 bytes
  Date today;
};

// Whether the contributor passes the status range, the tax filter and (order
// 4) the birth-month filter.  Marks are the caller's.
bool register_includes(const RegisterEntry& e, const RegisterSettings& s);

// Stable sort into the order of the printout: 1 CPF, 2 name in capitals,
// 3 status, 4 birth month (empty date first), 5 tax, 6 fee, all ascending.
// Any other order leaves the entries as they are.
void sort_register(std::vector<RegisterEntry>& entries, int order);

// The capital month name of the list header ("MARCO"); "" outside 1-12.
std::string_view register_month(int month);

class RegisterPrinter {
 public:
  RegisterPrinter(PrintOutput& out, RegisterSettings settings);

  // The list header when a page starts (several contributors), then the
  // label, summary line or complete entry; the count block and a new page
  // when the page is full.
  Status print(const RegisterEntry& e);
  // The end: after summary lines normal pitch and a separator; when
  // `whole_listing` (a list of the whole folder, of all folders or of a group)
  // the count, a separator and a new page.  Nothing when the page is empty.
  // After condensed labels, normal pitch again.
  Status finish(bool whole_listing);
  // Contributors printed so far; 0: "Não houve contribuinte nas condições
  // escolhidas".
  int printed() const { return printed_; }

 private:
  void header();
  void label(const RegisterEntry& e);
  void summary_line(const RegisterEntry& e);
  void complete_entry(const RegisterEntry& e);
  void count_block(bool leading_separator);
  void pitch(int row, std::string_view bytes);
  void put(int row, int col, std::string_view text);
  std::string separator() const;

  PrintOutput& out_;
  RegisterSettings s_;
  int row_ = 0;  // the next row: of a list line, or the first line of the next label
  int printed_ = 0;
  bool pitch_sent_ = false;
};

}  // namespace kx
