// The Standard MIDI File reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/SmfBytes.h"
#include "platform/VyrError.h"
#include "song/MIDIStorage.h"
#include "song/SeqSong.h"

using smf::Bytes;

namespace {

/// A SeqTrack holding data, read through the real chunk reader.
std::unique_ptr<SeqTrack> TrackOf(const Bytes& data) {
  const Bytes chunk = smf::Chunk("MTrk", data);
  LDataStream stream(chunk.data(), static_cast<int32_t>(chunk.size()));
  auto track = std::make_unique<SeqTrack>();
  EXPECT_EQ(track->ReadFromStream(&stream), 0);
  return track;
}

struct ReadOutcome {
  int16_t result;
  std::unique_ptr<SeqSong> song;
};

ReadOutcome ReadBytes(const Bytes& bytes) {
  LDataStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
  MIDIStorage storage(&stream);
  ReadOutcome out{0, std::make_unique<SeqSong>()};
  out.result = storage.Read(out.song.get());
  return out;
}

/// One decoded event.
struct Decoded {
  int16_t result;
  uint32_t delta;
  unsigned char status;
  int16_t running;
  Bytes data;
  int32_t offset;
};

/// Decodes every event of data with the decoder state carried over (channelStatus
/// as the builder keeps it, or nil to reuse the previous event's status).
std::vector<Decoded> DecodeAll(const Bytes& data, bool lastChannelStatus = true) {
  auto track = TrackOf(data);
  std::vector<Decoded> out;
  int32_t offset = 0;
  unsigned char status = 0, channelStatus = 0;
  int16_t running = 0;
  int32_t dataLen = 0;
  unsigned char buf[kMaxEventDataLen];
  for (;;) {
    uint32_t delta = 0;
    const int16_t r = track->GetEvent(&offset, &delta, &status, &running, buf, &dataLen,
                                      lastChannelStatus ? &channelStatus : nullptr);
    Decoded d{r, delta, status, running, {}, offset};
    // A long system exclusive message is left in the chunk, just before the offset.
    const unsigned char* bytes = IsLongEvent(dataLen) ? track->Data() + offset - dataLen : buf;
    if (r == 0) d.data.assign(bytes, bytes + dataLen);
    out.push_back(d);
    if (r != 0) return out;
  }
}

Bytes Repeat(uint8_t byte, std::size_t n) { return Bytes(n, byte); }

Bytes Prefixed(Bytes before, const Bytes& bytes) {
  smf::Append(before, bytes);
  return before;
}

}  // namespace

// ---- MIDIStorage::Read: results and the state they leave -------------------

