#include "IndSongBuilder.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "lyrics/SongLyricsBuilder.h"
#include "platform/ByteOrder.h"
#include "platform/VyrError.h"
#include "song/LoadFault.h"
#include "song/TrackCursor.h"

namespace {
/// A variable-length quantity inside stored event data, bounded by its length.
/// Returns the number of bytes it took, 0 when it runs past the data.
int32_t StoredVarLen(const unsigned char* p, int32_t avail, uint32_t* value) {
  uint32_t v = 0;
  for (int32_t i = 0; i < avail; ++i) {
    v = (v << 7) | (p[i] & 0x7F);
    if (!(p[i] & 0x80)) {
      *value = v;
      return i + 1;
    }
  }
  return 0;
}
}  // namespace

IndTrackBuilder::IndTrackBuilder() : fDestTrack(nullptr), fSourceTrack(nullptr), mCurDate(0) {}

int16_t IndTrackBuilder::BroadcastProgress(int32_t cur, int32_t max) {
  SIndTrackBuilderInfo info{cur, max, 0};
  BroadcastMessage(msg_IndTrackBuilderProgress, &info);
  return info.cancel;
}

void IndTrackBuilder::TakeInfo(const MEvent& e) {
  const unsigned char* data = e.DataPtr();
  const int32_t len = e.mDataLen;
  const int16_t n = e.mStatus & 0x0F;
  const int16_t kind = MsgFromStatus(e.mStatus);
  // Channel messages always carry their bytes (the reader reads them or fails).
  if (kind == 0x9 && len >= 2 && data[1] != 0) {
    fDestTrack->AddChannel(n);
  } else if (kind == 0xC && len >= 1) {
    fDestTrack->AddProg(SProgInfo{n, data[0]});
  } else if (e.mStatus == 0xFF) {
    HandleMetaEvent(data, len);
  }
}

int16_t IndTrackBuilder::Build(ZeroTrackInfo* outGeneralInfo) {
  VyrAssert(fSourceTrack && fDestTrack);
  mCurDate = 0;
  fDestTrack->Clear();  // with its summary
  mGeneralInfo = ZeroTrackInfo{};

  unsigned char status = 0;
  unsigned char channelStatus = 0;
  int16_t runningStatus = 0;
  int32_t dataLen = 0;
  unsigned char data[kMaxEventDataLen];
  int32_t counter = 0;
  const int32_t size = fSourceTrack->mHandleSize;

  BroadcastProgress(0, size);
  // Growing the storage copies every byte into fresh pages, so it is made room
  // for the events at once: the track's size and a half holds them unless most
  // are data bytes in running status after a system status (each then gains its
  // status and length), which AddEvent grows for. The room left is given back in
  // place. Only when that much cannot be had are the events counted first.
  if (!fDestTrack->Reserve(int64_t{size} + size / 2 + 64)) {
    fDestTrack->mMemFull = 0;
    if (!fDestTrack->Reserve(PackedSizeOfEvents())) return 0;
  }
  uint32_t delta;
  ChunkReader reader = fSourceTrack->Reader(0);  // reader.offset: the offset reached
  while (DecodeEvent(reader, &delta, &status, &runningStatus, data, &dataLen, &channelStatus) == 0) {
    // Past 2^31 - 1 ticks a date turns negative (or wraps back below the last one).
    if (uint64_t{mCurDate} + delta > uint64_t{INT32_MAX}) throw LoadFaultError(LoadFault::kDateBeyondLimit);
    mCurDate += delta;
    if (!(status & 0x80)) throw LoadFaultError(LoadFault::kNoStatusAtTrackStart);
    const unsigned char* bytes = IsLongEvent(dataLen) ? LongEventBytes(reader, dataLen) : data;
    const MEvent e{static_cast<int32_t>(mCurDate), status, dataLen, bytes};
    if (!fDestTrack->AddEvent(e)) return 0;  // memory is short
    TakeInfo(e);  // while its bytes are at hand: no second pass

    if (++counter == kProgressEvery) {
      if (BroadcastProgress(reader.offset, size)) return 0;
      counter = 0;
    }
  }
  // Any other result than 0 ends the track: the end of its data or a decoding error.

  fDestTrack->AdjustCapacity();
  BroadcastProgress(reader.offset, size);
  *outGeneralInfo = mGeneralInfo;
  return 1;
}

