// What a field check tells the user and asks: notices with one "Ok",
// yes/no questions, pick lists over a reference table, text drawn beside a
// field.  The console implementation draws with the window layer; the
// recording one answers from a script and keeps a log (tests, and batch work
// that must never wait for a key).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/xbase/area.h"

namespace kx {

class Session;

// A pick list over a reference table (GERAL): the rows of `area` that pass
// `filter`, deleted rows hidden, shown in columns.
struct PickColumn {
  std::string header;  // CP850
  int width = 10;
  std::function<std::string(Area&)> text;
};
struct PickRequest {
  std::string what;  // which list: "municipality", "asset code" ... (logs and tests)
  Area* area = nullptr;
  std::vector<PickColumn> columns;
  // The area's orders F1, F2 and F3 switch to (the second, first and third);
  // the list opens on the first.
  std::vector<std::size_t> orders;
  // Typed characters move to the nearest row: a digit in `code_order`, a
  // letter in `text_order` (0: typed characters are ignored).
  std::size_t code_order = 0, text_order = 0;
  Area::Filter filter;
  // The rows whose key (in every order used) starts with this: sought
  // through the index and read while the key matches; typed characters
  // seek with it before them.  Empty: the whole table.
  std::string prefix;
};

// The record numbers of the request's rows in `order`: the prefix sought
// through the index, then read while it matches (the filter applied).
std::vector<std::uint32_t> pick_rows(PickRequest& r, std::size_t order);

class CheckUi {
 public:
  virtual ~CheckUi() = default;
  virtual void notice(const std::vector<std::string>& lines) = 0;
  // Sim/Não; true for Sim.
  virtual bool ask(const std::vector<std::string>& lines) = 0;
  // The pick list; true with the area standing on the chosen row, false
  // when left with Esc (or when there is no row to choose).
  virtual bool pick(PickRequest& request) = 0;
  // Text drawn at a screen place, in the attention colour when asked.
  virtual void draw(int row, int col, const std::string& text, bool attention = false) = 0;
  // A one-key "not yet available" box for work of a later subsystem.
  virtual void not_available() = 0;
};

// Draws with the window layer of the session's console.
class ConsoleCheckUi final : public CheckUi {
 public:
  explicit ConsoleCheckUi(Session& s) : s_(s) {}
  void notice(const std::vector<std::string>& lines) override;
  bool ask(const std::vector<std::string>& lines) override;
  bool pick(PickRequest& request) override;
  void draw(int row, int col, const std::string& text, bool attention) override;
  void not_available() override;

 private:
  Session& s_;
};

// Answers from scripts and logs everything: questions take the next answer
// (none left: Não), pick lists the next choice (the row whose first column
// reads so, trimmed; nothing: Esc).
class RecordingCheckUi final : public CheckUi {
 public:
  struct Entry {
    std::string kind;  // "notice", "ask", "pick", "draw", "not available"
    std::vector<std::string> lines;
  };
  void notice(const std::vector<std::string>& lines) override { log.push_back({"notice", lines}); }
  bool ask(const std::vector<std::string>& lines) override;
  bool pick(PickRequest& request) override;
  void draw(int row, int col, const std::string& text, bool attention) override;
  void not_available() override { log.push_back({"not available", {}}); }

  // Whether some entry of the kind had a line equal to `line` (trailing blanks ignored).
  bool saw(std::string_view kind, std::string_view line) const;
  std::size_t count(std::string_view kind) const;

  std::vector<Entry> log;
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> choices;
  std::vector<std::vector<std::string>> shown;  // the rows each pick list showed (first column)
};

// The check UI of the session: the one given to the check running now
// (UsingCheckUi), else the console's.  Code that tells the user something
// on a check's behalf (the computation's limits) speaks through it.
CheckUi& check_ui(Session& s);
class UsingCheckUi {
 public:
  UsingCheckUi(Session& s, CheckUi& ui);
  ~UsingCheckUi();
  UsingCheckUi(const UsingCheckUi&) = delete;
  UsingCheckUi& operator=(const UsingCheckUi&) = delete;

 private:
  Session& s_;
  CheckUi* before_;
};

}  // namespace kx