TEST(MIDIStorageRead, ResultsAndState) {
  const smf::Track t = smf::Track().NoteOn(0, 0, 60, 100).End();
  Bytes shortHeader = smf::Chunk("MThd", {0, 1, 0});  // 3 data bytes: format read, count beyond
  const Bytes twoTracks = smf::File(1, 96).Add(t).Add(t).ToBytes();
  struct Case {
    const char* name;
    Bytes bytes;
    int16_t result;
    int16_t tracks;
    int16_t format;
    int16_t division;
  };
  const Case cases[] = {
      {"empty stream", {}, kSmfErrNotMidi, 0, -1, 0},
      {"not MThd", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, kSmfErrNotMidi, 0, -1, 0},
      {"3 tracks", smf::File(1, 480).Add(t).Add(t).Add(t).ToBytes(), 0, 3, 1, 480},
      {"counts 2 of 3", smf::File(1, 96).Add(t).Add(t).Add(t).CountTracks(2).ToBytes(), 0, 2, 1, 96},
      {"counts 3, has 2", smf::File(1, 96).Add(t).Add(t).CountTracks(3).ToBytes(), kSmfErrTracksMissing, 2, 1, 96},
      {"header of 3 bytes", shortHeader, kSmfErrChunkEnd, 0, 1, 0},
      {"time-code division", smf::File(0, 0xE250).Add(t).ToBytes(), 0, 1, 0, -7600},
      {"only a chunk of another type", smf::File(1, 96).Raw(smf::Chunk("MTxx", t.Data())).CountTracks(1).ToBytes(),
       kSmfErrTracksMissing, 0, 1, 96},
      {"another type before the track",
       smf::File(1, 96).Raw(smf::Chunk("Junk", Repeat('j', 27))).Add(t).ToBytes(), 0, 1, 1, 96},
      {"two other types, the first claiming 0 bytes",
       smf::File(1, 96).Raw(smf::Chunk("XFIH", {})).Raw(smf::Chunk("XFKM", Repeat(0, 40))).Add(t).ToBytes(), 0, 1, 1, 96},
      {"another type claiming more than the file holds",
       smf::File(1, 96).Raw(smf::Chunk("Junk", Repeat('j', 20), 0x7FFFFFF0)).Add(t).ToBytes(), kSmfErrTracksMissing, 0,
       1, 96},
      // The count is unsigned: the tracks present are read, whatever it says.
      {"counts 32,767, has 2", smf::File(1, 96).Add(t).Add(t).CountTracks(32767).ToBytes(), kSmfErrTracksMissing, 2,
       1, 96},
      {"counts 32,768, has 2", smf::File(1, 96).Add(t).Add(t).CountTracks(32768).ToBytes(), kSmfErrTracksMissing, 2,
       1, 96},
      {"counts 65,535, has 2", smf::File(1, 96).Add(t).Add(t).CountTracks(65535).ToBytes(), kSmfErrTracksMissing, 2,
       1, 96},
      // Where the header is found.
      {"100 bytes before MThd", Prefixed(Repeat(0xAA, 100), twoTracks), 0, 2, 1, 96},
      {"MThd after 4096 bytes", Prefixed(Repeat('x', 4096), twoTracks), 0, 2, 1, 96},
      {"MThd after 4097 bytes", Prefixed(Repeat('x', 4097), twoTracks), kSmfErrNotMidi, 0, -1, 0},
      {"RMID", smf::Rmid(twoTracks), 0, 2, 1, 96},
      {"RMID with an odd INFO list first",
       smf::Rmid(twoTracks, smf::RiffChunk("LIST", Prefixed({'I', 'N', 'F', 'O'}, Repeat('i', 4999)))), 0, 2, 1, 96},
      {"RIFF of another form", Prefixed({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, twoTracks), 0, 2, 1, 96},
      {"RMID without a data chunk", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}, kSmfErrNotMidi, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome r = ReadBytes(c.bytes);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.song->GetNumTracks(), c.tracks);
    EXPECT_EQ(r.song->GetFormat(), c.format);
    EXPECT_EQ(r.song->GetDivision(), c.division);
  }
}

TEST(MIDIStorageRead, ReadClearsTheSongFirst) {
  const Bytes ok = smf::File(1, 96).Add(smf::Track().End()).Add(smf::Track().End()).ToBytes();
  LDataStream good(ok.data(), static_cast<int32_t>(ok.size()));
  SeqSong song;
  MIDIStorage(&good).Read(&song);
  ASSERT_EQ(song.GetNumTracks(), 2);
  LDataStream bad("nothing", 7);
  EXPECT_EQ(MIDIStorage(&bad).Read(&song), kSmfErrNotMidi);
  EXPECT_EQ(song.GetNumTracks(), 0);
}

TEST(MIDIStorageRead, StrayBytesBeforeATrack) {
  const smf::Track t = smf::Track().NoteOn(0, 0, 60, 100).End();
  for (std::size_t stray : {std::size_t{1}, std::size_t{15}, std::size_t{16}}) {
    SCOPED_TRACE(stray);
    const Bytes file = smf::File(1, 96).Add(t).Raw(Repeat(0x55, stray)).Add(t).ToBytes();
    ReadOutcome r = ReadBytes(file);
    // 16 bytes 'UUUU...' read as a chunk of another type that claims more than the file holds.
    EXPECT_EQ(r.result, stray <= 15 ? 0 : kSmfErrTracksMissing);
    EXPECT_EQ(r.song->GetNumTracks(), stray <= 15 ? 2 : 1);
  }
}

