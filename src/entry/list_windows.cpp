// The windows a record list opens over its current row: the monthly values
// of an amount (Alt+U; a screen key closes it and acts on the list), the
// company-income detail (Alt+=) and the accumulated income (Alt+= on the
// first column of list 20).
#include <algorithm>
#include <map>

#include "domain/tax_year.h"
#include "entry/check_ui.h"
#include "entry/field_rules.h"
#include "entry/list_editor_parts.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/vars.h"
#include "platform/term/console.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "store/field_values.h"
#include "store/xbase/area.h"

namespace kx::list_editor {

using namespace kx::literals;

namespace {

// The monthly-values window (list 7) of an amount cell.
class MonthlySource final : public GridSource {
 public:
  explicit MonthlySource(rules::Monthly& m) : m_(m) {}
  int rows() const override { return 13; }
  Value cell(int row, int col) const override {
    static const char* const names[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    if (col == 1) return Value(row == 13 ? std::string("Totais") : (row < 10 ? "0" : "") + std::to_string(row) + "-" + names[row - 1]);
    const Decimal& d = col == 2 ? m_.real[static_cast<std::size_t>(row)] : m_.second[static_cast<std::size_t>(row)];
    return Value(transform(Value(d), "@Ez 9999,999.99"));
  }

 private:
  rules::Monthly& m_;
};

std::string two(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

}  // namespace

// Alt+U on an amount cell: its twelve months in a window; on closing the
// months go into the row (added on the empty row when something was typed)
// and their total into the cell.
int monthly_values(Editor& e, Grid& list, bool screen_keys) {
  Session& s = e.s_;
  const ListColumn& col = e.column(list);
  // A column without the monthly flag opens no window and returns 0 at once, so the caller treats
  // it like no key.
  if (!col.monthly) return 0;
  Area& a = e.a_;
  // This is the current row's record, and it is zero on the empty row: the months are then read
  // from nothing, and a record is added only at closing (see the check on `e.editing_` below).
  e.editing_ = e.current(list);
  // An empty row gets its record only when something is stored on closing.
  const bool income = e.d_.kind != 0;
  const bool payments = col.field == "I6_4";
  rules::Monthly m;
  // The first up to twelve numeric entries of the TAB_DOLAR list become the rates of months 1-12.
  // A missing variable, one that is not a list, or a non-numeric entry leaves those months' rates
  // as they are.
  if (s.vars().has("TAB_DOLAR") && s.vars().is_list("TAB_DOLAR"))
    for (int i = 1; i <= 12 && i <= static_cast<int>(s.vars().list("TAB_DOLAR").size()); ++i)
      if (s.vars().at("TAB_DOLAR", i).type() == Type::N) m.rates[static_cast<std::size_t>(i)] = s.vars().at("TAB_DOLAR", i).number();
  Decimal before;
  if (e.editing_ && a.go_to(e.editing_).ok()) {
    before = number_field(a, col.field);
    // GPS mode applies only to payments whose I6_3 is 50; the second column then becomes the
    // employer's part instead of dollars.
    m.gps = payments && number_field(a, "I6_3") == Decimal(50);
    if (income || payments)
      for (int i = 1; i <= 12; ++i) m.real[static_cast<std::size_t>(i)] = number_field(a, std::string(col.field) + two(i));
  }
  // Recomputed from the real column before the grid first draws, so the other column and the
  // totals row match the months just read.
  m.from_real();
  Console& con = s.part<Console>();
  const Rect box{5, 10, 21, 42};
  // The area under the window is saved before anything is drawn and restored once the grid ends,
  // so the list beneath shows again.
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  con.screen().write(box.bottom, box.left + 2, "Alt B=Busca valor", colour);
  MonthlySource source(m);
  Grid g(Rect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1},
         {GridColumn(S(" Mês "_cp), 6), GridColumn(m.gps ? "   GPS  " : "  REAL  ", 11),
          GridColumn(m.gps ? " Patronal" : "  DOLAR  ", 11)},
         source);
  // The month names stay fixed, and the cursor starts on the real column.
  g.set_frozen(1);
  g.set_col(2);
  ConsoleCheckUi ui(s);
  // The screen keys close the window, also from a month being typed (its amount kept).
  std::vector<int> screen_end_keys;
  // Without screen keys the vector stays empty, so `is_screen_key` never matches and `read_number`
  // gets no extra end keys.
  if (screen_keys) {
    for (int n = 1; n <= 10; ++n) screen_end_keys.push_back(key::f(n));
    screen_end_keys.push_back(key::F11);
  }
  const auto is_screen_key = [&](int k) {
    return std::find(screen_end_keys.begin(), screen_end_keys.end(), k) != screen_end_keys.end();
  };
  int closed_with = 0;  // the screen key that closed the window
  g.run(con, [&](Grid& grid, int k) {
    // These keys leave `closed_with` at 0, so the caller gets 0 and stays on the list.
    if (k == key::Esc || k == key::Tab || k == key::ShiftTab) return Grid::Action::Stop;
    if (is_screen_key(k)) {
      closed_with = k;
      return Grid::Action::Stop;
    }
    const int month = grid.row();
    // Row 13 (totals) and the names column ignore every key except the closing ones above.
    if (month > 12 || grid.col() < 2) return Grid::Action::Continue;  // the totals and months are not typed
    Decimal& cell = grid.col() == 2 ? m.real[static_cast<std::size_t>(month)] : m.second[static_cast<std::size_t>(month)];
    // Alt+B puts the list cell's amount into the month. In the real column, or in GPS mode, it
    // goes in unchanged. Otherwise it is divided by that month's rate (by 1 when the rate is not
    // positive) and truncated to cents: 1000 at rate 5.25 gives 190.476…, stored as 190.47.
    if (k == key::alt_letter('B')) {
      // The list cell's value into this month.
      cell = grid.col() == 2 || m.gps ? before
                                      : Decimal::div(before, m.rates[static_cast<std::size_t>(month)].sign() > 0
                                                                 ? m.rates[static_cast<std::size_t>(month)]
                                                                 : Decimal(1),
                                                     10)->truncate(2);
      // Each column recomputes differently: real derives the rest, the second column derives from
      // itself, and the GPS employer part only re-adds the totals.
      if (grid.col() == 2) m.from_real();
      else if (m.gps) m.total();  // the employer's part recomputes nothing
      else m.from_second();
      return Grid::Action::Continue;
    }
    // Only Enter or a printable key starts an entry; a printable key is handed on as the first
    // character typed.
    if (k != key::Enter && !key::is_printable(k)) return Grid::Action::Continue;
    const Rect r = grid.cell_rect();
    int ended = 0;
    // `ended` receives the key that finished the read, so a screen key pressed while typing both
    // keeps the amount and closes the window below.
    const std::optional<Value> typed = read_number(s, r.top, r.left, "@E 9999,999.99", NumberShape{10, 2}, Value(cell),
                                                   key::is_printable(k) ? k : 0, screen_end_keys, &ended);
    // A cancelled read or a non-numeric result leaves the month unchanged.
    if (!typed || typed->type() != Type::N) return Grid::Action::Continue;
    cell = typed->number();
    if (grid.col() == 2) {
      m.from_real();
    } else if (m.gps) {
      ui.notice({"Digite o valor na outra coluna GPS"});
      m.total();
    } else {
      m.from_second();
    }
    if (is_screen_key(ended)) {
      closed_with = ended;
      return Grid::Action::Stop;
    }
    (void)grid.move(key::Down);
    return Grid::Action::Continue;
  });
  con.screen().restore(under);
  // Closing: the months into the record, the total into the cell.
  const Decimal total = m.real[13];
  bool typed = false;
  // True when any of the twelve real months is non-zero; with a positive total, this is what
  // decides whether the empty row gets a record.
  for (int i = 1; i <= 12; ++i) typed = typed || !m.real[static_cast<std::size_t>(i)].is_zero();
  if (!e.editing_ && (typed || total.sign() > 0)) {
    // If adding the record fails, 0 is returned: the typed months are lost and any screen key that
    // closed the window is dropped.
    if (!e.add_record()) return 0;
    e.editing_ = e.added_;
  }
  // The empty row with nothing typed: nothing is stored and only the closing key is returned.
  if (!e.editing_) return closed_with;
  std::vector<std::pair<std::string, Value>> values;
  // Only the month fields the table actually has are written.
  if (income || payments)
    for (int i = 1; i <= 12; ++i)
      if (a.field_index(std::string(col.field) + two(i)))
        values.emplace_back(std::string(col.field) + two(i), Value(m.real[static_cast<std::size_t>(i)]));
  Decimal cell = total;
  // For payments the cell takes the GPS total of the second column in GPS mode, otherwise the real
  // total. A total that is not above zero is not written into the cell at all.
  if (payments) cell = m.gps ? m.second[13] : m.real[13];
  if (cell.sign() > 0) values.emplace_back(std::string(col.field), Value(cell));
  (void)put(e, e.editing_, values);
  if (payments && cell.sign() > 0) {
    // A changed payment amount clears JA_CALC, but only when that variable exists.
    if (cell != before && s.vars().has("JA_CALC")) s.vars().set("JA_CALC", Value(false));
    // The payment-amount check on the new amount; its result is written.
    EditorRow row(e);
    if (!col.check.empty()) {
      // The column's check sees the new amount against the one held before the window opened; a
      // Keep result overwrites the stored amount with the check's value.
      const CheckResult r = run_checks(s, ui, col.check, std::string(col.field), Value(cell), Value(before), row);
      if (r.kind == CheckResult::Kind::Keep) (void)put(e, e.editing_, {{std::string(col.field), r.value}});
    }
  }
  recompute(s);
  return closed_with;
}

// Alt+= on a company-income row: every amount of the row in a window, read
// again and again until Esc, stored when it closes.
void detail_window(Editor& e, Grid& g) {
  Session& s = e.s_;
  const std::uint32_t at = e.current(g);
  ConsoleCheckUi ui(s);
  // Refused unless the row has a record that can be reached and a non-blank I1_2.
  if (!at || !e.a_.go_to(at).ok() || trim(text_field(e.a_, "I1_2")).empty()) {
    ui.notice({"Preencha o nome da fonte pagadora antes de usar esse recurso!"});
    return;
  }
  // Only dependants get row 0 (I1_8) and row 20 (I1_9); for others those entries have an empty
  // field and are skipped when the fields are built.
  const bool dependent = e.d_.kind == 'D';
  const struct {
    int row;
    const char* label;
    const char* field;
    const char* check;
  } rows[] = {{0, dependent ? "CPF dependente" : "", dependent ? "I1_8" : "", dependent ? "VERCPFDEPE" : ""},
              {1, "Rendimentos", "I1_4", ""},       {2, "Previdência", "I1_6", ""},
              {3, "IR na Fonte", "I1_5", ""},       {4, "CNPJ fonte", "I1_3", "CPFCGC"},
              {5, "13ro Sálario", "I1_7", ""},      {6, "Lucro Distr.", "I1_15", ""},
              {7, "Exig. Supensa", "I1_19", ""},    {8, "Depo. Judicial", "I1_20", ""},
              {9, "Sócio ME/EPP", "I1_16", ""},     {10, "75% Moeda Ext.", "I1_13", ""},
              {11, "Bonificação", "I1_14", ""},     {12, "Doacao/Herança", "I1_23", ""},
              {13, "Bolsa Medico", "I1_24", ""},    {14, "Fifa", "I1_25", ""},
              {15, "Divorcio", "I1_26", ""},        {16, "Ação < 20 mil", "I1_27", ""},
              {17, "Ouro < 20 mil", "I1_28", ""},   {18, "Apos. Moléstia", "I1_18", ""},
              {19, "Isento 65 anos", "I1_17", dependent ? "LIMIT3(2)" : "LIMIT3(1)"},
              {20, dependent ? "Outros Isentos" : "", dependent ? "I1_9" : "", ""}};
  // The window is one row taller for dependants, to hold the extra row 20.
  const Rect box{3, 24, 3 + (dependent ? 22 : 21), 24 + 31};
  Console& con = s.part<Console>();
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  // `copies` backs the fields' get/set while typing; `good` changes only when validation accepts a
  // value. Both start from the record, and only `good` is written when the window closes.
  std::map<std::string, Value> copies, good;  // as typed, and as last accepted (stored on close)
  std::vector<GetField> fields;
  e.editing_ = at;
  EditorRow row(e);
  for (const auto& r : rows) {
    if (!*r.field) continue;
    con.screen().write(box.top + 1 + r.row, box.left + 1, cp850::from_utf8(r.label), colour);
    copies[r.field] = good[r.field] = *e.a_.get(r.field);
    GetField f;
    f.name = r.field;
    f.row = box.top + 1 + r.row;
    // I1_3 starts four columns further left than the others, giving its wider text room.
    f.col = box.left + (std::string_view(r.field) == "I1_3" ? 13 : 17);
    const bool number = copies[r.field].type() == Type::N;
    // The picture follows the stored value's type: amounts use the money mask, I1_8 the CPF mask,
    // and any other text scrolls in 18 characters.
    f.picture = number ? "@Ez 999,999,999.99" : std::string_view(r.field) == "I1_8" ? "@R 999.999.999-99" : "@s18";
    f.shape = shape_of(e.a_, r.field);
    const std::string name = r.field;
    // These lambdas capture `copies` by reference; it outlives `fields`, and both live until the
    // function returns.
    f.get = [&copies, name] { return copies[name]; };
    f.set = [&copies, name](const Value& v) { copies[name] = v; };
    const std::string binding = r.check;
    // A refused check puts the last accepted value back into the field. A Keep result replaces the
    // value typed. A field without a check is accepted as typed.
    f.valid = [&, name, binding](const Value& v) {
      Value kept = v;
      if (!binding.empty()) {
        // The exemption's limit works from the income as typed here, and
        // may add its excess to it (shown in row 1).
        if (name == "I1_17") (void)put(e, at, {{"I1_4", good["I1_4"]}});
        (void)e.a_.go_to(at);
        const CheckResult c = run_checks(s, ui, binding, name, v, good[name], row);
        if (name == "I1_17" && e.a_.go_to(at).ok()) copies["I1_4"] = good["I1_4"] = *e.a_.get("I1_4");
        if (!c.accepted()) {
          copies[name] = good[name];
          return ValidResult::refuse();
        }
        if (c.kind == CheckResult::Kind::Keep) kept = c.value;
      }
      good[name] = copies[name] = kept;
      // When the check changed the value, `replace` makes the field show the value that was kept.
      return kept == v ? ValidResult::accept() : ValidResult::replace(kept);
    };
    fields.push_back(std::move(f));
  }
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour;
  // Reading starts over after any end key except Esc, with the fields redrawn each time so changed
  // values (such as I1_4) show.
  for (;;) {
    draw_fields(con, fields, colour);
    if (read_fields(con, fields, opts).last_key == key::Esc) break;
  }
  con.screen().restore(under);
  // Every field in `good` is written in one put, including the ones left unchanged.
  std::vector<std::pair<std::string, Value>> values(good.begin(), good.end());
  (void)put(e, at, values);
  recompute(s);
}

// Alt+= on the first column of list 20: the accumulated-income row in a
// window, each value written as it is accepted and its tax recomputed.
void accumulated_window(Editor& e, Grid& g) {
  Session& s = e.s_;
  const std::uint32_t at = e.current(g);
  ConsoleCheckUi ui(s);
  if (!at || !e.a_.go_to(at).ok() || trim(text_field(e.a_, "I1_2")).empty()) {
    ui.notice({"Preencha o nome da fonte pagadora antes de usar esse recurso!"});
    return;
  }
  // Here the dependant case follows the session item (14), not the row kind as in the detail
  // window.
  const bool dependent = e.d_.item == 14;
  const Rect box{3, 24, 3 + 12, 24 + 33};
  Console& con = s.part<Console>();
  const SavedArea under = con.screen().save(box);
  const Attr colour = colour_var(s, "COR_SAY");
  con.screen().fill(box, ' ', colour);
  con.screen().frame(box, colour);
  const char* labels[] = {dependent ? "CPF dependente" : "", "Rendimentos", "Previdência", "IR na Fonte", "CNPJ fonte",
                          "Pensão Judicial", "CPF Alimentando", "Data recebiment", "Ajuste Anual   Exclusiv Fonte  ",
                          "Quant. de meses", "Imposto Devido "};
  // Row 0 is labelled blank for non-dependants; rows 8 and 10 get their second option and the tax
  // due drawn by the loop below.
  for (int r = 0; r < 11; ++r) con.screen().write(box.top + 1 + r, box.left + 1, cp850::from_utf8(labels[r]), colour);
  e.editing_ = at;
  EditorRow row(e);
  // The area is positioned on the record before every read, because checks and writes may move it.
  // A failed read gives an empty Value.
  auto value_of = [&](const char* f) {
    (void)e.a_.go_to(at);
    auto v = e.a_.get(f);
    return v.ok() ? std::move(v).value() : Value();
  };
  // The CALC_RAA check on I1_20 (the tax due); `strict` selects its second argument 1 instead of
  // 0.
  auto raa = [&](bool strict) {
    (void)e.a_.go_to(at);
    FieldContext c(s, ui, "I1_20", value_of("I1_20"), Value(), &row);
    return checks(s).run(strict ? "CALC_RAA(1,1)" : "CALC_RAA(1,0)", c).accepted();
  };
  std::vector<GetField> fields;
  auto field = [&](int r, int col, const char* name, const char* picture, const char* check, bool tax_after,
                   bool strict) {
    GetField f;
    f.name = name;
    f.row = box.top + 1 + r;
    f.col = box.left + col;
    f.picture = picture;
    f.shape = shape_of(e.a_, name);
    // Fields always show the stored value; typing is never kept in memory. A value reaches the
    // record only through `valid`.
    f.get = [&, name] { return value_of(name); };
    f.set = [](const Value&) {};  // written only once accepted
    const std::string binding = check;
    // The steps run in order: the column's check, then the receipt-date year, then the write, then
    // the tax check. A failed tax check writes the previous value back before refusing.
    f.valid = [&, name, binding, tax_after, strict](const Value& v) {
      if (!binding.empty()) {
        const CheckResult c = run_checks(s, ui, binding, name, v, value_of(name), row);
        if (!c.accepted()) return ValidResult::refuse();
      }
      // A non-empty receipt date must fall in the calendar year.
      if (std::string_view(name) == "DT_LC" && v.type() == Type::D && !v.date().is_empty() &&
          v.date().year() != calendar_year())
        return ValidResult::refuse();
      const Value before_write = value_of(name);
      (void)put(e, at, {{name, v}});
      if (tax_after && !raa(strict)) {
        (void)put(e, at, {{name, before_write}});
        return ValidResult::refuse();
      }
      return ValidResult::accept();
    };
    fields.push_back(std::move(f));
  };
  if (dependent) field(0, 17, "I1_8", "@R 999.999.999-99", "VERCPFDEPE", false, false);
  field(1, 17, "I1_4", "@Ez 999,999,999.99", "", true, false);
  field(2, 17, "I1_6", "@Ez 999,999,999.99", "", true, false);
  field(3, 17, "I1_5", "@Ez 999,999,999.99", "", false, false);
  field(4, 13, "I1_3", "@s18", "CPFCGC", false, false);
  field(5, 17, "I1_12", "@Ez 999,999,999.99", "", true, false);
  field(6, 17, "I1_22", "@R 999.999.999-99", "", false, false);
  // I1_22 can be entered only while I1_12 holds a positive amount.
  fields.back().when = [&] { return value_of("I1_12").type() == Type::N && value_of("I1_12").number().sign() > 0; };
  field(7, 17, "DT_LC", "@D", "", false, false);
  field(8, 13, "TIPOCR", "@!", "RAA_OPCAO", true, false);
  // The number of months is the only field whose tax check runs in strict mode.
  field(9, 17, "I1_21", "@z 999.9", "", true, true);
  // The number of months can be entered only when TIPOCR is "N".
  fields.back().when = [&] { return value_of("TIPOCR").is_text() && trim(value_of("TIPOCR").text()) == "N"; };
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour;
  for (;;) {
    draw_fields(con, fields, colour);
    const std::string option = value_of("TIPOCR").is_text() ? trim(value_of("TIPOCR").text()) : "";
    // On TIPOCR's row, the other option's letter is drawn: "S" shows "N", "N" shows "S", and
    // anything else shows a blank. The tax due (I1_20) appears on the last row only for option
    // "N".
    con.screen().write(box.top + 9, box.left + 30, option == "S" ? "N" : option == "N" ? "S" : " ", colour);
    con.screen().write(box.top + 11, box.left + 17,
                       option == "N" ? transform(value_of("I1_20"), "@Ez 999,999,999.99") : std::string(14, ' '), colour);
    if (read_fields(con, fields, opts).last_key == key::Esc) break;
  }
  con.screen().restore(under);
  // No final write is needed, because each value was stored when it was accepted.
  recompute(s);
}

}  // namespace kx::list_editor
