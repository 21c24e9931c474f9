// GTELA and MTELA over the screen catalogue: painting a screen or window,
// reading its fields with their conditions and checks by name, the help
// lines, and the catalogue's lint and printout.
#include "entry/screens.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "domain/tax_year.h"
#include "entry/check_ui.h"
#include "entry/checks.h"
#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/picture.h"
#include "platform/core/session.h"
#include "platform/core/text.h"
#include "platform/core/var_reads.h"
#include "platform/core/vars.h"
#include "platform/os/os.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/ui/edit_buffer.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_field.h"
#include "platform/ui/ui_hotkeys.h"
#include "shell/declaration.h"
#include "shell/session_vars.h"
#include "shell/subsystems.h"
#include "store/catalog_fields.h"
#include "store/tables.h"

namespace kx {

using namespace kx::literals;

namespace {

// Conditions separated by ';', each negated by a leading '!': all must hold.
bool conditions_hold(Session& s, std::string_view bindings, const std::string& field, const Value& value) {
  // Splits the list on ';' and runs each piece as a check against the field and value given,
  // returning false at the first piece whose acceptance equals its negation. For example, "!X"
  // fails when X accepts and passes when X refuses. Empty pieces are skipped, and an empty list
  // holds.
  while (!bindings.empty()) {
    const auto semi = bindings.find(';');
    std::string one = trim(bindings.substr(0, semi));
    const bool negated = !one.empty() && one.front() == '!';
    if (negated) one.erase(0, 1);
    if (!one.empty()) {
      ConsoleCheckUi ui(s);
      FieldContext c(s, ui, field, value, value);
      if (checks(s).run(one, c).accepted() == negated) return false;
    }
    if (semi == std::string_view::npos) break;
    bindings.remove_prefix(semi + 1);
  }
  return true;
}

// A drawn value: a variable, or the sum of numeric variables "A+B+C".
Value value_of(Session& s, std::string_view expr) {
  // A name without '+' keeps the variable's own value and type. A sum is always a number: its
  // terms that are not numeric add nothing, so with A=10 and B a text, "A+B" draws 10.
  if (expr.find('+') == std::string_view::npos) return var_value(s, expr);
  Decimal sum;
  while (!expr.empty()) {
    const auto plus = expr.find('+');
    const Value v = var_value(s, expr.substr(0, plus));
    if (v.type() == Type::N) sum = sum + v.number();
    if (plus == std::string_view::npos) break;
    expr.remove_prefix(plus + 1);
  }
  return Value(sum);
}
// Declared ahead because field_value pads to it.
std::size_t text_width(Session& s, std::string_view var);
// A text variable as wide as its field (a value set shorter is padded).
Value field_value(Session& s, std::string_view name) {
  // Values longer than the width are left as they are. With a width of 10, "ABC" becomes "ABC"
  // followed by seven spaces, so the edit buffer sees the whole field.
  Value v = var_value(s, name);
  if (v.is_text()) {
    const std::size_t w = text_width(s, name);
    if (v.text().size() < w) v = Value(v.text() + std::string(w - v.text().size(), ' '));
  }
  return v;
}

// The shape of a numeric variable loaded from a field of table 1 or 9.
std::optional<NumberShape> shape_of(std::string_view var) {
  // Summary is looked up before Contributors. A name found in Summary as a field that is not
  // numeric goes on to Contributors. With no numeric match the shape is nullopt, and the edit
  // buffer works without one.
  for (int n : {table::Summary, table::Contributors})
    if (const TableDecl* t = table_decl(n); t)
      if (int i = t->find(var); i >= 0 && t->fields[static_cast<std::size_t>(i)].type == 'N')
        return NumberShape{t->fields[static_cast<std::size_t>(i)].width, t->fields[static_cast<std::size_t>(i)].decimals};
  return std::nullopt;
}

// The width of a text variable loaded from a field of table 1 or 9 (else its own).
std::size_t text_width(Session& s, std::string_view var) {
  // Unlike shape_of, any field found gives its width, whatever its type. For a variable in neither
  // table the width is the length of its current text.
  for (int n : {table::Summary, table::Contributors})
    if (const TableDecl* t = table_decl(n); t)
      if (int i = t->find(var); i >= 0) return static_cast<std::size_t>(t->fields[static_cast<std::size_t>(i)].width);
  return s.vars().get(var).text().size();
}

// Frames, titles, labels and help lines use COR_SAY, which is also the colour of drawn values.
Attr frame_colour(Session& s) { return colour_var(s, "COR_SAY"); }

// The window of a declaration as it stands: its checks draw there.
struct Placed {
  int row, col;
};
// Offsets are added to the window's origin: with top 5 and left 10, row 2 col 3 lands on screen
// (7, 13).
Placed at(const ScreenDecl& d, int row, int col) { return {d.top + row, d.left + col}; }

}  // namespace

// Numbers with no case, such as 7, give "", which lint_screens reports as a missing help line.
std::string help_line_text(Session& s, int n) {
  switch (n) {
    case 1: return "Esc=Fim Alt F4=Tela Aux. Crtl Enter= Envia p/ Tela Aux. Alt U Valores mensais";
    case 2: return S("Alt H=Help Alt I=Índice Alt F1=Tela Aux. Alt +=Todos campos "_cp);
    case 3: return "Alt F5=Tela Aux. Ctrl Enter=Envia p/Tela Aux. ALT F6=Aux Rend.Alt O=Organiza  ";
    case 4: return "[Tab]=Muda para Dependentes";
    case 5: return S("Alt H=Help Alt I=Índice INS=Inclui DEL=Elimina TAB=Fim pag Alt Z ou X=Zoom"_cp);
    case 6: return S("[Esc]=Termina declaração [Tab]=Pagamentos efetuados"_cp);
    case 8: return S("Selecione a impressora com [S] - Verique a sequência no manual de sua impressora"_cp);
    case 9: return S("Alt H=Help Alt I=Índice INS=Inclui DEL=Elimina TAB=Volta Alt L=N lin. "_cp);
    case 10: return "Marque [S] nos nomes - Esc termina |Alt(+)Marca todos | ALT(-)Desmarca";
    case 11: return S("Alt H=>Help Alt I=>Índice TAB=>Cálculo do Imposto"_cp);
    case 12: {
      // The word names what the monthly table records: payments or the tax due.
      const bool receipts = s.vars().has("SO_REC") && s.vars().get("SO_REC").type() == Type::L &&
                            s.vars().get("SO_REC").logical();
      // Both endings are 11 characters, so switching between them overwrites the whole previous
      // word.
      return "Alt A=>Muda o modo Enter=>Preenche mensal Alt N=>Muda pgto. para " +
             std::string(receipts ? "LEAO DEVIDO" : "LEAO PAGO  ");
    }
    case 13: return S("[ESC] Volta p/ Declaração [INS] Inclui um Ganho [DEL] Elimina o Ganho"_cp);
    case 14: return "Alt U=Valor mensal";
    case 15: return S("Digite só o valor do INSS. Os valores da pensão e dependentes vem da tela 4"_cp);
    case 16: return S("TAB - Muda para DAY TRADE | ENTER no mês calcula o custo | ESC - Sai"_cp);
    case 17: return S("Shift TAB - volta para cálculos"_cp);
    case 18: return S("Anote informações. INS=Inclui ALT L inclui n linhas. Ctrl Enter vai p/ erro."_cp);
    case 19: return "Anote dados repetitivos - Crtl Enter - Transfere os dados";
    case 20: return S("Marque de 1 a 99 a situação dessa declaração - Tab ou ESC - muda"_cp);
    default: return "";
  }
}

void write_help_text(Session& s, std::string_view text) {
  Screen& scr = s.part<Console>().screen();
  const Attr colour = frame_colour(s);
  // Row 24 is cleared across all 80 columns first, so a shorter line leaves nothing of the one
  // before, and the text is cut at 80 characters.
  scr.fill(Rect{24, 0, 24, 79}, ' ', colour);
  scr.write(24, 0, text.substr(0, 80), colour);
}

void write_help_line(Session& s, int n) { write_help_text(s, help_line_text(s, n)); }

const ScreenDecl* screen_decl(Session& s, int screen, int item) {
  // Catalogue order decides. The first declaration of this screen and item whose `applies` is
  // empty or holds wins. When none holds, the first one declared is still returned, and nullptr
  // only when none is declared.
  const ScreenDecl* any = nullptr;
  for (const ScreenDecl& d : screen_catalogue()) {
    if (d.screen != screen || d.item != item) continue;
    if (!any) any = &d;
    if (d.applies.empty() || conditions_hold(s, d.applies, "", Value())) return &d;
  }
  return any;
}

void draw_screen_values(Session& s, const ScreenDecl& d) {
  Screen& scr = s.part<Console>().screen();
  const Attr shown = colour_var(s, "COR_SAY");
  // Labels that come and go with their conditions: the ones off first, then the ones on.
  for (int on = 0; on < 2; ++on)
    for (const ScreenLabel& l : d.labels) {
      // Labels without a condition are skipped here because paint_screen writes them. The first
      // pass blanks labels whose conditions fail and the second writes those that hold, so a label
      // sharing cells with one that went off is not wiped after being written.
      if (l.when.empty() || conditions_hold(s, l.when, "", Value()) != (on == 1)) continue;
      const Placed p = at(d, l.row, l.col);
      scr.write(p.row, p.col, on ? std::string(l.text) : std::string(l.text.size(), ' '), frame_colour(s));
    }
  for (const ScreenValue& v : d.values) {
    const Placed p = at(d, v.row, v.col);
    const Value x = value_of(s, v.var);
    // The value's condition sees the expression as its field name and the drawn value, and a value
    // that is off is blanked at the width it would have taken.
    const bool on = v.when.empty() || conditions_hold(s, v.when, std::string(v.var), x);
    const EditBuffer b(x, v.picture, shape_of(v.var));
    const std::string text = b.visible_text();
    scr.write(p.row, p.col, on ? text : std::string(text.size(), ' '), shown);
  }
  // Fields are always redrawn with their current, padded value, so changes made by checks to other
  // variables show up.
  for (const ScreenField& f : d.fields) {
    const Placed p = at(d, f.row, f.col);
    const EditBuffer b(field_value(s, f.var), f.picture, shape_of(f.var));
    scr.write(p.row, p.col, b.visible_text(), shown);
  }
}

void paint_screen(Session& s, const ScreenDecl& d) {
  Screen& scr = s.part<Console>().screen();
  const Attr colour = frame_colour(s);
  // Row 0 is cleared and given the index line, which is why lint_screens wants every window to
  // start at row 1 or lower down.
  scr.fill(Rect{0, 0, 0, 79}, ' ', colour);
  scr.write(0, 0, kScreenIndexLine, colour);
  const Rect box{d.top, d.left, d.bottom, d.right};
  scr.fill(box, ' ', colour);
  // The interior is cleared down to `bottom`, but the frame may stop higher, at `frame_bottom`.
  scr.frame(Rect{d.top, d.left, d.frame_bottom ? d.frame_bottom : d.bottom, d.right}, colour);
  if (!d.title.empty()) {
    const int width = d.right - d.left + 1;
    const std::string title = " " + std::string(d.title) + " ";
    // The title is centred, but at least one column in from the left edge, and cut to width−2. For
    // left 10 and right 49 (width 40), " Dados " (7) starts at 10+(40−7)/2 = 26.
    const int col = d.left + std::max(1, (width - static_cast<int>(title.size())) / 2);
    scr.write(d.top, col, title.substr(0, static_cast<std::size_t>(std::max(0, width - 2))), colour);
  }
  for (const ScreenLabel& l : d.labels) {
    if (!l.when.empty() && !conditions_hold(s, l.when, "", Value())) continue;
    const Placed p = at(d, l.row, l.col);
    scr.write(p.row, p.col, l.text, colour);
  }
  draw_screen_values(s, d);
  // A numbered help line takes precedence over `help_text`, and with neither, row 24 is left
  // untouched.
  if (d.help) write_help_line(s, d.help);
  else if (!d.help_text.empty()) write_help_text(s, d.help_text);
}

ScreenRead read_screen(Session& s, const ScreenDecl& d, int start) {
  Vars& vars = s.vars();
  // These variables are reset before each read. TECLAMUDA is read back at the end as `switched`,
  // and ULTTECLA is given the key that ended the read.
  vars.set("ULTTECLA", Value(0));
  vars.set("SO_MOS", Value(1));
  vars.set("TECLAMUDA", Value(false));
  ScreenRead out;
  // The values the window was read with: a check compares with them.
  std::vector<Value> read_with;
  // The values are captured before any editing and handed to every check as the value the field
  // had, so a check can compare against it.
  for (const ScreenField& f : d.fields) read_with.push_back(field_value(s, f.var));
  std::vector<GetField> fields;
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const ScreenField& sf = d.fields[i];
    const Placed p = at(d, sf.row, sf.col);
    GetField g = var_field(vars, std::string(sf.var), p.row, p.col, std::string(sf.picture), shape_of(sf.var));
    // The closures keep references to `sf`, `d`, `out` and `read_with`, which must outlive
    // read_fields, as they do within this call.
    g.get = [&s, &sf] { return field_value(s, sf.var); };
    if (!sf.when.empty())
      g.when = [&s, &sf] { return conditions_hold(s, sf.when, std::string(sf.var), var_value(s, sf.var)); };
    // Checks run in order on a running value: a Keep result replaces it for the next check. The
    // first refusal stops the chain. If any check changed other variables, the drawn values are
    // refreshed even when the field is refused.
    g.valid = [&s, &d, &sf, &out, &read_with, i](const Value& v) {
      ConsoleCheckUi ui(s);
      Value value = v;
      bool repaint = false, changed_others = false;
      std::string_view bindings = sf.valid;
      while (!bindings.empty()) {
        const auto semi = bindings.find(';');
        FieldContext c(s, ui, std::string(sf.var), value, read_with[i]);
        c.window_row = d.top;
        c.window_col = d.left;
        const CheckResult r = checks(s).run(trim(bindings.substr(0, semi)), c);
        changed_others = changed_others || !c.changed.empty();
        repaint = repaint || c.repaint;
        if (!r.accepted()) {
          if (changed_others) draw_screen_values(s, d);
          return ValidResult::refuse();
        }
        if (r.kind == CheckResult::Kind::Keep) value = r.value;
        if (semi == std::string_view::npos) break;
        bindings.remove_prefix(semi + 1);
      }
      if (changed_others) draw_screen_values(s, d);
      // The field is told to replace its text only when some check altered the value.
      ValidResult res = value == v ? ValidResult::accept() : ValidResult::replace(value);
      if (repaint) {
        out.repaint = true;
        // A check asking for a repaint ends the read at once, and gtela paints the window again
        // and resumes from `resume`.
        res.end_read = true;
      }
      return res;
    };
    // A field left with a new value: its follow-up, then the declaration's
    // values kept in the work copies (F4 recovers every field left).
    g.on_accept = [&s, &d, &sf](const Value& v) {
      // The results of after-steps are ignored. The drawn values are refreshed only when there
      // were steps, but typed values are kept after every accepted field.
      if (!sf.after.empty()) {
        ConsoleCheckUi ui(s);
        std::string_view bindings = sf.after;
        while (!bindings.empty()) {
          const auto semi = bindings.find(';');
          FieldContext c(s, ui, std::string(sf.var), v, v);
          c.window_row = d.top;
          c.window_col = d.left;
          (void)checks(s).run(trim(bindings.substr(0, semi)), c);
          if (semi == std::string_view::npos) break;
          bindings.remove_prefix(semi + 1);
        }
        draw_screen_values(s, d);
      }
      keep_typed_values(s);
    };
    fields.push_back(std::move(g));
  }
  ReadOptions opts;
  opts.edit_colour = colour_var(s, "COR_GET");
  opts.shown_colour = colour_var(s, "COR_SAY");
  opts.hot_keys = &s.part<HotKeys>();
  // The start is clamped into the field range: start 7 with 5 fields reads from field 4, and any
  // start gives 0 when there are no fields.
  opts.start = std::clamp(start, 0, std::max(0, static_cast<int>(fields.size()) - 1));
  opts.last_down_stays = true;
  opts.hot_end_keeps_edit = true;
  if (fields.empty()) {
    // A screen with nothing to type waits for a key that leaves it.
    Console& con = s.part<Console>();
    for (;;) {
      const int k = con.wait_key();
      HotKeyContext ctx{con, k, "TELA", std::nullopt, std::nullopt, false};
      // A hot key ends the wait only if it asks to end the read. Otherwise the loop waits for one
      // of the listed keys.
      if (run_hot_key(&s.part<HotKeys>(), ctx) && ctx.end_read) {
        out.last_key = k;
        break;
      }
      if (k == key::Esc || k == key::Tab || k == key::ShiftTab || k == key::PgUp || k == key::PgDn ||
          k == key::Enter) {
        out.last_key = k;
        break;
      }
    }
  } else {
    const ReadResult r = read_fields(s.part<Console>(), fields, opts);
    out.last_key = r.last_key;
    // The result is one past the field the read ended on, which is where a repaint goes on.
    out.resume = r.field + 1;
  }
  out.switched = vars.get("TECLAMUDA").logical();
  vars.set("ULTTECLA", Value(out.last_key));
  return out;
}

