// What a render will take, known before it starts: its length beside what
// the renderer then writes, its bytes, and the refusals (a length only a
// damaged song has, a folder without room) against a stand-in for statvfs.
#include "tools/vyrplay/RenderSize.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SmfBytes.h"
#include "support/TestSoundFont.h"
#include "tools/vyrplay/SongRenderer.h"
#include "tools/vyrplay/SoundFileSink.h"

namespace {

constexpr uint16_t kDivision = 480;
constexpr uint32_t kTempo = 1000000;  // a second a quarter note: 480 ticks a second
constexpr int64_t kSecondUs = 1'000'000;
constexpr int64_t kHourUs = 3600 * kSecondUs;
constexpr double kRate = 48000;
constexpr int kWav = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;

// Notes a second long at the given seconds; the song ends endSeconds after its last note.
smf::Bytes NotesAt(const std::vector<int64_t>& seconds, int64_t endSeconds = 0) {
  smf::Track notes;
  int64_t at = 0;
  for (const int64_t s : seconds) {
    notes.NoteOn(static_cast<uint32_t>((s - at) * kDivision), 0, 60, 100).NoteOff(kDivision, 0, 60);
    at = s + 1;
  }
  return smf::File(1, kDivision)
      .Add(smf::Track().Tempo(0, kTempo).End())
      .Add(notes.End(static_cast<uint32_t>(endSeconds * kDivision)))
      .ToBytes();
}

int64_t Expected(const smf::Bytes& file) {
  const SongLoadResult loaded = smf::Load(file);
  EXPECT_TRUE(loaded.song);
  return loaded.song ? ExpectedRenderUs(*loaded.song) : -1;
}

class CountingSink : public FrameSink {
 public:
  bool Write(const float*, int64_t frames) override {
    written += frames;
    return true;
  }
  int64_t written = 0;
};

TEST(RenderSize, TheExpectedLengthHoldsWhatTheRendererWritesWithRoomOnlyForItsTail) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  const struct {
    const char* name;
    smf::Bytes file;
  } songs[] = {
      {"a note", NotesAt({0})},
      {"two notes with a minute's silence between", NotesAt({0, 60})},
      {"a note, then the end a minute later", NotesAt({0}, 60)},
      {"a note, then the end 5 s later", NotesAt({2}, 5)},
  };
  for (const auto& song : songs) {
    SCOPED_TRACE(song.name);
    const SongLoadResult loaded = smf::Load(song.file);
    ASSERT_TRUE(loaded.song);
    const std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                             VyrOfflineSynth_Destroy);
    ASSERT_NE(synth, nullptr);
    CountingSink sink;
    SongRenderer renderer(synth.get(), sink);
    renderer.Finish(PlayOnVirtualClock(loaded.song.get(), renderer));
    const int64_t renderedUs = sink.written * kSecondUs / 48000;
    const int64_t expectedUs = ExpectedRenderUs(*loaded.song);
    EXPECT_GE(expectedUs, renderedUs);
    EXPECT_LE(expectedUs, renderedUs + SongRenderer::kMaxTailUs);
  }
}

TEST(RenderSize, LongSongsAreKnownForLongAndNoneLastsMoreThanTheCap) {
  EXPECT_EQ(Expected(NotesAt({0, 7 * 3600})), 7 * kHourUs + kSecondUs + SongRenderer::kMaxTailUs);
  // Years of silence after the last note are left out, as the renderer leaves them.
  EXPECT_EQ(Expected(NotesAt({0}, 3 * 24 * 3600)), 1 * kSecondUs + SongRenderer::kMaxTailUs);
  EXPECT_EQ(Expected(NotesAt({0, 30 * 3600})), SongRenderer::kMaxAudioUs);
  // The cap in 16-bit WAV: the 16.6 GB a damaged song would write.
  EXPECT_EQ(ByteSize(ExpectedRenderBytes(SongRenderer::kMaxAudioUs, kRate, kWav, false)), "16.6 GB");
}

TEST(RenderSize, ARenderThatIsTooLongOrDoesNotFitIsRefusedInWordsBeforeItStarts) {
  constexpr int64_t kGB = 1'000'000'000;
  const int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  const std::string tooLong =
      "\"in/song.mid\" would render 7 hours of audio (4.8 GB). A render of more than 3 hours starts only with "
      "--full-length (a damaged song can seem to last up to a day).";
  const struct {
    int64_t audioUs;
    int format;
    bool normalize, fullLength;
    int64_t freeBytes;  // what the stand-in for statvfs says
    std::string refusal;
  } cases[] = {
      {7 * kHourUs, kWav, false, false, 100 * kGB, tooLong},
      {7 * kHourUs, kWav, false, true, 100 * kGB, ""},
      {7 * kHourUs, kWav, false, true, 4 * kGB,
       "\"out/song.wav\" cannot be written: the render takes 4.8 GB, and its folder has 4.0 GB free."},
      {3 * kHourUs, kWav, false, false, 3 * kGB, ""},  // the longest render that starts without --full-length
      {60 * kSecondUs, kWav, false, false, 5'000'000,
       "\"out/song.wav\" cannot be written: the render takes 12 MB, and its folder has 5 MB free."},
      // Compressed, the size is not known before: only the float file of a normalized render counts.
      {7 * kHourUs, kFlac, false, true, 1 * kGB, ""},
      {7 * kHourUs, kOgg, false, true, 1 * kGB, ""},
      {7 * kHourUs, kOgg, true, true, 1 * kGB,
       "\"out/song.wav\" cannot be written: the render takes 9.7 GB, and its folder has 1.0 GB free."},
      {7 * kHourUs, kWav, true, true, 10 * kGB,
       "\"out/song.wav\" cannot be written: the render takes 14.5 GB, and its folder has 10.0 GB free."},
      {7 * kHourUs, kWav, false, true, -1, ""},  // the system cannot tell: the writes will
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    const auto freeBytes = [&](const std::string& folder) {
      asked.push_back(folder);
      return c.freeBytes;
    };
    const std::string refusal =
        RenderRefusal("out/song.wav", "in/song.mid", c.audioUs, kRate, c.format, c.normalize, c.fullLength, freeBytes);
    EXPECT_EQ(refusal, c.refusal) << c.audioUs / kSecondUs << " s, format " << std::hex << c.format;
    for (const std::string& folder : asked) EXPECT_EQ(folder, "out") << "not the target's folder";
  }
  // A bare name is in the current folder.
  std::string asked;
  RenderRefusal("song.wav", "in/song.mid", kHourUs, kRate, kWav, false, false, [&](const std::string& folder) {
    asked = folder;
    return int64_t{0};
  });
  EXPECT_EQ(asked, ".");
}

}  // namespace
