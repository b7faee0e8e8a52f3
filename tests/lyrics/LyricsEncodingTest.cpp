#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "lyrics/LyricsEncoding.h"
#include "lyrics/TextEncoding.h"
#include "tests/karaoke/KarTestSongs.h"

namespace {

// The bytes of utf8 in encoding, by the C library's converter.
std::string Encode(const std::string& utf8, const char* encoding) {
  const iconv_t cd = iconv_open(encoding, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outP = out.data();
  size_t outLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &outP, &outLeft), static_cast<size_t>(-1)) << encoding;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// What a display shows of bytes read in encoding, as UTF-8.
std::string Decode(const std::string& bytes, const TextEncoding& encoding) {
  std::string out;
  ForEachChar(bytes.data(), static_cast<int32_t>(bytes.size()), encoding, [&](int32_t, int, char32_t c) {
    if (IsShownChar(c)) AppendUtf8(c, &out);
  });
  return out;
}

struct Verse {
  const char* encoding;
  const char* utf8;
};

// A verse each, with the line marks of a '.kar' file.
const Verse kVerses[] = {
    {"WINDOWS-1251",
     "Буря мглою небо кроет,/Вихри снежные крутя;/То, как зверь, она завоет,/То заплачет, как дитя,/"
     "То по кровле обветшалой/Вдруг соломой зашумит,/То, как путник запоздалый,/К нам в окошко застучит."},
    {"KOI8-R",
     "Белеет парус одинокой/В тумане моря голубом!../Что ищет он в стране далекой?/Что кинул он в краю "
     "родном?../Играют волны - ветер свищет,/И мачта гнется и скрыпит.../Увы! он счастия не ищет/И не от "
     "счастия бежит!"},
    {"ISO-8859-5",
     "Мороз и солнце; день чудесный!/Еще ты дремлешь, друг прелестный -/Пора, красавица, проснись:/Открой "
     "сомкнуты негой взоры/Навстречу северной Авроры,/Звездою севера явись!"},
    {"WINDOWS-1250",
     "Litwo! Ojczyzno moja! ty jesteś jak zdrowie./Ile cię trzeba cenić, ten tylko się dowie,/Kto cię "
     "stracił. Dziś piękność twą w całej ozdobie/Widzę i opisuję, bo tęsknię po tobie."},
    {"ISO-8859-2",
     "Byl pozdní večer - první máj -/večerní máj - byl lásky čas./Hrdliččin zval ku lásce hlas,/kde borový "
     "zaváněl háj./O lásce šeptal tichý mech;/květoucí strom lhal lásky žel,/svou lásku slavík růži pěl,/"
     "růžinu jevil vonný vzdech."},
    {"WINDOWS-1252",
     "Au clair de la lune, mon ami Pierrot,/prête-moi ta plume pour écrire un mot./Ma chandelle est morte, "
     "je n’ai plus de feu;/ouvre-moi ta porte, pour l’amour de Dieu./À la fenêtre, là-bas, une étoile "
     "brûlait déjà."},
    {"WINDOWS-1253",
     "Σε γνωρίζω από την κόψη/του σπαθιού την τρομερή,/σε γνωρίζω από την όψη/που με βιά μετράει τη γη./"
     "Απ' τα κόκκαλα βγαλμένη/των Ελλήνων τα ιερά,/και σαν πρώτα ανδρειωμένη,/χαίρε, ω χαίρε, Ελευθεριά!"},
    {"WINDOWS-1254",
     "Korkma, sönmez bu şafaklarda yüzen al sancak;/Sönmeden yurdumun üstünde tüten en son ocak./O benim "
     "milletimin yıldızıdır, parlayacak;/O benimdir, o benim milletimindir ancak."},
    {"WINDOWS-1257",
     "Lietuva, Tėvyne mūsų,/Tu didvyrių žeme,/Iš praeities Tavo sūnūs/Te stiprybę semia./Tegul Tavo vaikai "
     "eina/Vien takais dorybės,/Tegul dirba Tavo naudai/Ir žmonių gėrybei."},
    {"SHIFT_JIS",
     "兎追いし かの山/小鮒釣りし かの川/夢は今も めぐりて/忘れがたき 故郷/如何にいます 父母/恙なしや 友がき/"
     "雨に風に つけても/思いいずる 故郷"},
    {"GB18030",
     "好一朵美丽的茉莉花，/好一朵美丽的茉莉花，/芬芳美丽满枝桠，/又香又白人人夸，/让我来将你摘下，/送给别人家，/"
     "茉莉花呀茉莉花。"},
    {"BIG5",
     "好一朵美麗的茉莉花，/好一朵美麗的茉莉花，/芬芳美麗滿枝椏，/又香又白人人誇，/讓我來將你摘下，/送給別人家，/"
     "茉莉花呀茉莉花。"},
    {"EUC-KR",
     "아리랑 아리랑 아라리요/아리랑 고개로 넘어간다/나를 버리고 가시는 님은/십리도 못가서 발병난다/"
     "청천하늘엔 잔별도 많고/우리네 가슴엔 수심도 많다"},
    {"UTF-8", "Пусть бегут неуклюже/пешеходы по лужам,/а вода по асфальту рекой."},
};

}  // namespace

