#include "lyrics/LyricsEncoding.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "lyrics/KarTextEvent.h"
#include "song/TrackCursor.h"

namespace {

// Encodings that write the same script, the first the usual one of the
// languages of that script in karaoke files (a Windows code page).
struct Family {
  bool latin;
  std::initializer_list<const char*> encodings;
};

const Family kWestern{true, {"WINDOWS-1252", "ISO-8859-1", "ISO-8859-15", "IBM850", "MAC-ROMAN"}};
const Family kCentral{true, {"WINDOWS-1250", "ISO-8859-2", "IBM852", "MAC-CENTRALEUROPE"}};
const Family kBaltic{true, {"WINDOWS-1257", "ISO-8859-13", "ISO-8859-4"}};
const Family kTurkish{true, {"WINDOWS-1254", "ISO-8859-9", "ISO-8859-3"}};
const Family kVietnamese{true, {"WINDOWS-1258", "VISCII"}};
const Family kCyrillic{false, {"WINDOWS-1251", "KOI8-R", "KOI8-U", "ISO-8859-5", "IBM866", "IBM855", "MAC-CYRILLIC"}};
const Family kGreek{false, {"WINDOWS-1253", "ISO-8859-7"}};
const Family kHebrew{false, {"WINDOWS-1255", "ISO-8859-8"}};
const Family kArabic{false, {"WINDOWS-1256", "ISO-8859-6"}};
const Family kThai{false, {"WINDOWS-874", "TIS-620", "ISO-8859-11"}};
const Family kJapanese{false, {"SHIFT_JIS", "EUC-JP", "ISO-2022-JP", "CP932"}};
const Family kChinese{false, {"GB18030", "BIG5", "EUC-TW", "HZ-GB-2312", "GBK", "GB2312"}};
const Family kKorean{false, {"UHC", "EUC-KR", "ISO-2022-KR", "JOHAB", "CP949"}};

const Family* const kFamilies[] = {&kWestern, &kCentral,  &kBaltic, &kTurkish, &kVietnamese,
                                   &kCyrillic, &kGreek,   &kHebrew, &kArabic,  &kThai,
                                   &kJapanese, &kChinese, &kKorean};

// '.kar' language tags by their first letters, English names and ISO codes.
struct Language {
  const char* prefix;
  const Family* family;
};
const Language kLanguages[] = {
    {"ENG", &kWestern},  {"GER", &kWestern},  {"DEU", &kWestern},  {"FRA", &kWestern},  {"FRE", &kWestern},
    {"ITA", &kWestern},  {"SPA", &kWestern},  {"ESP", &kWestern},  {"POR", &kWestern},  {"DUT", &kWestern},
    {"NED", &kWestern},  {"NLD", &kWestern},  {"SWE", &kWestern},  {"NOR", &kWestern},  {"DAN", &kWestern},
    {"FIN", &kWestern},  {"ICE", &kWestern},  {"ISL", &kWestern},  {"CAT", &kWestern},  {"POL", &kCentral},
    {"CZE", &kCentral},  {"CES", &kCentral},  {"SLO", &kCentral},  {"SLK", &kCentral},  {"HUN", &kCentral},
    {"CRO", &kCentral},  {"HRV", &kCentral},  {"ROM", &kCentral},  {"RUM", &kCentral},  {"RON", &kCentral},
    {"LIT", &kBaltic},   {"LAV", &kBaltic},   {"LATV", &kBaltic},  {"EST", &kBaltic},   {"TUR", &kTurkish},
    {"VIE", &kVietnamese}, {"RUS", &kCyrillic}, {"UKR", &kCyrillic}, {"BEL", &kCyrillic}, {"BUL", &kCyrillic},
    {"SER", &kCyrillic}, {"SRP", &kCyrillic}, {"MAC", &kCyrillic}, {"MKD", &kCyrillic}, {"GRE", &kGreek},
    {"ELL", &kGreek},    {"HEB", &kHebrew},   {"ARA", &kArabic},   {"THA", &kThai},     {"JAP", &kJapanese},
    {"JPN", &kJapanese}, {"CHI", &kChinese},  {"ZHO", &kChinese},  {"CHN", &kChinese},  {"KOR", &kKorean},
};

// The Windows code page that has the letters of an ISO-8859 part (most of
// them) and punctuation where the ISO part has controls.
struct Sibling {
  const char* iso;
  const char* windows;
};
const Sibling kSiblings[] = {{"ISO-8859-1", "WINDOWS-1252"}, {"ISO-8859-15", "WINDOWS-1252"},
                             {"ISO-8859-2", "WINDOWS-1250"}, {"ISO-8859-7", "WINDOWS-1253"},
                             {"ISO-8859-9", "WINDOWS-1254"}, {"ISO-8859-13", "WINDOWS-1257"},
                             {"ISO-8859-8", "WINDOWS-1255"}, {"ISO-8859-6", "WINDOWS-1256"}};

const Family* FamilyOf(const std::string& encoding) {
  for (const Family* f : kFamilies)
    for (const char* e : f->encodings)
      if (encoding == e) return f;
  return nullptr;
}

const Family* FamilyOfTag(std::string_view tag) {
  std::string upper;
  for (const char c : tag) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // The longest prefix decides: "LATV" before a shorter one.
  const Language* best = nullptr;
  for (const Language& l : kLanguages) {
    const std::string_view prefix = l.prefix;
    if (upper.starts_with(prefix) && (!best || prefix.size() > std::string_view(best->prefix).size())) best = &l;
  }
  return best ? best->family : nullptr;
}

std::string Detected(std::string_view bytes) {
  const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
  if (!detector) return {};
  uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  return name ? TextEncoding(name).Name() : std::string();
}

bool HasC1Bytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 && b < 0xA0;
  });
}