int64_t IndTrackBuilder::PackedSizeOfEvents() const {
  ChunkReader r = fSourceTrack->Reader(0);
  uint32_t delta;
  unsigned char status = 0, channelStatus = 0;
  int16_t runningStatus = 0;
  int32_t dataLen = 0;
  int64_t bytes = 0;
  while (DecodeEvent(r, &delta, &status, &runningStatus, nullptr, &dataLen, &channelStatus) == 0)
    bytes += IndTrack::PackedSize(delta, status, dataLen);
  return bytes;
}

void IndTrackBuilder::Update(ZeroTrackInfo* outGeneralInfo) {
  VyrAssert(fDestTrack != nullptr);
  mGeneralInfo = ZeroTrackInfo{};
  fDestTrack->ResetInfo();
  for (TrackCursor c(*fDestTrack); !c.AtEnd(); c.Next()) TakeInfo(c.Event());
  *outGeneralInfo = mGeneralInfo;
}

void IndTrackBuilder::HandleMetaEvent(const unsigned char* data, int32_t dataLen) {
  if (dataLen < 1) return;
  const unsigned char type = data[0];
  // The length fields are not checked, but the payload bytes read must be stored.
  if (type == kMetaTimeSignature) {
    if (dataLen >= 4) mGeneralInfo.zTimeSignature = GetTimeSignature(data[1], data + 2);
  } else if (type == kMetaSetTempo) {
    if (dataLen >= 5) mGeneralInfo.zTempo = static_cast<int32_t>(ReadBE24(data + 2));
  } else if (IsTextMetaType(type)) {
    HandleTextEvent(data, dataLen);
  }
}

void IndTrackBuilder::HandleTextEvent(const unsigned char* data, int32_t dataLen) {
  const unsigned char type = dataLen >= 1 ? data[0] : 0;
  if (type != 0x03 && type != 0x04) return;
  if (type == 0x03 ? !fDestTrack->mName.IsEmpty() : !fDestTrack->mInstrument.IsEmpty()) return;
  uint32_t length;
  const int32_t fieldLen = StoredVarLen(data + 1, dataLen - 1, &length);
  if (fieldLen == 0) return;
  int64_t take = length > 255 ? 255 : length;
  const int64_t avail = int64_t{dataLen} - 1 - fieldLen;
  if (take > avail) take = avail;  // never beyond the stored bytes
  const LStr255 text(data + 1 + fieldLen, static_cast<std::size_t>(take));
  if (type == 0x03) fDestTrack->SetName(text);
  else fDestTrack->SetInstrument(text);
}

IndSongBuilder::IndSongBuilder()
    : fSourceSong(nullptr), fDestSong(nullptr), mTempLen(0), mSourceLen(0), mCurTrack(0) {}

int16_t IndSongBuilder::Build() {
  if (!fDestSong || !fSourceSong) throw VyrError(kErrNilPointer);
  fDestSong->Clear();
  fDestSong->mFormat = fSourceSong->GetFormat();
  fDestSong->mDivision = fSourceSong->GetDivision();

  const int16_t numTracks = fSourceSong->GetNumTracks();
  mSourceLen = 0;
  for (int16_t i = 0; i < numTracks; ++i) mSourceLen += fSourceSong->mTracks[i]->mHandleSize;
  mTempLen = 0;
  mCurTrack = 0;

  for (int16_t i = 0; i < numTracks; ++i) {
    mCurTrack = i;
    auto track = std::make_unique<IndTrack>(fDestSong);
    IndTrackBuilder builder;
    builder.SetSourceTrack(fSourceSong->mTracks[i]);
    builder.SetDestTrack(track.get());
    builder.AddListener(this);
    ZeroTrackInfo info;
    if (!builder.Build(&info)) {
      fDestSong->Clear();
      return 0;
    }
    fDestSong->AddTrack(track.release());
    if (i == 0) {
      fDestSong->mTempo = info.zTempo;
      fDestSong->mTimeSignature = info.zTimeSignature;
    }
    mTempLen += fSourceSong->mTracks[i]->mHandleSize;
  }

  fDestSong->CreateKarTrack();
  UpdateKarTrack(fDestSong);
  fDestSong->CalcLastDate();
  return 1;
}

void IndSongBuilder::ListenToMessage(int32_t inMessage, void* ioParam) {
  if (inMessage != msg_IndTrackBuilderProgress) return;
  auto* trackInfo = static_cast<SIndTrackBuilderInfo*>(ioParam);
  SIndSongBuilderInfo info{mCurTrack, fSourceSong->GetNumTracks(), mTempLen + trackInfo->cur,
                           mSourceLen, 0};
  BroadcastMessage(msg_IndSongBuilderProgress, &info);
  trackInfo->cancel = info.cancel;
}
