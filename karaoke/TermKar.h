#pragma once
// The karaoke display on a terminal. On a terminal (ANSI style): the line being
// sung, its sung part in colour, the next line beneath and a position bar, all
// redrawn in place; a line wider than the terminal is broken into rows by the
// lyric line breaker (karaoke/LineBreaker.h), as the karaoke window breaks it. Elsewhere (plain style, for pipes and files): each line
// once, when its first syllable is sung, with its time in the song.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "karaoke/KarDisplay.h"

class TermKar : public KarDisplay {
 public:
  enum class Style { kAnsi, kPlain };
  /// The time in the song now, in microseconds: stamps the plain lines.
  using SongClock = std::function<int64_t()>;

  /// Writes to out (not owned). Any thread may call the operations; each call
  /// writes whole lines under one lock.
  TermKar(std::FILE* out, Style style, SongClock now);
  ~TermKar();
  TermKar(const TermKar&) = delete;
  TermKar& operator=(const TermKar&) = delete;

  /// Blanks the lines on display; the text kept for GetTextHandle stays.
  void ClearText(const KarStamp& stamp) override;
  void SetText(const KarStamp& stamp, const char* textP, int32_t textLen) override;
  Handle GetTextHandle() override;
  /// Marks the bytes between the two positions as sung (crossing positions
  /// mark nothing) and makes the line of the first of them the current line.
  void HiliteText(const KarStamp& stamp, int16_t startSel, int16_t endSel) override;
  /// ANSI: redraws the current and the next line; with nothing highlighted
  /// yet, the first line is the current one. Plain: prints the current line
  /// with its time, unless it is the line printed last.
  void ShowHilitedText(const KarStamp& stamp) override;
  /// Nothing: the position bar says where the song is.
  void SetBeat(const KarStamp& stamp, int32_t b) override;
  void SetEncoding(TextEncoding encoding) override;

  /// Prints the titles of the song about to play (bytes, decoded like the
  /// lyrics), one a line, above what follows.
  void ShowTitles(const std::vector<std::string>& titles);
  /// ANSI only: the position bar, times in microseconds.
  void ShowPosition(int64_t posUs, int64_t lengthUs, bool paused);
  /// Ends the lines drawn in place, so that what follows starts on a line of its own.
  void Finish();
  /// ANSI: the terminal's width in columns, instead of asking the terminal (0: ask it).
  void SetColumns(int columns);

  /// "m:ss" of t microseconds, or "m:ss.cc" with hundredths; from an hour on
  /// "h:mm:ss" (or "h:mm:ss.cc").
  static std::string FormatTime(int64_t us, bool hundredths);

 private:
  struct Line {
    int32_t begin;  // byte range of the text last set, line breaks excluded
    int32_t end;
  };
  /// The line's characters, the sung ones in colour when colours.
  std::string Render(const Line& line, bool colours) const;
  /// The line on rows of at most room characters (BreakLine, one cell a character).
  std::vector<std::string> Rows(const Line& line, bool colours, size_t room) const;
  /// ANSI: how many characters a line may show without wrapping on the terminal.
  size_t LineRoom() const;
  int NextVisibleLine(int from) const;
  void Redraw();
  void Write(const std::string& s);

  std::FILE* mOut;
  const Style mStyle;
  const SongClock mNow;
  std::mutex mLock;
  Handle mTextH;  // the bytes last set
  std::string mText;
  TextDecoder mDecoder{TextEncoding::kUtf8};
  std::vector<Line> mLines;
  std::vector<bool> mSung;     // per byte
  bool mShown = false;         // false after ClearText
  int mCurrent = -1;           // line of the last highlight
  int mPrinted = -1;           // plain: line printed last
  std::string mBar;            // ANSI: the position bar
  int mDrawnLines = 0;         // ANSI: rows drawn in place, the cursor on the last
  int mColumns = 0;            // ANSI: the terminal's width when given, else 0
};