// Detected right: the verse reads back as it was written, whatever name the
// detector gives its encoding (ISO-8859-7 and Windows-1253 agree on Greek).
TEST(LyricsEncoding, DetectsEachVerse) {
  for (const Verse& v : kVerses) {
    const std::string bytes = Encode(v.utf8, v.encoding);
    const TextEncoding detected = DetectEncoding(bytes, "");
    EXPECT_EQ(Decode(bytes, detected), v.utf8) << v.encoding << " taken for " << detected.Name();
  }
}

TEST(LyricsEncoding, TheLanguageTagIsAStrongHint) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* tag;
    TextEncoding expected;
  };
  const Case cases[] = {
      // Too short for the detector alone, which takes them for Western or Central European.
      {"one Russian letter", Encode("Я", "WINDOWS-1251"), "RUS", TextEncoding("WINDOWS-1251")},
      {"a German line", Encode("Kein Öl", "WINDOWS-1252"), "ENGL", TextEncoding::kWindows1252},
      // A tag of a Latin script left in a Russian file made from an English template.
      {"a Russian verse tagged English", Encode(kVerses[0].utf8, "WINDOWS-1251"), "ENGL",
       TextEncoding("WINDOWS-1251")},
      // UTF-8 comes first, whatever the tag.
      {"UTF-8 tagged Russian", "Ёлка", "RUS", TextEncoding::kUtf8},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes, c.tag).Name(), c.expected.Name()) << c.name;
}

TEST(LyricsEncoding, WindowsCodePageWhereIsoHasControls) {
  // A right single quote (0x92) is a C1 control in ISO-8859-1.
  const TextEncoding e = DetectEncoding(Encode("It’s my life, it’s now or never, I ain’t gonna live forever", "WINDOWS-1252"), "");
  EXPECT_EQ(e.Name(), "WINDOWS-1252");
}

TEST(LyricsEncoding, TheSongsTagIsFound) {
  const SongLoadResult loaded = smf::Load(
      kartest::Format1({"@KMIDI KARAOKE FILE", "@LYRICS by someone", "@LRUS", "@TПесня"}, {"\\Пусть", " бегут"}));
  ASSERT_TRUE(loaded.song);
  EXPECT_EQ(KarLanguageTag(loaded.song.get()), "RUS");
}

TEST(TextEncoding, NamesAndDecoders) {
  EXPECT_TRUE(TextEncoding("koi8-r").Known());
  EXPECT_EQ(TextEncoding("koi8-r").Name(), "KOI8-R");
  EXPECT_FALSE(TextEncoding("NO-SUCH-ENCODING").Known());
  // A byte that begins no character of the encoding shows nothing.
  const std::string broken = Encode("好", "GB18030").substr(0, 1) + "!";
  EXPECT_EQ(Decode(broken, TextEncoding("GB18030")), "!");
  // Controls never show: C0, DEL, and C1 from a stray byte in UTF-8 text.
  EXPECT_EQ(Decode("a\x01" "b\x7F" "c\x8F" "d\r\n", TextEncoding::kUtf8), "abcd\r\n");
}
