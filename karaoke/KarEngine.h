#pragma once
// The karaoke engine: loads a song's lyrics and titles before it plays, then,
// as a listener of the playback engine, shows the paragraph being sung and
// highlights each syllable when its karaoke message arrives; a format-1 song's
// next paragraph is shown a lead time before it is sung (PageTurn.h), from
// the start of the count-in into it when it has one (CountIn.h). After a
// move of the song (a seek, a start over) it shows the screen of the new place
// with the syllables dated at or before it highlighted; after a stop, the start.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "karaoke/CountIn.h"
#include "karaoke/KarDisplay.h"
#include "karaoke/KarParagraph.h"
#include "karaoke/PageTurn.h"
#include "lyrics/KarLyrics.h"
#include "platform/LBroadcaster.h"
#include "platform/UHandle.h"
#include "song/IndSong.h"
#include "song/KaraokeRecord.h"
#include "song/TempoMap.h"

class KarEngine : public LListener {
 public:
  /// Registers on both channels of the playback engine, which must be
  /// initialised ('asrt' otherwise); no song and no display yet.
  KarEngine();

  /// The display to draw on (not owned); nil skips every display call.
  void SetDisplay(KarDisplay* d) { mDisplay = d; }

  /// msg_KaraokeReady drains the karaoke box; msg_PlayerStateChanged returns to the start once the player
  /// is inactive, unless the start is on display with nothing highlighted;
  /// msg_PositionChanged tells the display the beat within the measure, and
  /// turns the page when the position has reached a page turn's lead window.
  void ListenToMessage(int32_t inMessage, void* ioParam) override;

  /// Loads song's lyrics and titles (format 1, or words found by the fallback:
  /// into titles too), sets the display's encoding for the song and shows the
  /// start: paragraph 0, or the titles for format 1 and the fallback. True
  /// when the lyrics text is not empty. 'asrt' for a nil song. A format-1 song
  /// with fewer than three tracks from its file and no words found by the
  /// fallback has no lyrics: false, the display cleared, titles untouched and
  /// its karaoke messages ignored.
  int16_t Preload(IndSong* song, KarTitles& titles);
  /// Back to the start of the lyrics: queued karaoke messages discarded, then
  /// paragraph 0 or (format 1) the titles on display.
  void Reset();
  /// Forgets the loaded song: no lyrics, no titles, format -1, display cleared.
  void Clear();
  /// Processes every queued karaoke message, when they belong to the loaded
  /// song: a syllable highlights, a jump redraws the screen of its date.
  void Flush();

  /// The encoding the lyrics of the songs loaded from now on are decoded in,
  /// instead of the one detected for each (lyrics/LyricsEncoding.h);
  /// nullopt: the detected one.
  void SetEncodingChoice(std::optional<TextEncoding> choice);
  /// The loaded song's lyrics from now on decoded in encoding: the text on
  /// display is drawn again with its highlights.
  void ChangeEncoding(const TextEncoding& encoding);
  /// The encoding of the loaded song's lyrics, and the one detected for them.
  TextEncoding GetEncoding();
  TextEncoding GetDetectedEncoding();

  /// The lyrics text of the loaded song: LF turned into CR, no terminator.
  /// Read it on the thread that loads songs, while nothing plays.
  const UHandle& GetText() const { return mTextH; }
  /// The page turns of the loaded song (none but for format 1). Read it on
  /// the thread that loads songs, while nothing plays.
  const PageTurns& GetPageTurns() const { return mTurns; }
  /// The count-ins of the loaded song (CountIn.h); none without words. Any thread.
  CountIns GetCountIns();
  /// Paragraph start of the paragraph on display.
  int16_t GetTextPos();
  /// The real time in us from now until the next page turn of the song that
  /// plays, at the tempo now in force; none while paused or with no turn to
  /// come. The background thread wakes for it.
  std::optional<int64_t> UsUntilPageTurn();

