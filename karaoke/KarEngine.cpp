#include "karaoke/KarEngine.h"

#include <algorithm>
#include <cstring>

#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "karaoke/KarParagraph.h"
#include "lyrics/LyricsEncoding.h"
#include "melody/SungWords.h"
#include "platform/VyrError.h"
#include "song/KaraokeRecord.h"
#include "song/TrackCursor.h"

namespace {

// Growth steps of the lyrics text and of a display text.
constexpr int32_t kTextSlot = 256;
constexpr int32_t kDisplaySlot = 512;
// Room for one message of the karaoke box; longer ones are discarded by the box.
constexpr int32_t kMessageRoom = 256;

const unsigned char* Bytes(const UHandle& h) { return reinterpret_cast<const unsigned char*>(*h.mMacH); }

HiliteRange ToRange(HiliteSpan span) {
  return {static_cast<int16_t>(std::min<int32_t>(span.start, INT16_MAX)),
          static_cast<int16_t>(std::min<int32_t>(span.end, INT16_MAX))};
}

}  // namespace

KarEngine::KarEngine() {
  mTextH.mSlotSize = kTextSlot;
  MIDIPlayer_AddListener(this);
  MIDIPlayer_AddKaraokeListener(this);
}

void KarEngine::ListenToMessage(int32_t inMessage, void*) {
  switch (inMessage) {
    case msg_KaraokeReady:
      Flush();
      break;
    case msg_PlayerStateChanged:
      if (!MIDIPlayer_Active()) {
        Drawing d;
        {
          std::lock_guard lock(mLock);
          if (!mAtStart) ResetLocked(d);
        }
        Draw(d);
      }
      break;
    case msg_PositionChanged:
      if (mDisplay) {
        const int64_t t = MIDIPlayer_GetTime();
        const int64_t m = MIDIPlayer_GetMeasureLen();
        // The remainder keeps the sign of t: -1 (not playing) gives 0 or less.
        mDisplay->SetBeat(KarStamp(mGeneration.load(), &mGeneration),
                          m > 0 ? static_cast<int32_t>((t % m) * 100 / m) : 0);
      }
      TurnPageAhead();
      break;
    default:
      break;
  }
}

int16_t KarEngine::Preload(IndSong* song, KarTitles& titles) {
  VyrAssert(song != nullptr);
  // Read from the song before the lock: the background thread never waits
  // for the tracks to be scanned.
  UHandle text;
  text.mSlotSize = kTextSlot;
  KarTitles found;
  const bool loaded = LoadLyricsText(song, &text, &found);
  std::vector<DatedSyllable> syllables = loaded ? SyllablesByDate(song) : std::vector<DatedSyllable>{};
  // Only format 1 turns pages (the other formats keep the whole text on
  // display): a song without a page to turn is walked no further here.
  const int16_t format = LyricsDisplayFormat(song);
  // The detector reads all the text and titles the song has, whatever its format shows.
  const TextEncoding detected = SongLyricsEncoding(song, text, found);
  CountIns countIns = loaded ? CountIns::Of(*song, SungWordsOf(*song, detected)) : CountIns{};
  std::optional<TempoMap> times;
  PageTurns turns;
  if (loaded && format == 1 && !syllables.empty()) {
    times.emplace(*song);
    std::vector<PageTurns::Syllable> dated;
    dated.reserve(syllables.size());
    for (const DatedSyllable& s : syllables) dated.push_back({s.date, s.rec.prgrNum});
    turns = PageTurns(dated, *times, song->GetDivision(), &countIns);
  }

  Drawing d;
  int16_t hasText = 0;
  TextEncoding encoding = detected;
  UHandle screens;
  screens.mSlotSize = kDisplaySlot;
  {
    std::lock_guard lock(mLock);
    ClearLocked(d);
    mFileFormat = format;
    if (loaded) {
      mTextH.Append(text.mLength, *text.mMacH);
      if (mFileFormat == 1) {
        titles = found;
        mTitles = found;
      }
      ResetLocked(d);
      mCurSongRef = song;
      mSyllables = std::move(syllables);
      mTimes = std::move(times);
      mTurns = std::move(turns);
      mCountIns = std::move(countIns);
      hasText = mTextH.mLength > 0;
    }
    mDetectedEncoding = detected;
    mEncoding = encoding = SongTextEncoding(mEncodingChoice, detected);
    if (mFileFormat == 1) AppendEveryParagraph1(Bytes(mTextH), mTextH.mLength, &screens);
    else AppendParagraph0(Bytes(mTextH), mTextH.mLength, 0, &screens);
  }
  // Before anything of the new song is drawn.
  if (mDisplay) {
    mDisplay->SetEncoding(encoding);
    mDisplay->SetSongScreens(reinterpret_cast<const char*>(*screens.mMacH), screens.mLength);
  }
  Draw(d);
  return hasText;
}