TEST(MIDIStorageRead, TrackChunksAreAsLongAsTheFileHolds) {
  // Real files hold tracks over a mebibyte; a length with the high bit set is
  // 2 GiB or more as unsigned 32 bits, and the file ends long before.
  const int32_t big = 0x119999;  // 1.1 MiB
  smf::Track bigTrack;
  bigTrack.Raw(Repeat(0, static_cast<std::size_t>(big)));
  const smf::Track t = smf::Track().NoteOn(0, 0, 60, 100).End();
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t size;  // the one track's data size
  };
  const Case cases[] = {
      {"1.1 MiB", smf::File(1, 96).Add(bigTrack).ToBytes(), big},
      {"length 0x80000000", smf::File(1, 96).Add(t, 0x80000000u).ToBytes(), static_cast<int32_t>(t.Data().size())},
      {"length 0xFFFFFFFF", smf::File(1, 96).Add(t, 0xFFFFFFFFu).ToBytes(), static_cast<int32_t>(t.Data().size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome r = ReadBytes(c.bytes);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.song->GetNumTracks(), 1);
    EXPECT_EQ(r.song->mTracks[0]->mHandleSize, c.size);
    EXPECT_EQ(GetHandleSize(r.song->mTracks[0]->mHandle), c.size) << "memory for the bytes present only";
  }
}

TEST(MIDIStorageRead, HeaderChunkIsBoundedToo) {
  // A header chunk longer than a mebibyte is no header.
  for (int64_t length : {int64_t{kMaxHeaderLength}, int64_t{kMaxHeaderLength} + 1, int64_t{0x7FFFFFFF},
                         int64_t{0x80000000}}) {
    SCOPED_TRACE(length);
    Bytes data{0, 1, 0, 0, 0, 96};
    data.resize(std::min<int64_t>(length, kMaxHeaderLength), 0);
    ReadOutcome r = ReadBytes(smf::Chunk("MThd", data, length));
    EXPECT_EQ(r.result, length == kMaxHeaderLength ? 0 : kSmfErrNotMidi);
    EXPECT_EQ(r.song->GetFormat(), length == kMaxHeaderLength ? 1 : -1);
  }
}

