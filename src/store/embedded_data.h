// The data files delivered inside the executable: the reference lists
// (data/ref/*.csv) and the help texts (data/help/*.txt), embedded when the
// program is built, named by their path under data/ ("ref/CODBENS.csv").
#pragma once

#include <span>
#include <string_view>

namespace kx {

struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;  // UTF-8 as written in the source file
};

// Every embedded file, sorted by name.
std::span<const EmbeddedFile> embedded_files();

}  // namespace kx
