/*
 * Scores a recorded voice against a song's melody and prints the result line by line. The song is
 * loaded first and must yield words, then a melody found with the help of those words; only then
 * is the recording decoded, mixed to mono and turned into voice frames by the pitch tracker.
 * Words, melody notes and voice frames meet in ScoreVoice. Each step that fails ends the command
 * with one sentence and status 1.
 */
#include "tools/vyrplay/ScoreCommand.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "melody/MelodyFinder.h"
#include "songload/LoadMessages.h"
#include "songload/SongLoader.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;

int Fail(const std::string& text) {
  std::fprintf(stderr, "vyrplay: %s\n", text.c_str());
  return kExitFailed;
}

}  // namespace

std::optional<std::vector<VoiceFrame>> TrackSoundFile(const std::string& path, std::string* error) {
  // libsndfile would wait for ever on a named pipe: only files are read.
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "no such file";
    return std::nullopt;
  }
  SF_INFO info{};
  // The deleter closes the file on every return below.
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
  if (!file) {
    *error = sf_strerror(nullptr);
    return std::nullopt;
  }
  // At least one channel is also what the mono mix needs, as it divides by the channel count.
  if (info.channels < 1 || info.samplerate < PitchTracker::kMinSampleRate) {
    *error = "a sample rate of at least 8000 Hz is needed";
    return std::nullopt;
  }
  // Tracked a block at a time, so that an hour's recording never sits in memory.
  constexpr sf_count_t kBlock = 4096;
  // One tracker takes the whole recording, since the blocks are only a reading size and not a
  // musical border.
  PitchTracker tracker(info.samplerate);
  std::vector<VoiceFrame> frames;
  std::vector<float> block(static_cast<std::size_t>(kBlock * info.channels)), mono(kBlock);
  for (sf_count_t read; (read = sf_readf_float(file.get(), block.data(), kBlock)) > 0;) {
    for (sf_count_t f = 0; f < read; ++f) {
      float sum = 0;
      // The channels are averaged, not just summed, so the mix stays in their range: 0.5 and -0.1
      // give 0.2.
      for (int c = 0; c < info.channels; ++c) sum += block[static_cast<std::size_t>(f * info.channels + c)];
      mono[static_cast<std::size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    // The last block is usually shorter, so the count read is passed; the rest of mono is left
    // from the block before.
    tracker.Push(mono.data(), static_cast<std::size_t>(read), &frames);
  }
  return frames;
}

int ScoreCommand(const char* voicePath, const char* songPath, const ScoreOptions& options,
                 const std::optional<TextEncoding>& encoding) {
  SongLoadResult loaded;
  try {
    LoadSongFromFileInto(songPath, &loaded);
  } catch (const std::exception& e) {
    return Fail(LoadErrorMessage(songPath, e));
  }
  // A load can also fail without throwing; this must come before loaded.song is used.
  if (const std::string problem = LoadProblemMessage(songPath, loaded); !problem.empty()) return Fail(problem);
  const SungWords words = SungWordsOf(*loaded.song, encoding);
  if (words.syllables.empty()) return Fail("\"" + std::string(songPath) + "\" has no words to sing.");
  const std::optional<MelodyChoice> melody = FindMelody(*loaded.song, words);
  if (!melody) return Fail("\"" + std::string(songPath) + "\" has no melody to score the voice against.");

  std::string error;
  const std::optional<std::vector<VoiceFrame>> voice = TrackSoundFile(voicePath, &error);
  if (!voice) return Fail("\"" + std::string(voicePath) + "\" cannot be read as sound: " + error + ".");

  const SongScore score = ScoreVoice(words, ChannelNotes(*loaded.song, melody->channel), *voice, options);
  for (std::size_t i = 0; i < score.lines.size(); ++i) {
    const LineScore& line = score.lines[i];
    // Tests whether there is a score, not its value: a line scored 0 prints 0, not a dash.
    if (line.score)
      std::printf("line %zu: %d  %s\n", i + 1, *line.score, line.text.c_str());
    else
      std::printf("line %zu: -  %s\n", i + 1, line.text.c_str());
  }
  std::printf("score %d/100\n", score.score);
  return kExitOk;
}