TEST(MIDIStorageRead, ChunkCutShortEndsWhereTheFileEnds) {
  const smf::Track note = smf::Track().NoteOn(0, 0, 60, 100);
  const Bytes cutHeader = smf::Chunk("MThd", {0, 1, 0, 1}, 6);  // count present, division cut off
  struct Case {
    const char* name;
    Bytes bytes;
    int16_t result;
    Bytes trackData;  // what the one track holds, when there is a track
  };
  const Case cases[] = {
      {"claims 100 bytes, 4 follow", smf::File(0, 96).Add(note, 100).ToBytes(), 0, note.Data()},
      {"claims 1 MiB, 4 follow", smf::File(0, 96).Add(note, 0x100000).ToBytes(), 0, note.Data()},
      {"claims 10 bytes, none follow", smf::File(0, 96).Add(smf::Track(), 10).ToBytes(), 0, {}},
      {"header cut short", cutHeader, kSmfErrChunkEnd, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome r = ReadBytes(c.bytes);
    EXPECT_EQ(r.result, c.result);
    if (c.result != 0) {
      EXPECT_EQ(r.song->GetNumTracks(), 0);
      continue;
    }
    ASSERT_EQ(r.song->GetNumTracks(), 1);
    const SeqTrack* track = r.song->mTracks[0];
    ASSERT_EQ(track->mHandleSize, static_cast<int32_t>(c.trackData.size()));
    EXPECT_EQ(Bytes(track->Data(), track->Data() + track->mHandleSize), c.trackData);
  }
}

TEST(MIDIStorageRead, FileCutInsideItsFirstTrackOfTwo) {
  const smf::Track first = smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End();
  Bytes bytes = smf::File(1, 96).Add(first).Add(smf::Track().NoteOn(0, 1, 64, 100).End()).ToBytes();
  const std::size_t cut = 14 + 8 + 6;  // header, track header, the first note and a byte
  bytes.resize(cut);
  ReadOutcome r = ReadBytes(bytes);
  EXPECT_EQ(r.result, kSmfErrTracksMissing);
  ASSERT_EQ(r.song->GetNumTracks(), 1);
  EXPECT_EQ(r.song->mTracks[0]->mHandleSize, 6);
  EXPECT_EQ(r.song->GetFormat(), 1);
  // The song plays as far as it can: the note that was read, the cut one dropped.
  const SongLoadResult loaded = smf::Load(bytes);
  EXPECT_TRUE(loaded.built);
  ASSERT_EQ(loaded.song->GetNumTracks(), 2);  // the track and the karaoke track
  ASSERT_EQ(loaded.song->GetTrack(0)->mNEvents, 1);
  EXPECT_EQ(loaded.song->GetTrack(0)->GetEvent(0).mStatus, 0x90);
}

TEST(MIDIStorageRead, The97thTrackRaises) {
  smf::File file(1, 96);
  for (int i = 0; i < 97; ++i) file.Add(smf::Track().End());
  const Bytes bytes = file.ToBytes();
  LDataStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
  SeqSong song;
  try {
    MIDIStorage(&stream).Read(&song);
    FAIL() << "no error raised";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), kErrAssert);
  }
  EXPECT_EQ(song.GetNumTracks(), 96);  // the 97th was released, not kept
}

TEST(MIDIStorageRead, NinetySixTracksAreFine) {
  smf::File file(1, 96);
  for (int i = 0; i < 96; ++i) file.Add(smf::Track().End());
  EXPECT_EQ(ReadBytes(file.ToBytes()).song->GetNumTracks(), 96);
}

TEST(MIDIStorageRead, IsMIDIStreamLooksOnlyAtTheType) {
  EXPECT_EQ(IsMIDIStream(nullptr), 0);
  const Bytes onlyType{'M', 'T', 'h', 'd'};
  LDataStream s(onlyType.data(), 4);
  EXPECT_EQ(IsMIDIStream(&s), 1);
  EXPECT_EQ(s.GetMarker(), 0);
}