ScreenRead gtela(Session& s, int screen, int item) {
  int start = 0;
  // A repaint in another size shows nothing of the window before it.
  Screen& scr = s.part<Console>().screen();
  // The whole 25-row screen is saved once, before the first paint. Every repaint restores it, so a
  // variant of another size leaves nothing of the previous window.
  const SavedArea before = scr.save(Rect{0, 0, 24, 79});
  for (bool first = true;; first = false) {
    // The declaration is chosen again on each round because checks may have changed the variables
    // its conditions test.
    const ScreenDecl* d = screen_decl(s, screen, item);
    // With no declaration, the screen reads as if left with Esc.
    if (!d) return ScreenRead{key::Esc, false, false, 0};
    if (!first) scr.restore(before);
    paint_screen(s, *d);
    const ScreenRead r = read_screen(s, *d, start);
    // Repainting stops when a hot key switched screens or the read ended with Esc, even if a
    // repaint was asked for.
    if (r.repaint && !r.switched && r.last_key != key::Esc) {
      start = r.resume;
      continue;
    }
    return r;
  }
}

// ---- The catalogue's lint and printout -------------------------------------------------

std::vector<std::string> lint_screens(Session& s) { return lint_screens(s, screen_catalogue()); }

std::vector<std::string> lint_screens(Session& s, const std::vector<ScreenDecl>& catalogue) {
  std::vector<std::string> faults;
  for (const ScreenDecl& d : catalogue) {
    // Faults are prefixed with names such as "screen 3/0.2", where the variant is shown only when
    // non-zero.
    const std::string name = "screen " + std::to_string(d.screen) + "/" + std::to_string(d.item) +
                             (d.variant ? "." + std::to_string(d.variant) : "");
    auto fault = [&](const std::string& what) { faults.push_back(name + ": " + what); };
    // Row 0 belongs to the index line, so windows start at row 1, end by row 24 and column 79, and
    // span at least three rows and three columns.
    if (d.top < 1 || d.left < 0 || d.bottom > 24 || d.right > 79 || d.bottom - d.top < 2 || d.right - d.left < 2)
      fault("window outside the screen");
    if (d.title.empty() && !d.untitled) fault("no title");
    // A numbered help line must have text in help_line_text, and an unnumbered one needs
    // `help_text`.
    if (d.help ? help_line_text(s, d.help).empty() : d.help_text.empty()) fault("no help line");
    auto bound = [&](std::string_view bindings, const char* what) {
      while (!bindings.empty()) {
        const auto semi = bindings.find(';');
        std::string one = trim(bindings.substr(0, semi));
        if (!one.empty() && one.front() == '!') one.erase(0, 1);
        // Only the check's name is looked up, after any '!' is removed, and pieces with an empty
        // name are not reported.
        const std::string n = Checks::parse(one).first;
        if (!n.empty() && !checks(s).find(n)) fault(std::string("no ") + what + " " + n);
        if (semi == std::string_view::npos) break;
        bindings.remove_prefix(semi + 1);
      }
    };
    bound(d.applies, "condition");
    // Cells taken: fields and values by name; labels by their non-blank characters.
    struct Taken {
      int row, col;
      std::string owner;
      bool label;
    };
    std::vector<Taken> cells;
    auto place = [&](int row, int col, int width, const std::string& owner, bool label, std::string_view text) {
      // Fields and values must sit inside the frame: rows 1 to height−2 and columns 1 to width−2.
      // Labels may also use row 0, the frame's top, as titles do. With top 5 and bottom 15, rows
      // up to 9 are allowed.
      if (row < (label ? 0 : 1) || col < 1 || row > d.bottom - d.top - 1 || col + width - 1 > d.right - d.left - 1)
        fault(owner + " outside its window");
      if (d.top + row > 24 || d.left + col + width - 1 > 79) fault(owner + " outside the screen");
      for (int i = 0; i < width; ++i)
        if (!label || text[static_cast<std::size_t>(i)] != ' ') cells.push_back({row, col + i, owner, label});
    };
    auto width_of = [&](std::string_view var, std::string_view picture, const std::string& owner) {
      // A missing variable gives width 0, and the caller then skips placing it, so it is reported
      // once as missing rather than also as out of place.
      if (!s.vars().has(var)) {
        fault("no variable " + std::string(var));
        return 0;
      }
      const Value v = s.vars().get(var);
      if (!picture.empty() && picture.front() == '@') {
        const auto blank = picture.find(' ');
        const std::string_view functions = picture.substr(1, blank == std::string_view::npos ? picture.size() : blank - 1);
        // The function letters after '@' (up to the first space) must come from this set of
        // letters and digits.
        if (functions.find_first_not_of("EeZzRr!SsKkDdBbCcXx0123456789") != std::string_view::npos)
          fault(owner + ": picture " + std::string(picture) + " does not parse");
      }
      const Picture pic = Picture::parse(picture);
      if (v.type() == Type::N && !pic.mask.empty()) {
        const auto shape = shape_of(var);
        const NumberMask m(pic, shape, shape ? shape->decimals : 0);
        // The integer slots are compared with the width less the decimals and the point: a field
        // of width 12 with 2 decimals allows 9 integer slots and at most 2 decimal places.
        if (shape && (static_cast<int>(m.int_slots().size()) > shape->width - shape->decimals - (shape->decimals ? 1 : 0) ||
                      m.decimals() > shape->decimals))
          fault(owner + ": picture " + std::string(picture) + " holds more than its field");
      } else if (v.is_text() && !pic.mask.empty()) {
        // With an insert picture only the mask's slot characters count toward the text width.
        // Otherwise every mask character does.
        const auto slots = pic.insert ? std::count_if(pic.mask.begin(), pic.mask.end(), [](char c) { return is_mask_slot(c); })
                                      : static_cast<long>(pic.mask.size());
        if (slots > static_cast<long>(text_width(s, var)))
          fault(owner + ": picture " + std::string(picture) + " holds more than its field");
      }
      // Text is measured as a blank field of its full width, while numbers are measured with their
      // current value.
      const Value shown = v.is_text() ? Value(std::string(text_width(s, var), ' ')) : v;
      return static_cast<int>(EditBuffer(shown, picture, shape_of(var)).visible_text().size());
    };
    for (const ScreenLabel& l : d.labels) {
      bound(l.when, "condition");
      place(l.row, l.col, static_cast<int>(l.text.size()), "label \"" + cp850::to_utf8(l.text) + "\"", true, l.text);
    }
    for (const ScreenValue& v : d.values) {
      bound(v.when, "condition");
      const std::string owner = "value " + std::string(v.var);
      std::string_view first = v.var;
      for (std::string_view rest = v.var; !rest.empty();) {  // every part of a sum is a variable
        const auto plus = rest.find('+');
        if (plus == std::string_view::npos) break;
        // Only the first term of a sum is measured and checked against the picture, and the
        // remaining terms are only checked to exist.
        first = v.var.substr(0, v.var.find('+'));
        rest.remove_prefix(plus + 1);
        const std::string_view part = rest.substr(0, rest.find('+'));
        if (!s.vars().has(part)) fault("no variable " + std::string(part));
      }
      if (const int w = width_of(first, v.picture, owner)) place(v.row, v.col, w, owner, false, "");
    }
    for (const ScreenField& f : d.fields) {
      bound(f.when, "condition");
      bound(f.valid, "check");
      bound(f.after, "step");
      const std::string owner = "field " + std::string(f.var);
      if (const int w = width_of(f.var, f.picture, owner)) place(f.row, f.col, w, owner, false, "");
    }
    std::set<std::string> told;
    // Every pair of cells is compared. Two labels may share a cell, and each "A overlaps B"
    // message is reported only once per window.
    for (std::size_t i = 0; i < cells.size(); ++i)
      for (std::size_t j = i + 1; j < cells.size(); ++j)
        if (cells[i].row == cells[j].row && cells[i].col == cells[j].col && cells[i].owner != cells[j].owner &&
            !(cells[i].label && cells[j].label)) {
          const std::string what = cells[i].owner + " overlaps " + cells[j].owner;
          if (told.insert(what).second) fault(what);
        }
  }
  return faults;
}

