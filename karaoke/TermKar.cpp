/*
 * Shows karaoke text on a terminal stream. SetText splits a page into lines, HiliteText marks
 * bytes as sung and picks the current line, and ShowHilitedText then puts the result out, so it
 * has to come last. In the ANSI style the current line, the next one and a position bar form a
 * block that Redraw paints over in place; otherwise a line is printed once, with its time, when it
 * becomes current. mDrawnLines remembers the block's height, with 0 meaning that no block is there
 * to paint over. Calls stamped for a song that has gone are dropped.
 */
#include "karaoke/TermKar.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "karaoke/LineBreaker.h"
#include "lyrics/TextEncoding.h"
#include "platform/Handles.h"
#include "platform/VyrError.h"

namespace {

constexpr const char* kSungColour = "\033[1;33m";    // bold yellow
constexpr const char* kUnsungColour = "\033[32m";    // green
constexpr const char* kNextColour = "\033[2m";       // dim
constexpr const char* kTitleColour = "\033[1m";      // bold
constexpr const char* kPlainColour = "\033[0m";
constexpr const char* kEraseLine = "\r\033[2K";
constexpr int kBarWidth = 30;
constexpr const char* kIndent = "  ";

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Cell {
  std::string utf8;  // one character
  bool sung;
  bool space;
};

/// The characters of text's bytes [begin, end) that may reach the terminal.
std::vector<Cell> Cells(const std::string& text, const std::vector<bool>& sung, int32_t begin, int32_t end,
                        const TextDecoder& decoder) {
  std::vector<Cell> cells;
  ForEachChar(text.data() + begin, end - begin, decoder, [&](int32_t first, int, char32_t c) {
    if (c < 0x20 || !IsShownChar(c)) return;  // no control character reaches the terminal
    // first counts from begin while sung covers the whole text, hence the sum. A character of
    // several bytes takes the flag of its first byte.
    cells.push_back({{}, sung[begin + first], c == U' '});
    AppendUtf8(c, &cells.back().utf8);
  });
  return cells;
}

/// Cells [begin, end), the sung ones in colour when colours.
std::string Paint(const std::vector<Cell>& cells, size_t begin, size_t end, bool colours) {
  std::string out;
  const char* colour = nullptr;
  for (size_t i = begin; i < end; ++i) {
    if (colours) {
      const char* wanted = cells[i].sung ? kSungColour : kUnsungColour;
      // Comparing pointers is enough, since both sides come from the same two constants; the
      // escape is written only where the colour changes.
      if (wanted != colour) out += (colour = wanted);
    }
    out += cells[i].utf8;
  }
  if (colours && colour) out += kPlainColour;
  return out;
}

}  // namespace

TermKar::TermKar(std::FILE* out, Style style, SongClock now)
    : mOut(out), mStyle(style), mNow(std::move(now)), mTextH(NewHandle(0)) {
  if (!mOut || !mTextH) throw VyrError(kErrNilPointer);
}

TermKar::~TermKar() { DisposeHandle(mTextH); }

// Fractions are cut, not rounded: 3,723,450,000 us is 372345 hundredths, so 3723 seconds, shown as
// 1:02:03, or 1:02:03.45 with hundredths.
std::string TermKar::FormatTime(int64_t us, bool hundredths) {
  if (us < 0) us = 0;
  const int64_t centis = us / 10000;
  const int64_t seconds = centis / 100;
  char text[48];
  // From an hour on, hours first: a song can last years.
  const int n = seconds >= 3600
                    ? std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                                    static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60))
                    : std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                                    static_cast<long long>(seconds % 60));
  if (hundredths) std::snprintf(text + n, sizeof text - n, ".%02lld", static_cast<long long>(centis % 100));
  return text;
}

void TermKar::ClearText(const KarStamp& stamp) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  mShown = false;
  mCurrent = -1;
  // With mShown false, Redraw blanks the lyric rows and keeps the bar. Before the first drawing
  // there is nothing to blank.
  if (mStyle == Style::kAnsi && mDrawnLines > 0) Redraw();
}

