// The copies between a member set's working words and their committed copy
// that leave out the loose words (words that carry no state between
// determinations): every other own word is copied, a loose word is left as
// it is on the side copied to, and nothing outside the own words is touched.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "members/member_notices.h"

namespace {

using members::LooseWords;

constexpr std::int64_t kOwn = 40;  // PROP(1..40), the copy in PROP(41..80)

// A set of kOwn own words and their copy (1-based: words[w] is PROP(w)), with
// a guard word on either side: working words 100 + w, copies 1000 + w.
std::vector<float> set_words() {
  std::vector<float> words(static_cast<std::size_t>(2 * kOwn + 2), -1.0f);
  for (std::int64_t w = 1; w <= 2 * kOwn; ++w) {
    words[static_cast<std::size_t>(w)] = static_cast<float>(w <= kOwn ? 100 + w : 1000 + w - kOwn);
  }
  words[members::kRecordLengthWord] = static_cast<float>(members::with_committed_copy(kOwn));
  return words;
}

struct KeepCase {
  const char* name;
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // added in order
  std::vector<std::int64_t> left;                             // the own words not copied
};

class LooseCopy : public testing::TestWithParam<KeepCase> {};

// The length word itself is copied like any other (its copy keeps 2n here).
TEST_P(LooseCopy, CopiesEveryOwnWordButTheLooseOnes) {
  const KeepCase& kc = GetParam();
  LooseWords loose;
  for (const auto& [first, end] : kc.spans) loose.add(first, end);
  auto is_left = [&](std::int64_t w) {
    for (std::int64_t l : kc.left)
      if (l == w) return true;
    return false;
  };
  const std::vector<float> start = set_words();
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "keep");
    std::vector<float> words = start;
    float* prop = words.data();
    if (restore) {
      members::restore_committed(prop, loose);
    } else {
      members::keep_committed(prop, loose);
    }
    EXPECT_EQ(words.front(), -1.0f);
    EXPECT_EQ(words.back(), -1.0f);
    for (std::int64_t w = 1; w <= kOwn; ++w) {
      if (w == members::kRecordLengthWord) continue;
      const std::int64_t to = restore ? w : w + kOwn, from = restore ? w + kOwn : w;
      const float expected = is_left(w) ? start[static_cast<std::size_t>(to)] : start[static_cast<std::size_t>(from)];
      EXPECT_EQ(words[static_cast<std::size_t>(to)], expected) << "word " << w;
      EXPECT_EQ(words[static_cast<std::size_t>(from)], start[static_cast<std::size_t>(from)]) << "word " << w;
    }
  }
}

std::vector<KeepCase> keep_cases() {
  std::vector<KeepCase> cases{
      {"NoneCopiesAll", {}, {}},
      {"OneSpan", {{31, 34}}, {31, 32, 33}},
      {"FirstAndLastWords", {{1, 3}, {39, 41}}, {1, 2, 39, 40}},
      {"AdjacentSpansJoin", {{31, 33}, {33, 35}, {36, 37}}, {31, 32, 33, 34, 36}},
      {"EmptySpanAddsNothing", {{31, 31}, {32, 33}}, {32}},
      // A span that runs past the own words leaves the copy behind them alone.
      {"PastTheOwnWords", {{38, 60}}, {38, 39, 40}},
  };
  // Beyond the spans a set holds, a span is copied after all (19 odd words
  // but the length word, 16 held).
  KeepCase many{"MoreSpansThanHeldAreCopied", {}, {}};
  for (std::int64_t w = 1; w <= kOwn; w += 2) {
    if (w == members::kRecordLengthWord) continue;
    many.spans.push_back({w, w + 1});
    if (static_cast<int>(many.left.size()) < LooseWords::kMaxSpans) many.left.push_back(w);
  }
  cases.push_back(many);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Spans, LooseCopy, testing::ValuesIn(keep_cases()),
                         [](const testing::TestParamInfo<KeepCase>& i) { return std::string(i.param.name); });

}  // namespace