const char* const kScreensUsage =
    "Usage: korvex screens [N]\n"
    "Prints the catalogue of entry screens (or screen N): per screen and window its item,\n"
    "title, window and help line, its labels, drawn values and fields in reading order with\n"
    "their pictures, conditions and checks. Fails (exit 1) when a field names an unknown\n"
    "variable, check or condition, a picture does not parse or fit its field, or something\n"
    "lies outside its window or over something else.\n";

int screens_command(CommandIo& io, std::span<const std::string> args) {
  int only = 0;
  if (args.size() > 1) throw CommandError{"at most one screen number"};
  if (args.size() == 1) {
    // Only one or two digits are accepted. "0" gives no filter and prints every screen, because
    // `only` stays 0.
    if (args[0].empty() || args[0].size() > 2 || args[0].find_first_not_of("0123456789") != std::string::npos)
      throw CommandError{"not a screen number: " + args[0]};
    only = std::stoi(args[0]);
  }
  // A fixed date in the declaration year and the program and declaration variables, plus the
  // installers, let lint find the variables and the registered checks without a live session.
  FixedClock clock(*Date::from_ymd(declaration_year(), 3, 10));
  Session s(posix_os(), clock);
  declare_program_variables(s);
  declare_declaration_variables(s);
  run_installers(s);
  bool any = false;
  for (const ScreenDecl& d : screen_catalogue()) {
    if (only && d.screen != only) continue;
    any = true;
    io.out << "screen " << d.screen << " item " << d.item;
    if (d.variant) io.out << " variant " << d.variant;
    io.out << ": \"" << cp850::to_utf8(d.title) << "\", window " << d.top << "," << d.left << "," << d.bottom << ","
           << d.right;
    if (d.help) io.out << ", help line " << d.help;
    if (!d.applies.empty()) io.out << ", when " << d.applies;
    if (d.later) io.out << " (not available yet)";
    io.out << '\n';
    for (const ScreenLabel& l : d.labels) io.out << "  " << l.row << "," << l.col << " \"" << cp850::to_utf8(l.text) << "\"\n";
    for (const ScreenValue& v : d.values) {
      io.out << "  " << v.row << "," << v.col << " shows " << v.var;
      if (!v.picture.empty()) io.out << " " << v.picture;
      if (!v.when.empty()) io.out << " when " << v.when;
      io.out << '\n';
    }
    for (const ScreenField& f : d.fields) {
      io.out << "  " << f.row << "," << f.col << " reads " << f.var;
      if (!f.picture.empty()) io.out << " " << f.picture;
      if (!f.when.empty()) io.out << " when " << f.when;
      if (!f.valid.empty()) io.out << " valid " << f.valid;
      if (!f.after.empty()) io.out << " then " << f.after;
      io.out << '\n';
    }
  }
  if (!any) {
    io.err << "korvex screens: no screen " << only << '\n';
    return 1;
  }
  // Lint always covers the whole catalogue, even when only one screen was printed. Any fault makes
  // the exit status 1.
  const std::vector<std::string> faults = lint_screens(s);
  for (const std::string& f : faults) io.err << "korvex screens: " << cp850::to_utf8(f) << '\n';
  return faults.empty() ? 0 : 1;
}

}  // namespace kx
