#include "KarTrackBuilder.h"

#include <cstring>

#include "platform/VyrError.h"

KaraokePrmRec KaraokePrmRecFromBytes(const unsigned char* bytes) {
  KaraokePrmRec rec;
  std::memcpy(&rec, bytes, sizeof rec);
  return rec;
}

bool GetKarTextEvent(const MEvent& e, unsigned char* type, const unsigned char** text,
                     int16_t* len) {
  if (e.mStatus != 0xFF || e.mDataLen < 2) return false;
  const unsigned char* data = e.DataPtr();
  if (data[0] < 0x01 || data[0] > 0x0F) return false;
  // A text event whose length field takes more than one byte is skipped, here and in the lyrics loader, so that text positions stay aligned.
  if (data[1] & 0x80) return false;
  // An event whose declared length exceeds its stored bytes (only a garbled file
  // makes one) is skipped too: its text is not all there.
  if (2 + data[1] > e.mDataLen) return false;
  *type = data[0];
  *text = data + 2;
  *len = data[1];
  return true;
}

KarTrackBuilder::KarTrackBuilder()
    : mFormat0Flag(0),
      mDestTrack(nullptr),
      mSourceTrack(nullptr),
      mKaraokeFlag(0),
      mKarParagraphNum(0),
      mKarRelativePosition(0) {}

IndTrack* KarTrackBuilder::Build(int16_t isFormat0) {
  if (!mDestTrack) throw VyrError(kErrNilPointer);
  mDestTrack->Clear();
  if (!mSourceTrack) return mDestTrack;
  mFormat0Flag = isFormat0;
  mKaraokeFlag = 0;
  mKarParagraphNum = 0;
  mKarRelativePosition = 0;
  for (int32_t i = 0; i < mSourceTrack->mNEvents; ++i) {
    const MEvent* e = mSourceTrack->GetEvent(i);
    unsigned char type;
    const unsigned char* text;
    int16_t n;
    if (GetKarTextEvent(*e, &type, &text, &n)) ProcessEvent(e->mDate, type, text, n);
  }
  return mDestTrack;
}

void KarTrackBuilder::ProcessEvent(int32_t date, unsigned char type, const unsigned char* text,
                                   int16_t n) {
  const bool infoLine = n >= 1 && text[0] == '@';
  if (!mFormat0Flag && !mKaraokeFlag) {
    if (infoLine) mKaraokeFlag = 1;
    return;  // nothing before the first information line, nor that line itself
  }
  if (mFormat0Flag ? type != 0x05 : infoLine) return;

  int16_t m = n;
  if (n >= 1 && text[0] == '\\') {
    // 16-bit positions wrap (C++20 conversions are modular); lyrics over 32767
    // characters are outside the supported range.
    mKarParagraphNum = static_cast<int16_t>(mKarParagraphNum + mKarRelativePosition + 1);
    mKarRelativePosition = 0;
    m = static_cast<int16_t>(n - 1);
  }
  const KaraokePrmRec rec{mKarRelativePosition,
                          static_cast<int16_t>(mKarRelativePosition + m - 1),
                          mKarParagraphNum,
                          n,
                          {0}};

  unsigned char data[2 + kKaraokePrmRecSize - 2 + 127 + 2] = {};
  data[0] = kKaraokeMetaType;
  data[1] = kKaraokePrmRecSize;
  std::memcpy(data + 2, &rec, 8);  // the four fields; the text follows at offset 10
  std::memcpy(data + 10, text, static_cast<std::size_t>(n));
  const int16_t dataLen = static_cast<int16_t>(n + 12);  // with two filler bytes

  MEvent e;
  std::memset(&e, 0, sizeof e);
  e.mDate = date;
  e.mOther = -1;
  e.SetStatus(0xFF);
  // The position moves on even when memory is short and the record is lost, so
  // that later records still match the lyrics text.
  mKarRelativePosition = static_cast<int16_t>(mKarRelativePosition + m);
  if (!e.SetPrm(dataLen, data, mDestTrack)) return;
  int16_t added;
  try {
    added = mDestTrack->AddEvent(e);
  } catch (...) {
    e.Free();
    throw;
  }
  if (!added) e.Free();
}