 private:
  // What one step decided to show, drawn once the lock is released: the
  // display may wait for the user-interface thread, which may be waiting for
  // the lock to load a song.
  struct Drawing {
    enum class Kind { kClear, kSet, kHilite, kHilites, kShow };
    struct Op {
      Kind kind;
      std::string text;  // kSet
      HiliteRange range{};  // kHilite
      std::vector<HiliteRange> ranges{};  // kHilites
    };
    KarStamp stamp;
    std::vector<Op> ops;
  };

  // A karaoke record of the song and the date it is sung at.
  struct DatedSyllable {
    int32_t date;
    KaraokePrmRec rec;
  };
  /// Every karaoke record the engine will send while song plays, in the order
  /// it sends them.
  static std::vector<DatedSyllable> SyllablesByDate(const IndSong* song);

  void ClearLocked(Drawing& d);
  void ResetLocked(Drawing& d);
  /// The start screen (the titles for format 1, else paragraph 0), nothing highlighted.
  void ShowStart(Drawing& d);
  /// The screen playing from the start would show at date: highlights and all.
  void JumpTo(int32_t date, Drawing& d);
  void DisplayParagraph0(int32_t startPos, Drawing& d);
  void DisplayParagraph1(int32_t startPos, Drawing& d);
  // Where a record's syllable lies in the paragraph on display, before the
  // display text's inserted line feeds.
  struct ShownRange {
    int32_t left, right;
  };
  ShownRange OnScreen(const KaraokePrmRec& rec) const;
  /// Highlights the syllable of rec and brings it into view.
  void MoveHilite(const KaraokePrmRec& rec, Drawing& d);
  /// The next paragraph, nothing highlighted, when the position is in the
  /// lead window of its turn.
  void TurnPageAhead();
  /// Shows the paragraph turn leads to, nothing of it highlighted.
  void ShowTurned(const PageTurn& turn, Drawing& d);
  /// The turn whose lead window holds date; none outside every lead window.
  std::optional<PageTurn> TurnAt(int32_t date) const;
  void ProcessMessage(int32_t textLen, const unsigned char* textP, Drawing& d);
  void ProcessEvent(int32_t textLen, const unsigned char* textP, Drawing& d);
  void ShowText(const UHandle& text, Drawing& d);
  void ShowNothing(Drawing& d);
  /// Moves the generation on: calls still in flight for the old one are dropped.
  void NextGeneration(Drawing& d);
  void Draw(const Drawing& d);

  // Guards the fields from mCurSongRef to mShownText: Preload and Reset rewrite
  // them on the transport thread while the background thread flushes. Never
  // held across a display call.
  std::mutex mLock;
  IndSong* mCurSongRef = nullptr;  // not owned
  // The format whose screens the lyrics follow (LyricsDisplayFormat); -1 when
  // nothing is loaded.
  int16_t mFileFormat = -1;
  UHandle mTextH;  // the lyrics text
  int16_t mTextPos = 0;  // paragraph start on display
  KarTitles mTitles;
  std::vector<DatedSyllable> mSyllables;  // of mCurSongRef, by date
  std::optional<TempoMap> mTimes;         // of mCurSongRef, when it turns pages
  PageTurns mTurns;                       // of mCurSongRef, format 1 only
  CountIns mCountIns;                     // of mCurSongRef
  // The paragraph the page was turned from ahead of the singing: a syllable of
  // it whose message comes late is not drawn back over the new page.
  int16_t mTurnedFrom = -1;
  // The start screen is on display with nothing highlighted: a stop has
  // nothing to undo.
  bool mAtStart = true;
  // The text last handed to the display, which highlights are mapped on, and
  // the highlights given since, to draw it again in another encoding.
  UHandle mShownText;
  std::vector<HiliteRange> mShownHilites;
  bool mTextShown = false;  // false after the display was cleared
  std::optional<TextEncoding> mEncodingChoice;
  TextEncoding mEncoding = TextEncoding::kUtf8;
  TextEncoding mDetectedEncoding = TextEncoding::kUtf8;
  // Counts song changes and resets; moved on under mLock, read by displays
  // from any thread. Display calls carry it.
  std::atomic<uint32_t> mGeneration{0};

  KarDisplay* mDisplay = nullptr;  // not owned; set once before playback
};