void KarEngine::SetEncodingChoice(std::optional<TextEncoding> choice) {
  std::lock_guard lock(mLock);
  mEncodingChoice = std::move(choice);
}

void KarEngine::ChangeEncoding(const TextEncoding& encoding) {
  Drawing d;
  {
    std::lock_guard lock(mLock);
    mEncoding = encoding;
    d.stamp = KarStamp(mGeneration.load(), &mGeneration);
    if (mDisplay && mTextShown) {
      const auto* bytes = reinterpret_cast<const char*>(*mShownText.mMacH);
      d.ops.push_back({Drawing::Kind::kSet, std::string(bytes, static_cast<std::size_t>(mShownText.mLength))});
      d.ops.push_back({Drawing::Kind::kHilites, {}, {}, mShownHilites});
    }
  }
  if (mDisplay) mDisplay->SetEncoding(encoding);
  Draw(d);
}

TextEncoding KarEngine::GetEncoding() {
  std::lock_guard lock(mLock);
  return mEncoding;
}

TextEncoding KarEngine::GetDetectedEncoding() {
  std::lock_guard lock(mLock);
  return mDetectedEncoding;
}

void KarEngine::Clear() {
  Drawing d;
  {
    std::lock_guard lock(mLock);
    ClearLocked(d);
  }
  Draw(d);
}

void KarEngine::Reset() {
  Drawing d;
  {
    std::lock_guard lock(mLock);
    ResetLocked(d);
  }
  Draw(d);
}

CountIns KarEngine::GetCountIns() {
  std::lock_guard lock(mLock);
  return mCountIns;
}

int16_t KarEngine::GetTextPos() {
  std::lock_guard lock(mLock);
  return mTextPos;
}

void KarEngine::ClearLocked(Drawing& d) {
  ResetLocked(d);
  // Forgetting the song too keeps a later song at the same address from being
  // taken for it.
  mCurSongRef = nullptr;
  mSyllables.clear();
  mTimes.reset();
  mTurns = PageTurns{};
  mCountIns = CountIns{};
  mTitles.numTitles = 0;
  mTextH.SetSize(0);
  mFileFormat = -1;
  ShowNothing(d);
}

void KarEngine::ResetLocked(Drawing& d) {
  NextGeneration(d);
  ShowNothing(d);
  if (XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer()) box->SetEmpty();
  ShowStart(d);
}

void KarEngine::ShowStart(Drawing& d) {
  mTextPos = 0;
  mTurnedFrom = -1;
  if (mFileFormat == 1) {
    if (mDisplay) {
      UHandle titles;
      titles.mSlotSize = kDisplaySlot;
      GetTitleText(&mTitles, &titles);
      ShowText(titles, d);
    }
  } else {
    DisplayParagraph0(0, d);
  }
  mAtStart = true;
}

std::vector<KarEngine::DatedSyllable> KarEngine::SyllablesByDate(const IndSong* song) {
  // From every track, as the engine plays them: a file may hold karaoke
  // events of its own beside the karaoke track.
  std::vector<DatedSyllable> out;
  for (int16_t t = 0; t < song->GetNumTracks(); ++t) {
    const IndTrack* track = song->GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      if (e.mStatus == 0xFF && IsKaraokeEvent(e.DataPtr(), e.mDataLen))
        out.push_back({e.mDate, KaraokePrmRecFromBytes(e.DataPtr() + kKaraokeRecordOffset)});
    }
  }
  // Stable: at one date the engine plays the tracks in order.
  std::stable_sort(out.begin(), out.end(),
                   [](const DatedSyllable& a, const DatedSyllable& b) { return a.date < b.date; });
  return out;
}

