#include "karaoke/KarEngine.h"

#include <algorithm>

#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "karaoke/KarParagraph.h"
#include "platform/VyrError.h"
#include "song/KarTrackBuilder.h"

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
      if (!MIDIPlayer_Active() && mTextPos > 0) Reset();
      break;
    case msg_PositionChanged:
      if (mDisplay) {
        const int64_t t = MIDIPlayer_GetTime();
        const int64_t m = MIDIPlayer_GetMeasureLen();
        // The remainder keeps the sign of t: -1 (not playing) gives 0 or less.
        mDisplay->SetBeat(m > 0 ? static_cast<int32_t>((t % m) * 100 / m) : 0);
      }
      break;
    default:
      break;
  }
}

int16_t KarEngine::Preload(IndSong* song, KarTitles& titles) {
  VyrAssert(song != nullptr);
  Clear();
  mFileFormat = LyricsDisplayFormat(song);
  KarTitles found;
  if (!LoadLyricsText(song, &mTextH, &found)) return 0;
  if (mFileFormat == 1) {
    titles = found;
    mTitles = found;
  }
  if (mDisplay) mDisplay->SetEncoding(LyricsEncoding(mTextH, mTitles));
  Reset();
  mCurSongRef = song;
  return mTextH.mLength > 0;
}

void KarEngine::Clear() {
  Reset();
  // Forgetting the song too keeps a later song at the same address from being
  // taken for it.
  mCurSongRef = nullptr;
  mTitles.numTitles = 0;
  mTextH.SetSize(0);
  mFileFormat = -1;
  if (mDisplay) mDisplay->ClearText();
}

void KarEngine::Reset() {
  if (mDisplay) mDisplay->ClearText();
  mTextPos = 0;
  if (XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer()) box->SetEmpty();
  if (mFileFormat == 1) {
    if (mDisplay) {
      UHandle titles;
      titles.mSlotSize = kDisplaySlot;
      GetTitleText(&mTitles, &titles);
      ShowText(titles);
    }
  } else {
    DisplayParagraph0(0);
  }
}

void KarEngine::Flush() {
  // Without a loaded song, or while the engine plays another one, the messages
  // stay in the box; a song start or a reset empties it.
  if (!mCurSongRef || MIDIPlayer_GetSong() != mCurSongRef) return;
  XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
  if (!box) return;
  unsigned char message[kMessageRoom];
  while (box->HasMessage()) {
    int32_t len = 0;
    if (box->GetMessageA(kMessageRoom, len, message)) ProcessEvent(len, message);
  }
}

void KarEngine::ProcessEvent(int32_t textLen, const unsigned char* textP) {
  VyrAssert(textLen == kKaraokeMsgLen);
  const KaraokePrmRec rec = KaraokePrmRecFromBytes(textP + 1);
  if (mFileFormat == 1) {
    if (rec.prgrNum != mTextPos) DisplayParagraph1(rec.prgrNum);
    MoveHilite(rec.relPosLeft, rec.relPosRight);
  } else {
    // The whole text is on display: a syllable lies at its paragraph's start
    // plus its offset, not at the offset alone once a '\' has been met.
    MoveHilite(rec.prgrNum + rec.relPosLeft, rec.prgrNum + rec.relPosRight);
  }
}

void KarEngine::DisplayParagraph1(int32_t startPos) {
  if (startPos == 0 && mTextH.mLength == 0) return;
  mTextPos = static_cast<int16_t>(startPos);
  UHandle shown;
  shown.mSlotSize = kDisplaySlot;
  AppendParagraph1(Bytes(mTextH), mTextH.mLength, startPos, &shown);
  ShowText(shown);
}

void KarEngine::DisplayParagraph0(int32_t startPos) {
  if (startPos == 0 && mTextH.mLength == 0) {
    if (mDisplay) mDisplay->ClearText();
    return;
  }
  mTextPos = static_cast<int16_t>(startPos);
  UHandle shown;
  shown.mSlotSize = kDisplaySlot;
  AppendParagraph0(Bytes(mTextH), mTextH.mLength, startPos, &shown);
  ShowText(shown);
}

void KarEngine::ShowText(const UHandle& text) {
  if (!mDisplay) return;
  {
    std::lock_guard lock(mShownLock);
    mShownText.SetSize(0);
    mShownText.Append(text.mLength, *text.mMacH);
  }
  mDisplay->SetText(reinterpret_cast<const char*>(*text.mMacH), text.mLength);
}

void KarEngine::MoveHilite(int32_t left, int32_t right) {
  if (!mDisplay) return;
  HiliteSpan span;
  {
    std::lock_guard lock(mShownLock);
    span = MapSyllable(Bytes(mShownText), mShownText.mLength, left, right);
  }
  mDisplay->HiliteText(static_cast<int16_t>(std::min<int32_t>(span.start, INT16_MAX)),
                       static_cast<int16_t>(std::min<int32_t>(span.end, INT16_MAX)));
  mDisplay->ShowHilitedText();
}
