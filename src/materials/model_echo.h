// The title block that opens a model's echo at input.
#pragma once

#include <string>
#include <string_view>

#include "base/globals.h"
#include "fio/fio.h"

namespace materials {

// blank_lines empty lines, the title from column 6, and under it a rule of '='
// as long as the title.
inline void write_model_title(int blank_lines, std::string_view title) {
  for (int i = 0; i < blank_lines; ++i) fio::write_record(6, "");
  fio::write(6, "(5X,A)", title);
  fio::write(6, "(5X,A)", std::string(title.size(), '='));
}

// A set taken as read although a value of it idles or replaces part of the
// model: the line under the set's echo, "*** WARNING - ", head, the set and
// what, counted as a warning of the set's input line.
inline void warn_set(int set, std::string_view what, std::string_view head = "SET") {
  fio::write(6, "(1X,'*** WARNING - ',A,I5,': ',A)", head, set, what);
  kv::note_fault(kv::Fault::input_warning, fio::format("('MATERIAL SET',I5,': ',A)", set, what));
}

}  // namespace materials