TEST(MIDIFile, MissingFileIsNotMidi) {
  MIDIFile file(FSSpecFromPath("/nonexistent/vyr/song.mid"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.OpenError(), ENOENT);
  SeqSong song;
  EXPECT_EQ(file.Read(&song), kSmfErrNotMidi);
}

// ---- XChunk ----------------------------------------------------------------

TEST(XChunk, BoundedReads) {
  auto track = TrackOf({1, 2, 3, 4});
  int32_t offset = 2;
  unsigned char buf[4] = {};
  EXPECT_EQ(track->Get(&offset, buf, 3), kSmfErrChunkEnd);
  EXPECT_EQ(offset, 2);  // nothing copied, offset unchanged
  EXPECT_EQ(track->Get(&offset, buf, 2), 0);
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(buf[0], 3);
  unsigned char c;
  EXPECT_EQ(track->Get(&offset, &c), kSmfErrChunkEnd);
  offset = -1;
  EXPECT_EQ(track->Get(&offset, &c), kSmfErrChunkEnd);

  offset = 1;
  EXPECT_EQ(track->Jump(&offset, 3), 0);
  EXPECT_EQ(offset, 4);
  offset = 1;
  EXPECT_EQ(track->Jump(&offset, 10), kSmfErrChunkEnd);
  EXPECT_EQ(offset, 4);  // where reading byte by byte would have stopped
  EXPECT_THROW(track->Jump(&offset, -1), VyrError);
}

TEST(XChunk, LockedChunkRefusesToResize) {
  XChunk chunk(kChunkTypeMTrk);
  chunk.mLockCount = 1;
  EXPECT_THROW(chunk.TryAllocMem(10), VyrError);
  chunk.mLockCount = 0;
  EXPECT_EQ(chunk.TryAllocMem(10), 0);
  EXPECT_EQ(chunk.mHandleSize, 10);
}

TEST(XChunk, FailedAllocationIsReported) {
  // The platform layer reports a refused allocation through MemError (a negative
  // size is one); the chunk keeps its data and SetLen raises.
  XChunk chunk(kChunkTypeMTrk);
  chunk.SetLen(8);
  EXPECT_EQ(chunk.TryAllocMem(-1), kMemFullErr);
  EXPECT_EQ(chunk.mHandleSize, 8);
  EXPECT_THROW(chunk.SetLen(-1), VyrError);

}

TEST(XChunk, ALengthIsNeverTrustedBeyondTheBytesPresent) {
  // No memory is asked for bytes the stream does not hold, so a hostile length
  // cannot make an allocation fail.
  XChunk chunk(kChunkTypeMThd);
  const Bytes header = smf::Chunk("MTrk", {1, 2, 3}, 0xFFFFFFF0u);
  LDataStream stream(header.data(), static_cast<int32_t>(header.size()));
  EXPECT_EQ(chunk.ReadFromStream(&stream), 0);
  EXPECT_EQ(chunk.mType, kChunkTypeMTrk);
  EXPECT_EQ(chunk.mHandleSize, 3);
  EXPECT_EQ(GetHandleSize(chunk.mHandle), 3);
}

// ---- SeqTrack::GetVarLen and GetEvent ---------------------------------------

TEST(SeqTrack, VariableLengthQuantities) {
  struct Case {
    Bytes bytes;
    int16_t result;
    uint32_t value;
    int32_t end;
  };
  const Case cases[] = {
      {{0x00}, 0, 0, 1},
      {{0x7F}, 0, 0x7F, 1},
      {{0x81, 0x00}, 0, 128, 2},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 0, 0x0FFFFFFF, 4},
      {{0x80, 0x80, 0x80, 0x80, 0x05}, 0, 5, 5},                   // non-minimal: any length
      {{0x8F, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0, 0xFFFFFFFF, 6},    // top bits shifted out
      {{0x81}, kSmfErrChunkEnd, 0, 1},                             // data end inside it
  };
  for (const Case& c : cases) {
    auto track = TrackOf(c.bytes);
    int32_t offset = 0;
    uint32_t value = 0;
    EXPECT_EQ(track->GetVarLen(&offset, &value), c.result);
    if (c.result == 0) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(offset, c.end);
  }
  EXPECT_EQ(smf::Vlq(128), (Bytes{0x81, 0x00}));
  EXPECT_EQ(smf::Vlq(0x0FFFFFFF), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(SeqTrack, SingleEvents) {
  Bytes longMeta{0x00, 0xFF, 0x03, 0x81, 0x48};  // 200 bytes of payload
  for (int i = 0; i < 200; ++i) longMeta.push_back(static_cast<uint8_t>(i));
  longMeta.insert(longMeta.end(), {0x05, 0x90, 0x3C, 0x40});
  Bytes longMetaData{0x03, 0x7F};
  for (int i = 0; i < 127; ++i) longMetaData.push_back(static_cast<uint8_t>(i));

  Bytes sysex300{0x00, 0xF0};
  smf::Append(sysex300, smf::Vlq(300));
  sysex300.resize(sysex300.size() + 300, 0x11);
  Bytes sysex64k{0x00, 0xF0};
  smf::Append(sysex64k, smf::Vlq(65536));
  for (int i = 0; i < 65536; ++i) sysex64k.push_back(static_cast<uint8_t>(i & 0x7F));
  Bytes sysex64kData(sysex64k.end() - 65536, sysex64k.end());
  Bytes sysexCut{0x00, 0xF7};
  smf::Append(sysexCut, smf::Vlq(1000));
  sysexCut.resize(sysexCut.size() + 999, 0x22);
  Bytes sysex256{0x00, 0xF0};
  smf::Append(sysex256, smf::Vlq(256));
  sysex256.resize(sysex256.size() + 256, 0x11);

  // Its skip count does not fit 31 bits: an end-of-data result, not a raised error.
  Bytes hugeMeta{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
  hugeMeta.resize(hugeMeta.size() + 130, 'a');

  struct Case {
    const char* name;
    Bytes bytes;
    int16_t result;
    unsigned char status;
    Bytes data;
  };
  const Case cases[] = {
      {"note on", {0x00, 0x90, 0x3C, 0x40}, 0, 0x90, {0x3C, 0x40}},
      {"program change", {0x10, 0xC2, 0x05}, 0, 0xC2, {0x05}},
      {"tempo", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0, 0xFF, {0x51, 0x03, 0x07, 0xA1, 0x20}},
      {"meta with a 2-byte length field", {0x00, 0xFF, 0x01, 0x80, 0x02, 'h', 'i'}, 0, 0xFF,
       {0x01, 0x80, 0x02, 'h', 'i'}},
      {"long meta cut to 127", longMeta, 0, 0xFF, longMetaData},
      {"sysex", {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}},
      {"escape", {0x00, 0xF7, 0x02, 0xF3, 0x01}, 0, 0xF7, {0xF3, 0x01}},
      {"song position", {0x00, 0xF2, 0x10, 0x20}, 0, 0xF2, {0x10, 0x20}},
      {"F1 takes no data", {0x00, 0xF1, 0x10}, 0, 0xF1, {}},
      {"real time", {0x00, 0xF8}, 0, 0xF8, {}},
      {"sysex of 256", sysex256, 0, 0xF0, Bytes(256, 0x11)},
      {"sysex of 300", sysex300, 0, 0xF0, Bytes(300, 0x11)},
      {"sysex of 64 KiB", sysex64k, 0, 0xF0, sysex64kData},
      {"escape of 1000 cut off by the chunk", sysexCut, kSmfErrChunkEnd, 0xF7, {}},
      {"sysex of length 2^31", {0x00, 0xF0, 0x88, 0x80, 0x80, 0x80, 0x00}, kSmfErrNegativeLen, 0xF0, {}},
      {"cut off", {0x00, 0x90, 0x3C}, kSmfErrChunkEnd, 0x90, {}},
      {"cut off in the delta", {0x81}, kSmfErrChunkEnd, 0, {}},
      {"long meta cut off", {0x00, 0xFF, 0x01, 0x81, 0x00, 'a'}, kSmfErrChunkEnd, 0xFF, {}},
      {"meta of length 2^32 - 1 skips to the end", hugeMeta, kSmfErrChunkEnd, 0xFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Decoded> events = DecodeAll(c.bytes);
    EXPECT_EQ(events[0].result, c.result);
    EXPECT_EQ(events[0].status, c.status);
    if (c.result == 0) {
      EXPECT_EQ(events[0].data, c.data);
      EXPECT_EQ(events[0].running, 0);
    }
  }
  // The long meta event: the next event decodes from the byte after the payload.
  EXPECT_EQ(DecodeAll(hugeMeta)[0].offset, static_cast<int32_t>(hugeMeta.size()));
  const std::vector<Decoded> after = DecodeAll(longMeta);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[1].delta, 5u);
  EXPECT_EQ(after[1].status, 0x90);
  EXPECT_EQ(after[1].data, (Bytes{0x3C, 0x40}));
}

TEST(SeqTrack, EndOfDataAndEndOfTrackEvent) {
  // FF 2F 00 means nothing to the reader: decoding goes on to the end of the data.
  const std::vector<Decoded> events = DecodeAll({0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3C, 0x40});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].status, 0x90);
  EXPECT_EQ(events[2].result, kSmfErrTrackEnd);
  EXPECT_EQ(DecodeAll({})[0].result, kSmfErrTrackEnd);
}

TEST(SeqTrack, RunningStatus) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool lastChannelStatus;
    // The last event decoded: status, running flag, data.
    unsigned char status;
    int16_t running;
    Bytes data;
  };
  const Case cases[] = {
      {"plain", {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40}, true, 0x90, 1, {0x3E, 0x40}},
      {"one data byte", {0x00, 0xC1, 0x05, 0x00, 0x06}, true, 0xC1, 1, {0x06}},
      // A meta event in between does not take over running status.
      {"across a meta event", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x3E, 0x40},
       true, 0x90, 1, {0x3E, 0x40}},
      {"across a sysex", {0x00, 0xB0, 0x07, 0x64, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x0A, 0x40}, true, 0xB0, 1,
       {0x0A, 0x40}},
      {"across a real-time byte", {0x00, 0xE0, 0x00, 0x40, 0x00, 0xF8, 0x00, 0x01, 0x40}, true, 0xE0, 1,
       {0x01, 0x40}},
      // Without the channel status the meta event's status and length are reused.
      {"literal across a meta event", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x3E, 0x40, 0x00},
       false, 0xFF, 1, {0x3E, 0x40, 0x00}},
      // No channel message yet: the documented behaviour (previous status and length).
      {"before any channel message", {0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x3E, 0x40, 0x00}, true, 0xFF, 1,
       {0x3E, 0x40, 0x00}},
      {"first event", {0x00, 0x3C, 0x40}, true, 0x00, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Decoded> events = DecodeAll(c.bytes, c.lastChannelStatus);
    ASSERT_GE(events.size(), 2u);
    const Decoded& last = events[events.size() - 2];
    EXPECT_EQ(last.result, 0);
    EXPECT_EQ(last.status, c.status);
    EXPECT_EQ(last.running, c.running);
    EXPECT_EQ(last.data, c.data);
  }
  // 00 90 3C 40 then 10 3E 40: delta 16 on the second.
  EXPECT_EQ(DecodeAll({0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40})[1].delta, 16u);
}