// Bytes above ASCII only where Windows code pages keep quotes and dashes.
bool OnlyWindowsPunctuation(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xA0; });
}

// Most letters of a non-Latin script take bytes above ASCII; in Latin texts
// most letters are ASCII.
bool MostlyAscii(std::string_view bytes) {
  int64_t ascii = 0, high = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) ++high;
    else if (std::isalpha(b)) ++ascii;
  }
  return ascii > high;
}

}  // namespace

TextEncoding DetectEncoding(std::string_view bytes, std::string_view languageTag) {
  if (IsValidUtf8(bytes.data(), static_cast<int32_t>(bytes.size()))) return TextEncoding::kUtf8;
  std::string answer = Detected(bytes);
  // Latin-1 and Latin-5 are the upper halves of their Windows siblings.
  const bool c1 = HasC1Bytes(bytes) || answer == "ISO-8859-1" || answer == "ISO-8859-9";
  for (const Sibling& s : kSiblings)
    if (c1 && answer == s.iso) answer = s.windows;
  const Family* family = FamilyOf(answer);
  const bool ascii = MostlyAscii(bytes);
  if (family && !family->latin && ascii) family = nullptr, answer.clear();
  // In Latin text the bytes above ASCII are a few accents and quotes, too few
  // for the detector to tell a Windows code page from a DOS or Mac one; files
  // are written in the Windows ones.
  if (ascii && OnlyWindowsPunctuation(bytes)) family = &kWestern, answer = "WINDOWS-1252";
  if (family && ascii && (answer.starts_with("IBM") || answer.starts_with("MAC-"))) answer = *family->encodings.begin();

  if (const Family* hinted = FamilyOfTag(languageTag); hinted && hinted != family) {
    const bool tagLeftOver = hinted->latin && family && !family->latin;
    if (!tagLeftOver) answer = *hinted->encodings.begin();
  }
  const TextEncoding encoding(answer);
  return !answer.empty() && encoding.Known() ? encoding : TextEncoding::kWindows1252;
}

std::string KarLanguageTag(const IndSong* song) {
  for (int16_t t = 0; t < song->GetNumTracks(); ++t) {
    const IndTrack* track = song->GetTrack(t);
    if (track == song->mKarVirtualTrack) continue;
    for (TextEventCursor c(*track); !c.AtEnd(); c.Next()) {
      unsigned char type;
      const unsigned char* text;
      int16_t n;
      if (!GetKarTextEvent(c.Event(), &type, &text, &n) || n <= 2 || text[0] != '@' || text[1] != 'L')
        continue;
      const std::string tag(reinterpret_cast<const char*>(text + 2), static_cast<size_t>(n - 2));
      // "@LYRICS BY ..." is a credit, not a language.
      if (FamilyOfTag(tag)) return tag;
    }
  }
  return {};
}

TextEncoding LyricsEncoding(const UHandle& text, const KarTitles& titles, std::string_view languageTag) {
  std::string bytes(reinterpret_cast<const char*>(*text.mMacH), static_cast<size_t>(text.mLength));
  for (int16_t i = 0; i < titles.numTitles && i < KarTitles::kMaxTitles; ++i) {
    bytes += '\n';
    bytes.append(titles.titles[i].Chars(), titles.titles[i].Length());
  }
  return DetectEncoding(bytes, languageTag);
}

TextEncoding SongLyricsEncoding(const IndSong* song, const UHandle& text, const KarTitles& titles) {
  return LyricsEncoding(text, titles, KarLanguageTag(song));
}

TextEncoding SongTextEncoding(const std::optional<TextEncoding>& choice, const TextEncoding& detected) {
  return choice.value_or(detected);
}

TextEncoding SongTextEncoding(const std::optional<TextEncoding>& choice, const IndSong* song) {
  if (choice) return *choice;
  UHandle text;
  KarTitles titles;
  LoadLyricsText(song, &text, &titles);
  return SongLyricsEncoding(song, text, titles);
}
