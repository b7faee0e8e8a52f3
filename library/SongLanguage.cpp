/*
 * Finds a language code in three steps, each tried when the one before does not settle it: the
 * song's tag, the script most of the counted letters belong to, and for Latin script a vote among
 * common short words. The tag wins without a look at the words. An empty string means undecided
 * throughout, both between the helpers and in the final result.
 */
#include "library/SongLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

#include "lyrics/TextEncoding.h"

namespace {

// Reduces the tag to its letters in upper case and matches by prefix, so "ENGL" and "eng" both
// give "en". A tag without letters gives "", which sends SongLanguage on to the words.
std::string FromTag(std::string_view tag) {
  std::string t;
  for (char c : tag)
    if (std::isalpha(static_cast<unsigned char>(c))) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t.empty()) return {};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTags = {{
      {"ENG", "en"}, {"RUS", "ru"}, {"GER", "de"}, {"DEU", "de"}, {"FRA", "fr"}, {"FRE", "fr"}, {"SPA", "es"},
      {"ESP", "es"}, {"ITA", "it"}, {"POR", "pt"}, {"POL", "pl"}, {"UKR", "uk"}, {"JAP", "ja"}, {"JPN", "ja"},
      {"CHI", "zh"}, {"KOR", "ko"}, {"DUT", "nl"}, {"NED", "nl"}, {"SWE", "sv"}, {"HEB", "he"}}};
  for (const auto& [prefix, code] : kTags)
    if (t.starts_with(prefix)) return std::string(code);
  // An unlisted tag still decides: its first three letters are the code, so "TURK" gives "tur".
  // Callers can therefore meet codes longer than two letters.
  std::string code = t.substr(0, std::min<size_t>(t.size(), 3));
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

/// Latin-script languages told apart by their commonest short words.
std::string FromLatinWords(std::string_view words) {
  // Keys must be in lower case, as the words are lowered before the lookup. A word can stand for
  // one language only, since it is the map's key.
  static const std::map<std::string, std::string_view> kWords = {
      {"the", "en"}, {"and", "en"}, {"you", "en"}, {"my", "en"},   {"is", "en"},  {"love", "en"},
      {"und", "de"}, {"ich", "de"}, {"die", "de"}, {"der", "de"},  {"nicht", "de"}, {"du", "de"},
      {"je", "fr"},  {"et", "fr"},  {"les", "fr"}, {"le", "fr"},   {"est", "fr"}, {"pas", "fr"}, {"mon", "fr"}, {"sous", "fr"},
      {"el", "es"},  {"que", "es"}, {"y", "es"},   {"mi", "es"},   {"los", "es"}, {"amor", "es"},
      {"il", "it"},  {"che", "it"}, {"non", "it"}, {"di", "it"},   {"sono", "it"}, {"della", "it"},
      {"eu", "pt"},  {"não", "pt"}, {"você", "pt"}, {"meu", "pt"}, {"het", "nl"}, {"een", "nl"}};
  std::map<std::string_view, int> votes;
  std::string word;
  // Ends the current word. Two separators in a row call it with an empty word, which is not in the
  // table and casts no vote.
  auto count = [&] {
    if (auto it = kWords.find(word); it != kWords.end()) ++votes[it->second];
    word.clear();
  };
  for (char c : words) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters join the word unchanged, which keeps "você" whole.
    if (u >= 0x80 || std::isalpha(u)) word += static_cast<char>(u < 0x80 ? std::tolower(u) : u);
    else count();
  }
  // The last word has no separator after it when the text ends in a letter.
  count();
  const auto best = std::max_element(votes.begin(), votes.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  // One hit may be chance, so two are needed: "the love" gives "en", "the" alone gives "". On a
  // tie the code first in the alphabet wins, as the map is sorted and max_element keeps the first
  // of equals.
  return best != votes.end() && best->second >= 2 ? std::string(best->first) : std::string();
}

}  // namespace

std::string SongLanguage(std::string_view languageTag, std::string_view words) {
  if (std::string code = FromTag(languageTag); !code.empty()) return code;
  int latin = 0, cyrillic = 0, ukrainian = 0, greek = 0, hebrew = 0, arabic = 0, kana = 0, hangul = 0, han = 0,
      thai = 0;
  ForEachChar(words.data(), static_cast<int32_t>(words.size()), TextEncoding::kUtf8, [&](int32_t, int, char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0x24F)) ++latin;
    else if (c >= 0x400 && c <= 0x4FF) {
      // Letters special to Ukrainian are counted in both totals, so they do not weaken the
      // Cyrillic count against other scripts.
      ++cyrillic;
      if (c == U'і' || c == U'ї' || c == U'є' || c == U'ґ' || c == U'І' || c == U'Ї' || c == U'Є') ++ukrainian;
    } else if (c >= 0x370 && c <= 0x3FF) ++greek;
    else if (c >= 0x590 && c <= 0x5FF) ++hebrew;
    else if (c >= 0x600 && c <= 0x6FF) ++arabic;
    else if (c >= 0x3040 && c <= 0x30FF) ++kana;
    else if (c >= 0xAC00 && c <= 0xD7AF) ++hangul;
    else if (c >= 0x4E00 && c <= 0x9FFF) ++han;
    else if (c >= 0xE00 && c <= 0xE7F) ++thai;
  });
  // Order settles ties, since max_element returns the first of equals: 3 Cyrillic and 3 Latin
  // letters give Cyrillic.
  const std::array<std::pair<int, std::string_view>, 9> scripts = {{{cyrillic, "ru"},
                                                                     {greek, "el"},
                                                                     {hebrew, "he"},
                                                                     {arabic, "ar"},
                                                                     {kana, "ja"},
                                                                     {hangul, "ko"},
                                                                     {han, "zh"},
                                                                     {thai, "th"},
                                                                     {latin, ""}}};
  const auto top = std::max_element(scripts.begin(), scripts.end(),
                                    [](const auto& a, const auto& b) { return a.first < b.first; });
  // No letter of a counted script, as with empty words or bare numbers.
  if (top->first == 0) return {};
  // One Ukrainian letter is enough to choose "uk" over "ru".
  if (top->second == "ru") return ukrainian > 0 ? "uk" : "ru";
  // Japanese is written in kanji and kana together.
  if (top->second == "zh" && kana > 0) return "ja";
  // The empty code marks Latin script, which by itself names no language.
  if (top->second.empty()) return FromLatinWords(words);
  return std::string(top->second);
}