void KarEngine::JumpTo(int32_t date, Drawing& d) {
  mTurnedFrom = -1;
  // In a lead window the page playing on would show is the next one, unsung.
  if (const std::optional<PageTurn> turn = TurnAt(date)) {
    ShowTurned(*turn, d);
    return;
  }
  const auto past = std::upper_bound(mSyllables.begin(), mSyllables.end(), date,
                                     [](int32_t t, const DatedSyllable& s) { return t < s.date; });
  const auto sung = static_cast<int32_t>(past - mSyllables.begin());
  if (sung == 0) {
    if (!mAtStart) ShowStart(d);
    return;
  }
  // Playing on from the start, each syllable whose paragraph differs from the
  // one on display draws its paragraph afresh: only the last run of one
  // paragraph keeps its highlights. Format 0 keeps the whole text throughout.
  int32_t first = 0;
  if (mFileFormat == 1) {
    const int16_t paragraph = mSyllables[static_cast<size_t>(sung - 1)].rec.prgrNum;
    first = sung - 1;
    while (first > 0 && mSyllables[static_cast<size_t>(first - 1)].rec.prgrNum == paragraph) --first;
    // The start's paragraph start is 0: a run of paragraph 0 from the first
    // syllable is highlighted on the titles.
    if (first == 0 && paragraph == 0) ShowStart(d);
    else DisplayParagraph1(paragraph, d);
  } else {
    DisplayParagraph0(0, d);
  }
  mAtStart = false;
  if (!mDisplay) return;
  const ShownTextMap map(Bytes(mShownText), mShownText.mLength);
  Drawing::Op hilites{Drawing::Kind::kHilites, {}};
  for (int32_t i = first; i < sung; ++i) {
    const ShownRange r = OnScreen(mSyllables[static_cast<size_t>(i)].rec);
    hilites.ranges.push_back(ToRange(map.Map(r.left, r.right)));
  }
  mShownHilites.insert(mShownHilites.end(), hilites.ranges.begin(), hilites.ranges.end());
  d.ops.push_back(std::move(hilites));
  d.ops.push_back({Drawing::Kind::kShow, {}});
}

void KarEngine::NextGeneration(Drawing& d) {
  const uint32_t next = mGeneration.load() + 1;
  mGeneration.store(next, std::memory_order_release);
  d.stamp = KarStamp(next, &mGeneration);
}

void KarEngine::Flush() {
  XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
  if (!box) return;
  unsigned char message[kMessageRoom];
  for (;;) {
    Drawing d;
    {
      // Checked for every message: a song change or a reset may come between
      // two of them, while this thread waits for the display.
      std::lock_guard lock(mLock);
      // Without a loaded song, or while the engine plays another one, the
      // messages stay in the box; a song start or a reset empties it.
      if (!mCurSongRef || MIDIPlayer_GetSong() != mCurSongRef) return;
      if (!box->HasMessage()) return;
      d.stamp = KarStamp(mGeneration.load(), &mGeneration);
      int32_t len = 0;
      if (box->GetMessageA(kMessageRoom, len, message)) ProcessMessage(len, message, d);
    }
    Draw(d);
  }
}

void KarEngine::ProcessMessage(int32_t textLen, const unsigned char* textP, Drawing& d) {
  if (textLen == kKaraokeJumpLen && textP[0] == kKaraokeJumpKind) {
    int32_t date;
    std::memcpy(&date, textP + 1, sizeof date);
    JumpTo(date, d);
    return;
  }
  ProcessEvent(textLen, textP, d);
}

void KarEngine::ProcessEvent(int32_t textLen, const unsigned char* textP, Drawing& d) {
  VyrAssert(textLen == kKaraokeMsgLen);
  const KaraokePrmRec rec = KaraokePrmRecFromBytes(textP + 1);
  if (mFileFormat == 1 && rec.prgrNum != mTextPos) {
    // Told after its page was turned ahead (a late alarm): the new page stays.
    if (rec.prgrNum == mTurnedFrom) return;
    DisplayParagraph1(rec.prgrNum, d);
  }
  MoveHilite(rec, d);
}

std::optional<PageTurn> KarEngine::TurnAt(int32_t date) const {
  if (mFileFormat != 1 || !mTimes || date < 0) return std::nullopt;
  return mTurns.Within(mTimes->NsAt(date), MIDIPlayer_GetTempoScale());
}

void KarEngine::ShowTurned(const PageTurn& turn, Drawing& d) {
  DisplayParagraph1(turn.to, d);
  mTurnedFrom = turn.from;
  // Nothing highlighted: a display that follows the highlight shows the page's start.
  if (mDisplay) d.ops.push_back({Drawing::Kind::kShow, {}});
}

void KarEngine::TurnPageAhead() {
  const int32_t now = MIDIPlayer_GetTime();
  if (now < 0) return;
  Drawing d;
  {
    std::lock_guard lock(mLock);
    if (!mCurSongRef || MIDIPlayer_GetSong() != mCurSongRef) return;
    const std::optional<PageTurn> turn = TurnAt(now);
    // Only from the page sung before it: once turned, or after a move that
    // showed another page, there is nothing to turn.
    if (!turn || mTextPos != turn->from || !mTextShown) return;
    d.stamp = KarStamp(mGeneration.load(), &mGeneration);
    ShowTurned(*turn, d);
  }
  Draw(d);
}

