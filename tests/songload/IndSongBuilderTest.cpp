// The song builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SmfBytes.h"
#include "platform/VyrError.h"
#include "songload/IndSongBuilder.h"
#include "song/MIDIStorage.h"
#include "support/RaisedCode.h"

using smf::Bytes;

namespace {

/// The first file track of a song loaded from one track.
struct OneTrack {
  SongLoadResult loaded;
  // Points into the song held by loaded, so a test must keep the whole OneTrack for as long as it
  // uses the track.
  IndTrack* track;
};

OneTrack LoadTrack(const smf::Track& t, uint16_t format = 0) {
  OneTrack out{smf::Load(smf::File(format, 96).Add(t).ToBytes()), nullptr};
  out.track = out.loaded.song->GetTrack(0);
  return out;
}


/// Records every message with its parameter copied; may cancel on a given message.
class Recorder : public LListener {
 public:
  void ListenToMessage(int32_t message, void* param) override {
    if (message == msg_IndTrackBuilderProgress) {
      trackInfos.push_back(*static_cast<SIndTrackBuilderInfo*>(param));
    } else if (message == msg_IndSongBuilderProgress) {
      auto* info = static_cast<SIndSongBuilderInfo*>(param);
      // The copy is stored before cancel is set below, so songInfos shows what the builder sent
      // and not this recorder's own answer.
      songInfos.push_back(*info);
      const int n = static_cast<int>(songInfos.size());
      // n already counts the message just stored, hence the 1-based index. With cancelAt 2 the
      // second message alone is cancelled; with onward set as well, the third and later ones are
      // too.
      if (cancelAt > 0 && (n == cancelAt || (onward && n > cancelAt))) info->cancel = 1;
    }
  }
  std::vector<SIndTrackBuilderInfo> trackInfos;
  std::vector<SIndSongBuilderInfo> songInfos;
  int cancelAt = 0;     // 1-based index of the 50900 message to cancel; 0 never
  bool onward = false;  // and every later one
};

smf::Track NoteTrack(int events) {
  smf::Track t;
  // The remainder keeps the key number within a 7-bit data byte, since a higher value would read
  // as a status byte. A delta of 1 fits in one byte, so an event takes 4 bytes in the file, a size
  // the progress tests count on.
  for (int i = 0; i < events; ++i) t.NoteOn(1, 0, static_cast<uint8_t>(i % 128), 64);
  return t;
}

}  // namespace

// Dates are running sums of the deltas: 0, 96 and 96 give 0, 96 and 192. The first track has no
// end event and still counts 3, so the builder adds none of its own.
TEST(IndTrackBuilder, DeltaTimesBecomeDates) {
  OneTrack t = LoadTrack(smf::Track().NoteOn(0, 0, 60, 1).NoteOn(96, 0, 61, 1).NoteOn(96, 0, 62, 1));
  ASSERT_EQ(t.track->mNEvents, 3);
  EXPECT_EQ(int32_t{t.track->GetEvent(0).mDate}, 0);
  EXPECT_EQ(int32_t{t.track->GetEvent(1).mDate}, 96);
  EXPECT_EQ(int32_t{t.track->GetEvent(2).mDate}, 192);

  // An end-of-track meta event in the file is stored like other events, with its type and length
  // bytes kept as data.
  OneTrack end = LoadTrack(smf::Track().End(10));
  ASSERT_EQ(end.track->mNEvents, 1);
  const MEvent e = end.track->GetEvent(0);
  EXPECT_EQ(e.mStatus, 0xFF);
  EXPECT_EQ(e.mDate, 10);
  EXPECT_EQ(smf::EventData(e), (Bytes{0x2F, 0x00}));
}

// mChannel holds the channel when the notes use a single one, -2 when they use several and -1 when
// there are none. Controllers, program changes and note-ons of velocity 0 do not count as use.
TEST(IndTrackBuilder, ChannelSummary) {
  struct Case {
    const char* name;
    smf::Track track;
    int16_t summary;
  };
  const Case cases[] = {
      {"channels 0 and 9", smf::Track().NoteOn(0, 0, 60, 1).NoteOn(0, 9, 36, 1), -2},
      {"3 with a controller on 4", smf::Track().NoteOn(0, 3, 60, 1).Controller(0, 4, 7, 100), 3},
      {"velocity 0 is no use", smf::Track().NoteOn(0, 3, 60, 1).NoteOn(0, 5, 60, 0), 3},
      {"no notes", smf::Track().Program(0, 2, 5), -1},
  };
  // The loaded song is a temporary that lasts until the comparison is done, long enough for
  // mChannel to be read from it.
  for (const Case& c : cases) EXPECT_EQ(LoadTrack(c.track).track->mChannel, c.summary) << c.name;
}

