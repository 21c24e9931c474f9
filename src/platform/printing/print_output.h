// The print output: fixed-pitch text placed by row and column, as every
// printout of the program writes it, turned into the byte stream a printer
// (or a print file) receives.
//
// Moving to a row above the current one starts a new page (a form feed, the
// row counted from 0 again); each row down is CR LF; a column left of the
// current one on the same row returns the carriage and writes blanks up to
// it, so the text overprints what is there.  Raw bytes (printer control
// sequences) go out as they are and do not move the column.  Every write is
// checked: the first failure sticks, later writes do nothing and return it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/status.h"

namespace kx {

class Os;
class File;

// Where the printed bytes go.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  virtual Status write(std::string_view bytes) = 0;
  // Everything written is handed over (flushed, synced for a file).
  virtual Status finish() = 0;
};

// Bytes kept in memory (tests, previews).
class MemoryPrintSink final : public PrintSink {
 public:
  Status write(std::string_view bytes) override {
    data_.append(bytes);
    return {};
  }
  Status finish() override { return {}; }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

// A print file, created or emptied (locked while the sink lives: Busy when
// another output holds it), or a device written as it is (a printer port:
// opened, never created).  Writes are buffered; after a failed write
// every later one fails the same way (nothing is written past a gap).
class FilePrintSink final : public PrintSink {
 public:
  static Result<std::unique_ptr<FilePrintSink>> create(Os& os, const std::string& path);
  static Result<std::unique_ptr<FilePrintSink>> device(Os& os, const std::string& path);
  ~FilePrintSink() override;
  Status write(std::string_view bytes) override;
  Status finish() override;
  const std::string& path() const { return path_; }

 private:
  FilePrintSink(std::unique_ptr<File> file, std::string path, bool sync);
  Status flush();
  std::unique_ptr<File> file_;
  std::string path_, buffer_;
  std::uint64_t offset_ = 0;
  bool sync_ = true;
  Status failed_;  // the first failed write: every later one returns it
};

class PrintOutput {
 public:
  explicit PrintOutput(std::unique_ptr<PrintSink> sink);

  // Places `text` (CP850) at row, column (both from 0).
  Status at(int row, int col, std::string_view text);
  // Bytes sent as they are, the column unchanged (control sequences).
  Status raw(std::string_view bytes);
  // A form feed; the position goes back to row 0, column 0.
  Status eject();
  // The position taken as row, column without anything sent.
  void set_position(int row, int col);

  int row() const { return row_; }
  int col() const { return col_; }
  // Whether anything was sent since the output opened, and how many bytes.
  bool written() const { return written_; }
  std::uint64_t sent() const { return sent_; }
  // The first failure (Ok while every write succeeded).
  const Status& status() const { return status_; }
  // Hands everything over; the first failure of the output or of the finish.
  Status finish();
  PrintSink& sink() { return *sink_; }

 private:
  Status send(std::string_view bytes);
  std::unique_ptr<PrintSink> sink_;
  int row_ = 0, col_ = 0;
  bool written_ = false;
  std::uint64_t sent_ = 0;
  Status status_;
};

}  // namespace kx
