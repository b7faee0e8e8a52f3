#include "karaoke/KarEngine.h"

#include <algorithm>

#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "karaoke/KarParagraph.h"
#include "karaoke/LyricsEncoding.h"
#include "platform/VyrError.h"
#include "song/KaraokeRecord.h"

namespace {

// Growth steps of the lyrics text and of a display text.
constexpr int32_t kTextSlot = 256;
constexpr int32_t kDisplaySlot = 512;
// Room for one message of the karaoke box; longer ones are discarded by the box.
constexpr int32_t kMessageRoom = 256;

const unsigned char* Bytes(const UHandle& h) { return reinterpret_cast<const unsigned char*>(*h.mMacH); }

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
          if (mTextPos > 0) ResetLocked(d);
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

  // The detector reads all the text and titles the song has, whatever its format shows.
  const TextEncoding detected = SongLyricsEncoding(song, text, found);

  Drawing d;
  int16_t hasText = 0;
  TextEncoding encoding = detected;
  {
    std::lock_guard lock(mLock);
    ClearLocked(d);
    mFileFormat = LyricsDisplayFormat(song);
    if (loaded) {
      mTextH.Append(text.mLength, *text.mMacH);
      if (mFileFormat == 1) {
        titles = found;
        mTitles = found;
      }
      ResetLocked(d);
      mCurSongRef = song;
      hasText = mTextH.mLength > 0;
    }
    mDetectedEncoding = detected;
    mEncoding = encoding = mEncodingChoice.value_or(detected);
  }
  // Before anything of the new song is drawn.
  if (mDisplay) mDisplay->SetEncoding(encoding);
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
      for (const auto& [start, end] : mShownHilites) d.ops.push_back({Drawing::Kind::kHilite, {}, start, end});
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

int16_t KarEngine::GetTextPos() {
  std::lock_guard lock(mLock);
  return mTextPos;
}

void KarEngine::ClearLocked(Drawing& d) {
  ResetLocked(d);
  // Forgetting the song too keeps a later song at the same address from being
  // taken for it.
  mCurSongRef = nullptr;
  mTitles.numTitles = 0;
  mTextH.SetSize(0);
  mFileFormat = -1;
  ShowNothing(d);
}

void KarEngine::ResetLocked(Drawing& d) {
  NextGeneration(d);
  ShowNothing(d);
  mTextPos = 0;
  if (XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer()) box->SetEmpty();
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
      if (box->GetMessageA(kMessageRoom, len, message)) ProcessEvent(len, message, d);
    }
    Draw(d);
  }
}

void KarEngine::ProcessEvent(int32_t textLen, const unsigned char* textP, Drawing& d) {
  VyrAssert(textLen == kKaraokeMsgLen);
  const KaraokePrmRec rec = KaraokePrmRecFromBytes(textP + 1);
  if (mFileFormat == 1) {
    if (rec.prgrNum != mTextPos) DisplayParagraph1(rec.prgrNum, d);
    MoveHilite(rec.relPosLeft, rec.relPosRight, d);
  } else {
    // The whole text is on display: a syllable lies at its paragraph's start
    // plus its offset, not at the offset alone once a '\' has been met.
    MoveHilite(rec.prgrNum + rec.relPosLeft, rec.prgrNum + rec.relPosRight, d);
  }
}

void KarEngine::DisplayParagraph1(int32_t startPos, Drawing& d) {
  if (startPos == 0 && mTextH.mLength == 0) return;
  mTextPos = static_cast<int16_t>(startPos);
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

void KarEngine::MoveHilite(int32_t left, int32_t right, Drawing& d) {
  if (!mDisplay) return;
  const HiliteSpan span = MapSyllable(Bytes(mShownText), mShownText.mLength, left, right);
  const auto start = static_cast<int16_t>(std::min<int32_t>(span.start, INT16_MAX));
  const auto end = static_cast<int16_t>(std::min<int32_t>(span.end, INT16_MAX));
  mShownHilites.emplace_back(start, end);
  d.ops.push_back({Drawing::Kind::kHilite, {}, start, end});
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
        mDisplay->HiliteText(d.stamp, op.start, op.end);
        mDisplay->ShowHilitedText(d.stamp);
        break;
    }
  }
}
