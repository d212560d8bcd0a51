// Report fields for numbers that the input allows to outgrow the columns a
// line was laid out with (step numbers up to the step cap, ductilities of a
// runaway push). Each is written as text under A in place of its I or F
// descriptor: a value that fits looks exactly as under the descriptor.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fio/fio.h"

namespace fio {

// An integer right-justified in `width` columns (Iw), or in as many as its
// digits need where Iw would print asterisks.
inline std::string int_field(std::int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// A real as Fw.d, or where that field overflows as 1PE of the same width
// (w - 7 decimals: sign, digit, point and a four-column exponent), so the
// columns after it stay where they are.
inline std::string real_field(double value, int width, int decimals) {
  const std::string w = std::to_string(width);
  std::string text = format("(F" + w + "." + std::to_string(decimals) + ")", value);
  if (text.find('*') == std::string::npos || width < 8) return text;
  return format("(1P,E" + w + "." + std::to_string(width - 7) + ")", value);
}

// The row of a repeated nFw.d descriptor, each value as real_field writes it.
inline std::string real_fields(std::span<const float> values, int width, int decimals) {
  std::string row;
  for (const float v : values) row += real_field(v, width, decimals);
  return row;
}

}  // namespace fio