TEST(IndTrackBuilder, ProgramChanges) {
  OneTrack t = LoadTrack(smf::Track().Program(0, 2, 5).Program(0, 9, 0));
  ASSERT_EQ(t.track->GetNumProgs(), 2);
  // GetProg counts from 1, unlike GetEvent and GetTrack, which count from 0. Program 0 on channel
  // 9 is recorded too, so a zero program is not taken as no program.
  EXPECT_EQ(t.track->GetProg(1).chan, 2);
  EXPECT_EQ(t.track->GetProg(1).prog, 5);
  EXPECT_EQ(t.track->GetProg(2).chan, 9);
}

// Meta type 3 gives the name and type 4 the instrument; the first non-empty name is kept. The
// length is read as a variable-length number: 0x80 0x02 is 0 * 128 + 2, so the text is the 2 bytes
// "hi".
TEST(IndTrackBuilder, NamesAndInstruments) {
  const std::string longName(200, 'n');
  struct Case {
    const char* what;
    smf::Track track;
    std::string name;
    std::string instrument;
  };
  const Case cases[] = {
      {"first name wins", smf::Track().Text(0, 3, "Piano").Text(0, 3, "Other"), "Piano", ""},
      {"empty name does not count", smf::Track().Text(0, 3, "").Text(0, 3, "Late"), "Late", ""},
      {"cut to 127", smf::Track().Text(0, 3, longName), std::string(127, 'n'), ""},
      {"instrument", smf::Track().Text(0, 4, "Bass").Text(0, 4, "Guitar"), "", "Bass"},
      {"two-byte length field", smf::Track().Raw({0x00, 0xFF, 0x03, 0x80, 0x02, 'h', 'i'}), "hi", ""},
      {"other text types", smf::Track().Text(0, 1, "text").Text(0, 5, "lyric"), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneTrack t = LoadTrack(c.track);
    EXPECT_EQ(t.track->GetName().View(), c.name);
    EXPECT_EQ(t.track->GetInstrument().View(), c.instrument);
  }
}

// Tempo and time signature are taken from track 0; the same events in track 1 leave the defaults
// of 500000 and 4/4. The tempo is three bytes, high byte first: 0x0F 0x42 0x40 is 983040 + 16896 +
// 64 = 1000000. The denominator is stored as a power of two, so 3 means 8. In the 2-byte tempo
// case, a missing byte read as zero would give 499968 instead of the default.
TEST(IndSongBuilder, TempoAndTimeSignature) {
  struct Case {
    const char* what;
    smf::Track track0;
    smf::Track track1;
    int32_t tempo;
    int32_t num;
    int32_t den;
  };
  const Case cases[] = {
      {"tempo in track 0", smf::Track().Raw({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}), smf::Track(), 1000000,
       4, 4},
      {"tempo only in track 1", smf::Track(), smf::Track().Tempo(0, 300000), 500000, 4, 4},
      {"the last tempo counts", smf::Track().Tempo(0, 500000).Tempo(10, 400000), smf::Track(), 400000, 4, 4},
      {"6/8", smf::Track().Raw({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}), smf::Track(), 500000, 6, 8},
      {"3/4 only in track 1", smf::Track(), smf::Track().TimeSig(0, 3, 2), 500000, 4, 4},
      // Length fields are not checked, but a payload byte that is not stored is not read.
      {"tempo of 2 bytes", smf::Track().Raw({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), smf::Track(), 500000, 4, 4},
      {"tempo declaring 4 bytes", smf::Track().Raw({0x00, 0xFF, 0x51, 0x04, 0x0F, 0x42, 0x40, 0x00}),
       smf::Track(), 1000000, 4, 4},
      {"time signature of 1 byte", smf::Track().Raw({0x00, 0xFF, 0x58, 0x01, 0x03}), smf::Track(), 500000, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongLoadResult r = smf::Load(smf::File(1, 96).Add(c.track0).Add(c.track1).ToBytes());
    EXPECT_EQ(r.song->GetTempo(), c.tempo);
    EXPECT_EQ(r.song->GetTimeSignature().num, c.num);
    EXPECT_EQ(r.song->GetTimeSignature().den, c.den);
  }
}

// Runs the track builder on its own, from a raw track read by MIDIStorage, so the messages seen
// here are the track builder's and not the song builder's.
TEST(IndTrackBuilder, ProgressEvery300Events) {
  const Bytes file = smf::File(0, 96).Add(NoteTrack(650)).ToBytes();
  LDataStream stream(file.data(), static_cast<int32_t>(file.size()));
  SeqSong seq;
  ASSERT_EQ(MIDIStorage(&stream).Read(&seq), 0);
  IndTrack dest(nullptr);
  IndTrackBuilder builder;
  // Source and destination must both be set before Build, which raises kErrAssert without them.
  builder.SetSourceTrack(seq.mTracks[0]);
  builder.SetDestTrack(&dest);
  Recorder rec;
  builder.AddListener(&rec);
  ZeroTrackInfo info;
  ASSERT_TRUE(builder.Build(&info));
  const int32_t size = seq.mTracks[0]->mHandleSize;  // 650 events of 4 bytes
  ASSERT_EQ(rec.trackInfos.size(), 4u);
  // cur is a byte offset into the source track, not an event count. The messages come at the
  // start, after 300 and 600 events and at the end: 0, 1200, 2400 and 2600.
  const int32_t curs[] = {0, 300 * 4, 600 * 4, size};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rec.trackInfos[i].cur, curs[i]) << i;
    EXPECT_EQ(rec.trackInfos[i].max, size);
  }
  EXPECT_EQ(dest.mNEvents, 650);
  EXPECT_EQ(GetHandleSize(dest.mEventH), dest.mUsedBytes);  // the reserved room given back
}

TEST(IndSongBuilder, ProgressAcrossTracks) {
  Recorder rec;
  SongLoadResult r = smf::Load(smf::File(1, 96).Add(NoteTrack(2)).Add(NoteTrack(310)).ToBytes(), &rec);
  ASSERT_TRUE(r.built);
  // Track 0: start and end; track 1: start, after 300 events, end.
  ASSERT_EQ(rec.songInfos.size(), 5u);
  const int32_t len0 = 2 * 4, len1 = 310 * 4;
  const int16_t tracks[] = {0, 0, 1, 1, 1};
  // cur runs on across tracks, so track 1 opens at 8, where track 0 ended, then reports 1208 and
  // 1248. The 300 events are counted afresh for a track: a count carried over from track 0 would
  // report after 298 events of track 1.
  const int32_t curs[] = {0, len0, len0, len0 + 300 * 4, len0 + len1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rec.songInfos[i].track, tracks[i]);
    // Counts the tracks of the file; the karaoke track that the builder appends is not included.
    EXPECT_EQ(rec.songInfos[i].numTracks, 2);
    EXPECT_EQ(rec.songInfos[i].cur, curs[i]);
    EXPECT_EQ(rec.songInfos[i].max, len0 + len1);
  }
}

