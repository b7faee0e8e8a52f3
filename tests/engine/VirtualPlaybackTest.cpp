/*
 * Plays whole songs on a virtual clock and compares what reaches the sink, message by message,
 * with a schedule computed separately from the same song. Each song is built as file bytes,
 * loaded, and run through PlayOnVirtualClock, which passes every message with its time in
 * microseconds to a RecordingSink and returns the end time. The output opens with the reset
 * sequence, so song messages are compared from behind it. Further tests check scaled tempos, the
 * exact stream from reset to stop, and the volume message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/virtual/VirtualPlayback.h"
#include "support/ExactSchedule.h"
#include "support/SmfBytes.h"

namespace {
struct Timed {
  int64_t us;
  std::vector<uint8_t> bytes;
};

// Keeps its own copy of each message, so the record does not depend on how long the caller's
// buffer lives.
struct RecordingSink : TimedMessageSink {
  void Message(int64_t us, const uint8_t* bytes, int32_t len) override {
    sent.push_back({us, std::vector<uint8_t>(bytes, bytes + len)});
  }
  std::vector<Timed> sent;
};

struct TimingCase {
  std::string name;
  smf::Bytes file;
};

// A controller on every step ticks for quarters quarter notes, in one track.
smf::Track Stream(int step, int quarters, int division) {
  // The first controller sits at tick 0 and the end tick is excluded: step 1 over 8 quarters at 96
  // gives 768 messages, at 0 to 767. The running value makes neighbours differ, so a lost or
  // swapped message shows up in the comparison of bytes.
  smf::Track t;
  for (int at = 0, i = 0; at < quarters * division; at += step, ++i)
    t.Controller(at == 0 ? 0 : step, 0, 1, uint8_t(i % 128));
  return t;
}

std::vector<TimingCase> Cases() {
  std::vector<TimingCase> cases;
  for (int division : {96, 480, 960, 1920})
    cases.push_back({"dense at " + std::to_string(division),
                     smf::File(0, uint16_t(division)).Add(Stream(1, 8, division).End()).ToBytes()});
  // Gaps run through 1 to 5 ticks. The velocity stays within 1 to 100, since a Note On with
  // velocity 0 would mean a Note Off.
  cases.push_back({"every 1 to 5 ticks at 480", [] {
                     smf::Track t;
                     for (int i = 0; i < 2000; ++i) t.NoteOn(i % 5 + 1, 0, uint8_t(40 + i % 40), 1 + i % 100);
                     return smf::File(0, 480).Add(t.End()).ToBytes();
                   }()});
  // The tempo changes fall at ticks 0, 1000 and 1007, while the controllers sit on multiples of 3.
  // The step from 1005 to 1008 therefore spans a change, and its two parts must be timed at
  // different tempos.
  cases.push_back({"tempo changes mid-song", smf::File(1, 480)
                                                 .Add(smf::Track().Tempo(0, 600000).Tempo(1000, 333333).Tempo(7, 1234567).End())
                                                 .Add(Stream(3, 12, 480).End())
                                                 .ToBytes()});
  // Up to tick 1920, half of the song, no tempo has been given and the default of 500,000 us per
  // quarter note applies.
  cases.push_back({"first tempo after tick 0", smf::File(1, 480)
                                                   .Add(smf::Track().Tempo(1920, 250000).End())
                                                   .Add(Stream(5, 8, 480).End())
                                                   .ToBytes()});
  // 25 frames of 40 ticks make 1000 ticks a second, so this stream runs for about 4 s; the Tempo
  // event in it must not alter that.
  cases.push_back({"time code 25 x 40", smf::File(0, 0xE728).Add(Stream(3, 4, 1000).Tempo(0, 100000).End()).ToBytes()});
  cases.push_back({"time code 29.97 x 80", smf::File(0, 0xE350).Add(Stream(7, 4, 2400).End()).ToBytes()});
  // The last note starts at 1199 * 96 ticks, 599.5 s at the default tempo, long enough for small
  // errors to add up if they were carried from event to event.
  cases.push_back({"ten minutes", [] {
                     smf::Track t;
                     for (int i = 0; i < 1200; ++i) t.NoteOn(i ? 96 : 0, 0, 60, 100).NoteOff(0, 0, 60);
                     return smf::File(0, 96).Add(t.End()).ToBytes();
                   }()});
  return cases;
}
}  // namespace

// Every song message reaches the device within 1 ms of its exact time through
// the tempo map, whatever the density, division or length of the song.
TEST(VirtualPlayback, EveryEventWithinOneMillisecondOfItsExactTime) {
  for (const TimingCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    SongLoadResult loaded = smf::Load(c.file);
    RecordingSink sink;
    const int64_t endUs = PlayOnVirtualClock(loaded.song.get(), sink);
    const auto expected = ExactSchedule(*loaded.song);
    ASSERT_FALSE(expected.empty());
    // The reset messages are not part of the song's schedule; song message i is found this many
    // places further on.
    const size_t reset = ResetSequence().size();
    // The sink may hold more than this, because the messages of the stop follow those of the song.
    ASSERT_GE(sink.sent.size(), reset + expected.size());
    double worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const Timed& got = sink.sent[reset + i];
      ASSERT_EQ(got.bytes, expected[i].bytes) << "message " << i;
      // The schedule is in nanoseconds and the sink in microseconds. Only the largest deviation is
      // kept, so one check and one recorded property cover the whole song.
      worst = std::max(worst, std::abs(double(got.us) - double(expected[i].ns) / 1000.0));
    }
    EXPECT_LE(worst, 1000.0);
    EXPECT_LE(std::abs(double(endUs) - double(expected.back().ns) / 1000.0), 1000.0);
    RecordProperty(c.name, std::to_string(worst));
  }
}

// The tempo control scales every time of the song exactly, through tempo
// changes and time-code divisions alike; at 100 % nothing moves.
TEST(VirtualPlayback, AtAScaledTempoEveryEventLandsAtItsScaledTime) {
  for (const int16_t percent : {50, 100, 200, 25, 400, 133}) {
    for (const TimingCase& c : Cases()) {
      SCOPED_TRACE(c.name + " at " + std::to_string(percent) + " %");
      SongLoadResult loaded = smf::Load(c.file);
      RecordingSink sink;
      const int64_t endUs = PlayOnVirtualClock(loaded.song.get(), sink, {.key = 0, .tempoPercent = percent});
      const auto expected = ExactSchedule(*loaded.song);
      const size_t reset = ResetSequence().size();
      ASSERT_GE(sink.sent.size(), reset + expected.size());
      // A higher percentage shortens times: an event at 1,000,000 us is due at 500,000 us at 200
      // %, and at 4,000,000 us at 25 %.
      auto scaledUs = [&](int64_t ns) { return double(ns) / 1000.0 * 100.0 / percent; };
      double worst = 0;
      for (size_t i = 0; i < expected.size(); ++i) {
        const Timed& got = sink.sent[reset + i];
        ASSERT_EQ(got.bytes, expected[i].bytes) << "message " << i;
        worst = std::max(worst, std::abs(double(got.us) - scaledUs(expected[i].ns)));
      }
      // The bound is 1 us here, against 1000 us in the test above.
      EXPECT_LE(worst, 1.0) << "us";
      EXPECT_LE(std::abs(double(endUs) - scaledUs(expected.back().ns)), 1.0);
    }
  }
}

TEST(VirtualPlayback, PlaysFromTheResetAtTimeZeroToTheStopAtTheEnd) {
  SongLoadResult loaded = smf::Load(
      smf::File(0, 96).Add(smf::Track().NoteOn(0, 2, 60, 90).NoteOn(96, 2, 64, 90).NoteOff(96, 2, 60).End()).ToBytes());
  RecordingSink sink;
  const int64_t endUs = PlayOnVirtualClock(loaded.song.get(), sink);
  // Two steps of 96 ticks at division 96 are two quarter notes, 1 s at the default tempo.
  EXPECT_EQ(endUs, 1'000'000);
  std::vector<Msg> messages;
  for (const Timed& t : sink.sent) messages.push_back(t.bytes);
  std::vector<Msg> expected = ResetSequence();
  expected.insert(expected.end(), {{0x92, 60, 90}, {0x92, 64, 90}, {0x82, 60, 0}});
  // Key 60 is released by the song but key 64 on channel 2 is still sounding at the end, so the
  // stop sequence is built for that one note.
  const std::vector<Msg> stop = StopSequence({{2, {64}}});
  expected.insert(expected.end(), stop.begin(), stop.end());
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(sink.sent.front().us, 0);
  EXPECT_EQ(sink.sent.back().us, 1'000'000) << "the stop follows the last event";
  EXPECT_EQ(PlayOnVirtualClock(nullptr, sink), 0) << "nothing to play";
}

// Below full volume, every reset is followed by the universal Master Volume
// message in proportion; at full volume the stream carries none. The volume
// stays from run to run, as it does from song to song.
TEST(VirtualPlayback, TheVolumeFollowsTheResetAsAMasterVolumeMessage) {
  SongLoadResult loaded = smf::Load(smf::File(0, 96).Add(smf::Track().NoteOn(0, 0, 60, 90).NoteOff(96, 0, 60).End()).ToBytes());
  const Msg gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  // Half of 16383 is 8191.5, rounded to 8192. Split into two 7-bit bytes, low one first, that is
  // 0x00 0x40, the last two data bytes before 0xF7.
  const struct {
    int16_t percent;
    std::vector<Msg> afterReset;
  } cases[] = {
      {50, {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7}}},  // 8192 of 16383
      {0, {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7}}},
      {-5, {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7}}},  // clamped
      {100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    RecordingSink sink;
    PlaybackControls controls;
    controls.volumePercent = c.percent;
    PlayOnVirtualClock(loaded.song.get(), sink, controls);
    // Collects every system exclusive message except GM On. At 100 % the list must stay empty,
    // which shows that no volume message was sent at all.
    std::vector<Msg> sysex;
    bool afterGmOn = false;
    for (const Timed& t : sink.sent) {
      if (t.bytes == gmOn) afterGmOn = true;
      else if (t.bytes[0] == 0xF0) sysex.push_back(t.bytes);
      // A volume message sent ahead of GM On fails here, since the order matters and not just the
      // presence.
      if (t.bytes[0] == 0xF0 && t.bytes != gmOn) {
        EXPECT_TRUE(afterGmOn) << "before the reset";
      }
    }
    EXPECT_EQ(sysex, c.afterReset);
    // The engine reports the clamped value: after -5 it reads 0.
    EXPECT_EQ(MIDIPlayer_GetVolume(), std::max<int16_t>(c.percent, 0));
  }
}