void TermKar::SetText(const KarStamp& stamp, const char* textP, int32_t textLen) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  const int32_t len = std::max<int32_t>(textLen, 0);
  mText.assign(textP ? textP : "", textP ? len : 0);
  SetHandleSize(mTextH, static_cast<int32_t>(mText.size()));
  // The handle gets its copy only if the resize worked; drawing reads mText and does not depend on
  // it.
  if (MemError() == kNoErr) BlockMoveData(mText.data(), *mTextH, static_cast<int32_t>(mText.size()));
  mLines.clear();
  int32_t begin = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(mText.size()); ++i) {
    if (!IsBreak(mText[i])) continue;
    mLines.push_back({begin, i});
    // CR LF counts as one break, a lone CR or LF as one too: "ab\r\ncd" gives the lines [0, 2) and
    // [4, 6).
    if (mText[i] == '\r' && i + 1 < static_cast<int32_t>(mText.size()) && mText[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  // The rest after the last break is a line even when empty, so mLines has at least one entry
  // after SetText.
  mLines.push_back({begin, static_cast<int32_t>(mText.size())});
  mSung.assign(mText.size(), false);
  mShown = true;
  mCurrent = -1;
  // Otherwise a new page's line could pass for the one already printed, as both may have the same
  // index.
  mPrinted = -1;
  if (mStyle == Style::kAnsi && mDrawnLines > 0) Redraw();
}

Handle TermKar::GetTextHandle() { return mTextH; }

// Positions are bytes of the text given to SetText. Marks only add up until the next SetText, and
// nothing is drawn here.
void TermKar::HiliteText(const KarStamp& stamp, int16_t startSel, int16_t endSel) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  if (!mShown || startSel >= endSel) return;
  const int32_t size = static_cast<int32_t>(mText.size());
  const int32_t first = std::clamp<int32_t>(startSel, 0, size);
  const int32_t last = std::clamp<int32_t>(endSel, 0, size);
  if (first >= last) return;
  std::fill(mSung.begin() + first, mSung.begin() + last, true);
  // The first line ending after the selection's start becomes current. With lines [0, 2) and [4,
  // 6), a start at 2, on the break, selects the second; the last line takes whatever is left.
  for (size_t l = 0; l < mLines.size(); ++l)
    if (first < mLines[l].end || l + 1 == mLines.size()) {
      mCurrent = static_cast<int>(l);
      break;
    }
}

void TermKar::ShowHilitedText(const KarStamp& stamp) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  if (!mShown) return;
  if (mStyle == Style::kAnsi) {
    // A page shown before any of it is sung (turned ahead): its first line is
    // the one to read next.
    if (mCurrent < 0) mCurrent = NextVisibleLine(-1);
    // mCurrent is still negative when the page holds nothing but blanks, and then the old drawing
    // stays.
    if (mCurrent >= 0) Redraw();
    return;
  }
  if (mCurrent < 0) return;
  // Later syllables of the same line print nothing more, as the whole line went out with its first
  // one.
  if (mCurrent == mPrinted) return;
  mPrinted = mCurrent;
  const int64_t now = mNow ? mNow() : 0;
  Write("[" + FormatTime(now, true) + "] " + TrimRight(Render(mLines[mCurrent], false)) + "\n");
}

void TermKar::SetBeat(const KarStamp&, int32_t) {}

void TermKar::SetEncoding(TextEncoding encoding) {
  std::lock_guard lock(mLock);
  // mText keeps the undecoded bytes, so the new encoding applies from the next drawing without a
  // new SetText.
  mDecoder = TextDecoder(encoding);
}

void TermKar::ShowTitles(const std::vector<std::string>& titles) {
  std::lock_guard lock(mLock);
  std::string out;
  // The cursor rests at the end of the bar, so a line feed has to leave that row before titles are
  // written. Zeroing mDrawnLines then makes the next block start below them.
  if (mStyle == Style::kAnsi && mDrawnLines > 0) out += "\n";
  mDrawnLines = 0;
  for (const std::string& title : titles) {
    std::string decoded;
    ForEachChar(title.data(), static_cast<int32_t>(title.size()), mDecoder, [&](int32_t, int, char32_t c) {
      if (c >= 0x20 && IsShownChar(c)) AppendUtf8(c, &decoded);
    });
    if (mStyle == Style::kAnsi)
      out += kIndent + std::string(kTitleColour) + decoded + kPlainColour + "\n";
    else
      out += decoded + "\n";
  }
  Write(out);
}

void TermKar::ShowPosition(int64_t posUs, int64_t lengthUs, bool paused) {
  if (mStyle != Style::kAnsi) return;
  std::lock_guard lock(mLock);
  // Multiplying first keeps the integer division useful: 45 s of 180 s is 45 * 30 / 180 = 7 marks
  // of 30. An unknown length gives an empty bar.
  const int filled = lengthUs > 0 ? static_cast<int>(std::clamp<int64_t>(posUs * kBarWidth / lengthUs, 0, kBarWidth)) : 0;
  std::string bar = kIndent + std::string("[") + std::string(filled, '#') + std::string(kBarWidth - filled, '-') +
                    "] " + FormatTime(posUs, false) + " / " + FormatTime(lengthUs, false);
  if (paused) bar += "  (paused)";
  const size_t room = LineRoom();
  // bar already contains the indent, which LineRoom leaves out, so its length is added back.
  // SIZE_MAX is excluded because that sum would wrap around.
  if (room != SIZE_MAX) bar.resize(std::min(bar.size(), room + std::char_traits<char>::length(kIndent)));
  // Skips the redraw while the bar reads the same, unless no block is on screen yet.
  if (bar == mBar && mDrawnLines > 0) return;
  mBar = bar;
  Redraw();
}