TEST(IndSongBuilder, CancelClearsTheSong) {
  struct Case {
    const char* what;
    int cancelAt;
    bool onward;  // cancel on that message and every later one
    bool built;
  };
  const Case cases[] = {
      {"from the first 50900 on", 1, true, false},
      // The answer to a track's opening broadcast is not consulted; the one after
      // 300 events is.
      {"only the opening 50900", 1, false, true},
      {"the 50900 after 300 events", 2, false, false},
      {"never", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder rec;
    rec.cancelAt = c.cancelAt;
    rec.onward = c.onward;
    // 400 notes give three messages: the opening one, one after 300 events and one at the end.
    // That makes message 2 the one in the middle of the track.
    SongLoadResult r = smf::Load(smf::File(1, 96).Add(NoteTrack(400)).ToBytes(), &rec);
    EXPECT_EQ(r.built, c.built);
    // An uncancelled build holds the file's track plus the karaoke track. A cancelled one leaves
    // no tracks and puts the division back to -1, which differs from the 0 that a build from an
    // empty raw song gives.
    EXPECT_EQ(r.song->GetNumTracks(), c.built ? 2 : 0);
    if (!c.built) {
      EXPECT_EQ(r.song->GetDivision(), -1);
      EXPECT_EQ(r.song->GetTempo(), 500000);
      EXPECT_EQ(r.song->mKarVirtualTrack, nullptr);
    }
  }
}

TEST(IndSongBuilder, TwoTracksGiveThree) {
  SongLoadResult r = smf::Load(smf::File(1, 480).Add(smf::Track().End()).Add(smf::Track().End()).ToBytes());
  EXPECT_EQ(r.readResult, 0);
  EXPECT_TRUE(r.built);
  ASSERT_EQ(r.song->GetNumTracks(), 3);
  // The karaoke track is appended after the file's tracks, so their indexes stay those of the
  // file.
  EXPECT_EQ(r.song->mKarVirtualTrack, r.song->GetTrack(2));
  EXPECT_EQ(r.song->GetTrack(2)->mIsInvisible, 1);
  EXPECT_EQ(r.song->GetFormat(), 1);
  EXPECT_EQ(r.song->GetDivision(), 480);
}

TEST(IndSongBuilder, EmptyRawSongGivesOnlyTheKaraokeTrack) {
  SongLoadResult r = smf::Load(Bytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
  EXPECT_EQ(r.readResult, kSmfErrNotMidi);
  // The build succeeds even though the read failed, so built alone does not tell that a song was
  // read; readResult must be checked as well.
  EXPECT_TRUE(r.built);
  ASSERT_EQ(r.song->GetNumTracks(), 1);
  EXPECT_EQ(r.song->mKarVirtualTrack, r.song->GetTrack(0));
  EXPECT_EQ(r.song->mKarSourceTrack, nullptr);
  EXPECT_EQ(r.song->mKarVirtualTrack->mNEvents, 0);
  EXPECT_EQ(r.song->GetFormat(), -1);
  EXPECT_EQ(r.song->GetDivision(), 0);
  EXPECT_EQ(r.song->GetLastDate(), 0);
}

TEST(IndSongBuilder, TruncatedTrackKeepsOnlyWholeEvents) {
  const smf::Track notes = smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60);
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"event cut inside the chunk", smf::File(0, 96).Add(smf::Track(notes).Raw({0x10, 0x90, 0x3C})).ToBytes()},
      // Read past the end of the file, the missing bytes would decode as notes.
      {"chunk claims 1 MiB", smf::File(0, 96).Add(notes, 0x100000).ToBytes()},
      {"file ends inside an event",
       [&] {
         // The claimed length runs past the end of the file, and dropping the last byte takes the
         // velocity of the third note. That note would fall at 96 + 10 = 106, so a last date of 96
         // shows it was left out whole.
         Bytes b = smf::File(0, 96).Add(smf::Track(notes).NoteOn(10, 0, 62, 90), 0x100000).ToBytes();
         b.pop_back();
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongLoadResult r = smf::Load(c.file);
    EXPECT_TRUE(r.built);
    ASSERT_EQ(r.song->GetNumTracks(), 2);
    EXPECT_EQ(r.song->GetTrack(0)->mNEvents, 2);
    EXPECT_EQ(r.song->GetLastDate(), 96);
  }
}

TEST(IndSongBuilder, RunningStatusAcrossMetaEvents) {
  // The note after the text event keeps status 0x90.
  smf::Track t = smf::Track().NoteOn(0, 0, 60, 100).Text(0, 1, "x").Running(10, {62, 100}).Running(0, {60, 0});
  // The text event is stored as event 1, which puts the two running-status notes at indexes 2 and
  // 3. The last one keeps status 0x90 with velocity 0 and is not turned into a note-off.
  OneTrack one = LoadTrack(t);
  ASSERT_EQ(one.track->mNEvents, 4);
  EXPECT_EQ(one.track->GetEvent(2).mStatus, 0x90);
  EXPECT_EQ(smf::EventData(one.track->GetEvent(2)), (Bytes{62, 100}));
  EXPECT_EQ(smf::EventData(one.track->GetEvent(3)), (Bytes{60, 0}));
}

TEST(IndSongBuilder, RaisedErrorsReachTheCaller) {
  // Eight deltas of 268435455 add up to 2147483640, 7 short of the limit, so the first eight
  // events still fit. The ninth would bring the date to 2415919095.
  smf::Track overflow;
  for (int i = 0; i < 9; ++i) overflow.NoteOn(0x0FFFFFFF, 0, 60, 1);  // the 9th passes 2^31 - 1
  struct Case {
    const char* what;
    smf::Track track;
  };
  const Case cases[] = {
      {"first event in running status", smf::Track().Running(0, {60, 100})},
      {"date past 2^31 - 1", overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = smf::File(0, 96).Add(c.track).ToBytes();
    EXPECT_EQ(RaisedCode([&] { smf::Load(file); }), kErrAssert);
  }
}

TEST(IndSongBuilder, GarbledMetaEventIsReadWithinItsBytes) {
  // Running status before any channel message keeps the documented behaviour: the
  // meta event's status and length are reused, giving a meta event of type 3 whose
  // length byte (0x7F) claims more than the 3 bytes stored. The name stops there.
  OneTrack t = LoadTrack(smf::Track().Text(0, 1, "x").Raw({0x00, 0x03, 0x7F, 'a'}));
  ASSERT_EQ(t.track->mNEvents, 2);
  EXPECT_EQ(t.track->GetEvent(1).mStatus, 0xFF);
  // The stored data begins with the type and the declared length of 127, which leaves a single
  // byte of text for the name.
  EXPECT_EQ(smf::EventData(t.track->GetEvent(1)), (Bytes{0x03, 0x7F, 'a'}));
  EXPECT_EQ(t.track->GetName().View(), "a");
}

// The song builder raises kErrNilPointer with nothing set and also with just the destination set.
// The track builder answers with kErrAssert instead, from Update as well as from Build.
TEST(IndSongBuilder, NeedsSourceAndDestination) {
  IndSongBuilder builder;
  EXPECT_EQ(RaisedCode([&] { builder.Build(); }), kErrNilPointer);
  IndSong song;
  builder.SetDest(&song);
  EXPECT_EQ(RaisedCode([&] { builder.Build(); }), kErrNilPointer);
  IndTrackBuilder trackBuilder;
  ZeroTrackInfo info;
  EXPECT_EQ(RaisedCode([&] { trackBuilder.Build(&info); }), kErrAssert);
  EXPECT_EQ(RaisedCode([&] { trackBuilder.Update(&info); }), kErrAssert);
}

// Data bytes in running status after a clock are each a clock of their own, and
// each takes three bytes stored where it took one: the storage, made room for at
// the track's size and a half, grows for them and ends at its exact size.
TEST(IndTrackBuilder, EventsLargerStoredThanReadGrowTheStorage) {
  constexpr int kRunning = 5000;
  // A delta and a clock, then 5000 zero bytes. The first 4999 zeros are deltas, each followed by a
  // byte below 0x80 that repeats the clock without being used up, so there are 1 + 4999 = 5000
  // events.
  Bytes raw = {0x00, 0xF8};
  raw.insert(raw.end(), kRunning, 0x00);
  OneTrack t = LoadTrack(smf::Track().Raw(raw));
  ASSERT_TRUE(t.loaded.built);
  ASSERT_EQ(t.track->mNEvents, kRunning);  // the last byte is a delta without its event
  EXPECT_EQ(t.track->mMemFull, 0);
  // 15000 bytes are stored from 5002 read. Room for one and a half times the track is about 7503
  // bytes, so the storage has to grow during the build.
  EXPECT_EQ(t.track->mUsedBytes, 3 * kRunning);
  EXPECT_EQ(GetHandleSize(t.track->mEventH), t.track->mUsedBytes);
  // Samples both ends and points between them, so that an event lost or shifted while the storage
  // grew would show. Dates stay 0 because the deltas are zero.
  for (int32_t i : {0, 1, 63, 64, 2500, kRunning - 1}) {
    const MEvent e = t.track->GetEvent(i);
    EXPECT_EQ(e.mStatus, 0xF8) << i;
    EXPECT_EQ(e.mDataLen, 0) << i;
    EXPECT_EQ(int32_t{e.mDate}, 0) << i;
  }
}