TEST(SeqTrack, CountEventsStopsWhereDecodingStops) {
  Bytes noteThenLongSysex{0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0};
  smf::Append(noteThenLongSysex, smf::Vlq(300));
  noteThenLongSysex.resize(noteThenLongSysex.size() + 300, 0x11);
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t count;
  };
  const Case cases[] = {
      {"no data", {}, 0},
      {"running status across a meta event",
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x3E, 0x40, 0x00, 0xF8}, 4},
      {"cut off in the third event", {0x00, 0x90, 0x3C, 0x40, 0x05, 0x3E, 0x40, 0x00, 0x3F}, 2},
      {"a long sysex after a note", noteThenLongSysex, 2},
      // Each takes one byte of delta time and no data: the next delta is the data byte.
      {"a first event in running status", {0x00, 0x3C, 0x40}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrackOf(c.bytes)->CountEvents(), c.count);
    EXPECT_EQ(static_cast<int32_t>(DecodeAll(c.bytes).size()) - 1, c.count) << "as many as GetEvent decodes";
  }
}

TEST(SeqTrack, LengthLeftByAFailedCallIsNotReused) {
  auto track = TrackOf({0x00, 0x3C, 0x40});
  int32_t offset = 0;
  uint32_t delta;
  unsigned char status = 0xF0;
  int16_t running;
  unsigned char buf[kMaxEventDataLen];
  int32_t dataLen = 300;  // as a "sysex of 300" leaves it for running status to reuse
  EXPECT_EQ(track->GetEvent(&offset, &delta, &status, &running, buf, &dataLen), kSmfErrTooLong);
  dataLen = -5;
  offset = 0;
  EXPECT_EQ(track->GetEvent(&offset, &delta, &status, &running, buf, &dataLen), kSmfErrNegativeLen);
}