std::optional<int64_t> KarEngine::UsUntilPageTurn() {
  if (!MIDIPlayer_Playing() || MIDIPlayer_Paused()) return std::nullopt;
  const int32_t now = MIDIPlayer_GetTime();
  const int16_t percent = std::max<int16_t>(MIDIPlayer_GetTempoScale(), 1);
  if (now < 0) return std::nullopt;
  std::lock_guard lock(mLock);
  if (!mCurSongRef || !mTimes || MIDIPlayer_GetSong() != mCurSongRef) return std::nullopt;
  const int64_t nowNs = mTimes->NsAt(now);
  const std::optional<int64_t> turnNs = mTurns.NextTurnNs(nowNs, percent);
  if (!turnNs) return std::nullopt;
  // The position moves by whole ticks: the turn is seen at the first tick at or past it.
  const int64_t songNs = mTimes->NsAt(mTimes->TickAt(*turnNs)) - nowNs;
  constexpr int64_t kNsPerUs = 1000;
  return (songNs * 100 / percent + kNsPerUs - 1) / kNsPerUs;
}

KarEngine::ShownRange KarEngine::OnScreen(const KaraokePrmRec& rec) const {
  if (mFileFormat == 1) return {rec.relPosLeft, rec.relPosRight};
  // The whole text is on display: a syllable lies at its paragraph's start
  // plus its offset, not at the offset alone once a '\' has been met.
  return {rec.prgrNum + rec.relPosLeft, rec.prgrNum + rec.relPosRight};
}

void KarEngine::DisplayParagraph1(int32_t startPos, Drawing& d) {
  if (startPos == 0 && mTextH.mLength == 0) return;
  mTextPos = static_cast<int16_t>(startPos);
  mTurnedFrom = -1;
  mAtStart = false;
  UHandle shown;
  shown.mSlotSize = kDisplaySlot;
  AppendParagraph1(Bytes(mTextH), mTextH.mLength, startPos, &shown);
  ShowText(shown, d);
}

void KarEngine::DisplayParagraph0(int32_t startPos, Drawing& d) {
  if (startPos == 0 && mTextH.mLength == 0) {
    ShowNothing(d);
    return;
  }
  mTextPos = static_cast<int16_t>(startPos);
  UHandle shown;
  shown.mSlotSize = kDisplaySlot;
  AppendParagraph0(Bytes(mTextH), mTextH.mLength, startPos, &shown);
  ShowText(shown, d);
}

void KarEngine::ShowNothing(Drawing& d) {
  mTextShown = false;
  if (mDisplay) d.ops.push_back({Drawing::Kind::kClear, {}});
}

void KarEngine::ShowText(const UHandle& text, Drawing& d) {
  if (!mDisplay) return;
  mShownText.SetSize(0);
  mShownText.Append(text.mLength, *text.mMacH);
  mShownHilites.clear();
  mTextShown = true;
  const auto* bytes = reinterpret_cast<const char*>(*text.mMacH);
  d.ops.push_back({Drawing::Kind::kSet, std::string(bytes, static_cast<std::size_t>(text.mLength))});
}

void KarEngine::MoveHilite(const KaraokePrmRec& rec, Drawing& d) {
  mAtStart = false;
  if (!mDisplay) return;
  const ShownRange r = OnScreen(rec);
  const HiliteRange range = ToRange(MapSyllable(Bytes(mShownText), mShownText.mLength, r.left, r.right));
  mShownHilites.push_back(range);
  d.ops.push_back({Drawing::Kind::kHilite, {}, range});
  d.ops.push_back({Drawing::Kind::kShow, {}});
}

void KarEngine::Draw(const Drawing& d) {
  if (!mDisplay) return;
  for (const Drawing::Op& op : d.ops) {
    switch (op.kind) {
      case Drawing::Kind::kClear:
        mDisplay->ClearText(d.stamp);
        break;
      case Drawing::Kind::kSet:
        mDisplay->SetText(d.stamp, op.text.data(), static_cast<int32_t>(op.text.size()));
        break;
      case Drawing::Kind::kHilite:
        mDisplay->HiliteText(d.stamp, op.range.startSel, op.range.endSel);
        break;
      case Drawing::Kind::kHilites:
        mDisplay->HiliteTexts(d.stamp, op.ranges.data(), static_cast<int32_t>(op.ranges.size()));
        break;
      case Drawing::Kind::kShow:
        mDisplay->ShowHilitedText(d.stamp);
        break;
    }
  }
}
