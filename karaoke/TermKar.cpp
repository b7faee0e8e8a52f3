#include "karaoke/TermKar.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "karaoke/TextEncoding.h"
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

}  // namespace

TermKar::TermKar(std::FILE* out, Style style, SongClock now)
    : mOut(out), mStyle(style), mNow(std::move(now)), mTextH(NewHandle(0)) {
  if (!mOut || !mTextH) throw VyrError(kErrNilPointer);
}

TermKar::~TermKar() { DisposeHandle(mTextH); }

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
  if (mStyle == Style::kAnsi && mDrawnLines > 0) Redraw();
}

void TermKar::SetText(const KarStamp& stamp, const char* textP, int32_t textLen) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  const int32_t len = std::max<int32_t>(textLen, 0);
  mText.assign(textP ? textP : "", textP ? len : 0);
  SetHandleSize(mTextH, static_cast<int32_t>(mText.size()));
  if (MemError() == kNoErr) BlockMoveData(mText.data(), *mTextH, static_cast<int32_t>(mText.size()));
  mLines.clear();
  int32_t begin = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(mText.size()); ++i) {
    if (!IsBreak(mText[i])) continue;
    mLines.push_back({begin, i});
    if (mText[i] == '\r' && i + 1 < static_cast<int32_t>(mText.size()) && mText[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  mLines.push_back({begin, static_cast<int32_t>(mText.size())});
  mSung.assign(mText.size(), false);
  mShown = true;
  mCurrent = -1;
  mPrinted = -1;
  if (mStyle == Style::kAnsi && mDrawnLines > 0) Redraw();
}

Handle TermKar::GetTextHandle() { return mTextH; }

void TermKar::HiliteText(const KarStamp& stamp, int16_t startSel, int16_t endSel) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  if (!mShown || startSel >= endSel) return;
  const int32_t size = static_cast<int32_t>(mText.size());
  const int32_t first = std::clamp<int32_t>(startSel, 0, size);
  const int32_t last = std::clamp<int32_t>(endSel, 0, size);
  if (first >= last) return;
  std::fill(mSung.begin() + first, mSung.begin() + last, true);
  for (size_t l = 0; l < mLines.size(); ++l)
    if (first < mLines[l].end || l + 1 == mLines.size()) {
      mCurrent = static_cast<int>(l);
      break;
    }
}

void TermKar::ShowHilitedText(const KarStamp& stamp) {
  if (!stamp.Current()) return;  // made for a song that has gone
  std::lock_guard lock(mLock);
  if (!mShown || mCurrent < 0) return;
  if (mStyle == Style::kAnsi) {
    Redraw();
    return;
  }
  if (mCurrent == mPrinted) return;
  mPrinted = mCurrent;
  const int64_t now = mNow ? mNow() : 0;
  Write("[" + FormatTime(now, true) + "] " + TrimRight(Render(mLines[mCurrent], false)) + "\n");
}

void TermKar::SetBeat(const KarStamp&, int32_t) {}

void TermKar::SetEncoding(TextEncoding encoding) {
  std::lock_guard lock(mLock);
  mDecoder = TextDecoder(encoding);
}

void TermKar::ShowTitles(const std::vector<std::string>& titles) {
  std::lock_guard lock(mLock);
  std::string out;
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
  const int filled = lengthUs > 0 ? static_cast<int>(std::clamp<int64_t>(posUs * kBarWidth / lengthUs, 0, kBarWidth)) : 0;
  std::string bar = kIndent + std::string("[") + std::string(filled, '#') + std::string(kBarWidth - filled, '-') +
                    "] " + FormatTime(posUs, false) + " / " + FormatTime(lengthUs, false);
  if (paused) bar += "  (paused)";
  const size_t room = LineRoom();
  if (room != SIZE_MAX) bar.resize(std::min(bar.size(), room + std::char_traits<char>::length(kIndent)));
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

std::string TermKar::Render(const Line& line, bool colours, size_t maxChars) const {
  std::string out;
  const char* colour = nullptr;
  size_t chars = 0;
  ForEachChar(mText.data() + line.begin, line.end - line.begin, mDecoder, [&](int32_t first, int, char32_t c) {
    if (c < 0x20 || !IsShownChar(c) || chars == maxChars) return;  // no control character reaches the terminal
    ++chars;
    if (colours) {
      const char* wanted = mSung[line.begin + first] ? kSungColour : kUnsungColour;
      if (wanted != colour) out += (colour = wanted);
    }
    AppendUtf8(c, &out);
  });
  if (colours && colour) out += kPlainColour;
  return out;
}

int TermKar::NextVisibleLine(int from) const {
  for (int l = from + 1; l < static_cast<int>(mLines.size()); ++l)
    for (int32_t i = mLines[l].begin; i < mLines[l].end; ++i)
      if (mText[i] != ' ') return l;
  return -1;
}

size_t TermKar::LineRoom() const {
  // A line that wrapped would throw the redrawing in place off by a line.
  winsize size{};
  if (ioctl(fileno(mOut), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return SIZE_MAX;
  const size_t used = std::char_traits<char>::length(kIndent) + 1;
  return size.ws_col > used ? size.ws_col - used : 1;
}

void TermKar::Redraw() {
  std::string current, next;
  if (mShown && mCurrent >= 0) {
    const size_t room = LineRoom();
    current = kIndent + Render(mLines[mCurrent], true, room);
    const int n = NextVisibleLine(mCurrent);
    if (n >= 0) next = kIndent + std::string(kNextColour) + Render(mLines[n], false, room) + kPlainColour;
  }
  std::string out;
  if (mDrawnLines > 1) out += "\033[" + std::to_string(mDrawnLines - 1) + "A";
  out += kEraseLine + current + "\n" + kEraseLine + next + "\n" + kEraseLine + mBar;
  mDrawnLines = 3;
  Write(out);
}

void TermKar::Write(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), mOut);
  std::fflush(mOut);
}
