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

// One of a run of integers (nIw) that has no blanks between its fields: a
// value that fills its field gets a blank before it, so it never runs into
// the one before.
inline std::string spaced_int_field(std::int64_t value, int width) {
  std::string text = int_field(value, width);
  if (text.front() != ' ') text.insert(0, 1, ' ');
  return text;
}

// A run of integers (nIw), each as spaced_int_field writes it.
template <class... I>
std::string int_fields(int width, I... values) {
  return (std::string() + ... + spaced_int_field(static_cast<std::int64_t>(values), width));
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

// A real as Fw.d in a row of such fields that has no blanks between them: a
// value whose digits fill the field gives up decimals to keep the blank
// before it, and past that takes 1PE of the same width.
inline std::string spaced_real_field(double value, int width, int decimals) {
  const std::string w = std::to_string(width);
  for (int d = decimals; d >= 0; --d) {
    std::string text = format("(F" + w + "." + std::to_string(d) + ")", value);
    if (!text.empty() && text.front() == ' ') return text;
  }
  return format("(1P,E" + w + ".0)", value);
}

// The row of a repeated nFw.d descriptor, each value as real_field writes it.
inline std::string real_fields(std::span<const float> values, int width, int decimals) {
  std::string row;
  for (const float v : values) row += real_field(v, width, decimals);
  return row;
}

}  // namespace fio
