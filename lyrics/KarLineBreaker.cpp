#include "lyrics/KarLineBreaker.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

constexpr char kParagraphMark = '\\';
constexpr char kLineMark = '/';
// A cut leaves at least this much on either side when it can.
constexpr int32_t kMinCutSide = 10;
// A pause ends a line only after this much, so that lines are not single words.
constexpr int32_t kMinLineChars = 12;

struct Word {
  size_t first;  // its syllables: first .. last
  size_t last;
  int32_t chars;
  int32_t gap;  // ticks from the previous syllable's start to its own
  bool capital;
  bool afterPunctuation;  // the word before ends a clause
};

struct Run {
  size_t begin;  // words begin .. end - 1
  size_t end;
};

std::string_view Sung(const std::string& s) {
  std::string_view v = s;
  if (!v.empty() && v.front() == kParagraphMark) v.remove_prefix(1);
  return v;
}

int32_t Gap(const std::vector<KarSyllable>& s, size_t i) { return i == 0 ? 0 : s[i].date - s[i - 1].date; }

bool StartsCapital(std::string_view v) {
  const size_t at = v.find_first_not_of(' ');
  return at != std::string_view::npos && v[at] >= 'A' && v[at] <= 'Z';
}

bool EndsClause(std::string_view v) {
  const size_t at = v.find_last_not_of(' ');
  return at != std::string_view::npos && std::string_view(",.;:!?").find(v[at]) != std::string_view::npos;
}

Word WordOf(const std::vector<KarSyllable>& s, size_t first, size_t last) {
  Word w{first, last, 0, Gap(s, first), StartsCapital(Sung(s[first].text)),
         first > 0 && EndsClause(Sung(s[first - 1].text))};
  for (size_t i = first; i <= last; ++i) w.chars += static_cast<int32_t>(Sung(s[i].text).size());
  return w;
}

// A space ends a word; a word longer than a line is taken syllable by syllable.
std::vector<Word> Words(const std::vector<KarSyllable>& s) {
  std::vector<Word> words;
  size_t first = 0;
  for (size_t i = 1; i <= s.size(); ++i) {
    if (i < s.size() && s[i - 1].text.back() != ' ' && Sung(s[i].text).front() != ' ') continue;
    const Word whole = WordOf(s, first, i - 1);
    if (whole.chars <= kMaxLineChars) {
      words.push_back(whole);
    } else {
      for (size_t j = first; j < i; ++j) words.push_back(WordOf(s, j, j));
    }
    first = i;
  }
  return words;
}

int32_t UsualGap(const std::vector<KarSyllable>& s) {
  // Syllables sung together (two voices, a chord of words) are no gap.
  std::vector<int32_t> gaps;
  for (size_t i = 1; i < s.size(); ++i)
    if (Gap(s, i) > 0) gaps.push_back(Gap(s, i));
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

int32_t Chars(const std::vector<Word>& w, size_t begin, size_t end) {
  int32_t n = 0;
  for (size_t i = begin; i < end; ++i) n += w[i].chars;
  return n;
}

// Cuts a run into lines that fit, each time at the best place.
void CutIntoLines(const std::vector<Word>& w, Run run, int32_t usualGap, std::vector<Run>& lines) {
  const int32_t total = Chars(w, run.begin, run.end);
  if (total <= kMaxLineChars || run.end - run.begin < 2) {
    lines.push_back(run);
    return;
  }
  size_t best = 0;
  int64_t bestScore = 0;
  bool bestRoomy = false;
  int32_t left = 0;
  for (size_t k = run.begin + 1; k < run.end; ++k) {
    left += w[k - 1].chars;
    const int32_t right = total - left;
    // In quarters of the usual gap: each usual gap beyond the first counts 4, a
    // clause end 8, a capital 4, and every two characters off the middle cost 1.
    const int64_t longer = std::max<int64_t>(0, int64_t{w[k].gap} * 4 / std::max(usualGap, 1) - 4);
    const int64_t score = longer + (w[k].afterPunctuation ? 8 : 0) + (w[k].capital ? 4 : 0) -
                          std::abs(left - right) / 2;
    const bool roomy = left >= kMinCutSide && right >= kMinCutSide;
    if (best == 0 || roomy > bestRoomy || (roomy == bestRoomy && score > bestScore)) {
      best = k;
      bestScore = score;
      bestRoomy = roomy;
    }
  }
  CutIntoLines(w, {run.begin, best}, usualGap, lines);
  CutIntoLines(w, {best, run.end}, usualGap, lines);
}

}  // namespace

void BreakUnmarkedLines(std::vector<KarSyllable>& syllables, int32_t ticksPerBeat) {
  if (syllables.size() < 2) return;
  const std::vector<Word> words = Words(syllables);
  const int32_t usualGap = UsualGap(syllables);
  const int64_t pause = std::max<int64_t>(ticksPerBeat, 2 * int64_t{usualGap});

  std::vector<Run> lines;
  size_t begin = 0;
  for (size_t k = 1; k <= words.size(); ++k) {
    if (k < words.size() && (words[k].gap < pause || Chars(words, begin, k) < kMinLineChars)) continue;
    CutIntoLines(words, {begin, k}, usualGap, lines);
    begin = k;
  }

  int32_t linesInParagraph = 1;
  for (size_t l = 1; l < lines.size(); ++l) {
    const Word& first = words[lines[l].begin];
    if (linesInParagraph == kMaxParagraphLines || (linesInParagraph >= 2 && first.gap >= 2 * pause)) {
      syllables[first.first].text.insert(0, 1, kParagraphMark);
      linesInParagraph = 1;
    } else {
      syllables[first.first - 1].text += kLineMark;
      ++linesInParagraph;
    }
  }
}