void TermKar::Finish() {
  std::lock_guard lock(mLock);
  if (mStyle == Style::kAnsi && mDrawnLines > 0) Write("\n");
  mDrawnLines = 0;
  mBar.clear();
}

std::string TermKar::Render(const Line& line, bool colours) const {
  const std::vector<Cell> cells = Cells(mText, mSung, line.begin, line.end, mDecoder);
  return Paint(cells, 0, cells.size(), colours);
}

std::vector<std::string> TermKar::Rows(const Line& line, bool colours, size_t room) const {
  const std::vector<Cell> cells = Cells(mText, mSung, line.begin, line.end, mDecoder);
  std::vector<bool> spaces(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) spaces[i] = cells[i].space;
  // Every character takes one cell.
  const auto cellCount = [](int from, int to) { return double(to - from); };
  std::vector<std::string> rows;
  // Rows are cut by cells before Paint adds escapes, so colour codes take no room, and each row
  // sets and resets its own colour.
  for (const RowSpan& row : BreakLine(spaces, cellCount, double(room)))
    rows.push_back(Paint(cells, size_t(row.begin), size_t(row.end), colours));
  return rows;
}

// Passing -1 searches from the first line; -1 comes back when no later line has anything but
// spaces.
int TermKar::NextVisibleLine(int from) const {
  for (int l = from + 1; l < static_cast<int>(mLines.size()); ++l)
    for (int32_t i = mLines[l].begin; i < mLines[l].end; ++i)
      if (mText[i] != ' ') return l;
  return -1;
}

void TermKar::SetColumns(int columns) {
  std::lock_guard lock(mLock);
  // 0 leaves the width to the terminal, which LineRoom asks at each drawing.
  mColumns = std::max(columns, 0);
}

size_t TermKar::LineRoom() const {
  // A row that the terminal wrapped would throw the redrawing in place off by a row.
  size_t columns = static_cast<size_t>(mColumns);
  winsize size{};
  if (columns == 0 && ioctl(fileno(mOut), TIOCGWINSZ, &size) == 0) columns = size.ws_col;
  if (columns == 0) return SIZE_MAX;
  // One column beyond the indent stays free: 80 columns leave 77 for text.
  const size_t used = std::char_traits<char>::length(kIndent) + 1;
  // At least 1, so the unsigned subtraction cannot wrap on a very narrow terminal.
  return columns > used ? columns - used : 1;
}

// The caller must hold mLock. The cursor is expected on the bar's row and is left there again.
void TermKar::Redraw() {
  std::vector<std::string> rows;
  if (mShown && mCurrent >= 0) {
    const size_t room = LineRoom();
    for (const std::string& row : Rows(mLines[mCurrent], true, room)) rows.push_back(kIndent + row);
    const int n = NextVisibleLine(mCurrent);
    if (n >= 0)
      for (const std::string& row : Rows(mLines[n], false, room))
        rows.push_back(kIndent + std::string(kNextColour) + row + kPlainColour);
    else
      rows.emplace_back();
  } else {
    // Two blank rows match a one-row line and its successor, so the bar usually keeps its place.
    rows.resize(2);
  }
  std::string out;
  // From the bar to the top row is one less than the height: a block of 3 rows needs 2 steps up.
  if (mDrawnLines > 1) out += "\033[" + std::to_string(mDrawnLines - 1) + "A";
  for (const std::string& row : rows) out += kEraseLine + row + "\n";
  out += kEraseLine + mBar;
  const int drawn = static_cast<int>(rows.size()) + 1;
  // Going from 5 rows to 3 leaves two old rows under the bar; this erases from the cursor, at the
  // bar's end, downwards.
  if (drawn < mDrawnLines) out += "\033[J";  // the rows of a taller drawing left beneath
  mDrawnLines = drawn;
  Write(out);
}

void TermKar::Write(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), mOut);
  // The bar ends without a line feed, so a line-buffered stream would hold it back.
  std::fflush(mOut);
}
