/*
 * Renders a playlist's songs on one thread into a BreakMix, from which the audio output pulls at
 * its own pace. Play builds the mix, then the output, then the thread, and Halt takes them down in
 * the reverse order, because both the thread and the output use the mix. FadeOut stops neither:
 * once the level is 0 the output takes nothing, the mix fills up and the renderer idles, so the
 * next Play goes on from the same place.
 */
#include "breakmusic/BreakMusic.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "playlist/M3u.h"
#include "breakmusic/BreakAudio.h"
#include "breakmusic/BreakMix.h"
#include "plugin_qt/OfflineSynth.h"
#include "session/SongOpen.h"
#include "song/ChannelSchedule.h"
#include "song/IndSong.h"

namespace {

using OfflineSynthPtr = std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)>;

constexpr double kRenderRate = 48000;  // the offline synthesizer's
constexpr int kAheadFrames = 48000;    // a second rendered ahead of the output
constexpr int kBlock = 512;
constexpr double kTailSeconds = 2;  // the last notes' release

void Note(const std::string& text) {
  std::fprintf(stderr, "vyrplayer: break music: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

BreakMusic::BreakMusic(std::string clientName) : mClientName(std::move(clientName)) {}

BreakMusic::~BreakMusic() { Halt(); }

void BreakMusic::SetPlaylist(std::string path) { mPlaylist = std::move(path); }

bool BreakMusic::Play(std::string* whyNot) {
  if (!mAudio) {
    if (mPlaylist.empty()) {
      *whyNot = "no playlist is chosen";
      return false;
    }
    const playlist::ReadResult read = playlist::ReadM3u(mPlaylist);
    std::vector<std::string> songs;
    for (const playlist::Entry& entry : read.entries) songs.push_back(entry.path);
    if (songs.empty()) {
      *whyNot = "the playlist " + mPlaylist + " holds no song";
      return false;
    }
    mMix = std::make_unique<BreakMix>(kRenderRate, kAheadFrames);
    mAudio = BreakAudio::Open(*mMix, mClientName);
    if (!mAudio) {
      mMix.reset();
      *whyNot = "no audio output opens";
      return false;
    }
    // Halt leaves the flag set; it must be cleared before the thread starts, or Render's loop
    // would end at once.
    mStop = false;
    // The index may come from a longer playlist: 7 kept from ten songs becomes 7 % 3 = 1 in a list
    // of three.
    mRenderer = std::thread([this, songs = std::move(songs)] { Render(songs, mNextSong % songs.size()); });
  }
  mMix->FadeTo(kQuietLevel, kFadeInSeconds);
  return true;
}

void BreakMusic::FadeOut() {
  if (mMix) mMix->FadeTo(0, kFadeOutSeconds);
}

bool BreakMusic::Sounding() const { return mMix && !mMix->Silent(); }

float BreakMusic::Level() const { return mMix ? mMix->Level() : 0.0f; }

void BreakMusic::Halt() {
  mStop = true;
  if (mRenderer.joinable()) mRenderer.join();
  mAudio.reset();  // no cycle reads the mix after this
  mMix.reset();
}

void BreakMusic::Render(std::vector<std::string> songs, size_t first) {
  std::vector<float> left(kBlock), right(kBlock);
  size_t unplayable = 0;
  OfflineSynthPtr synth(nullptr, VyrOfflineSynth_Destroy);
  for (size_t i = first; !mStop; i = (i + 1) % songs.size()) {
    mNextSong = (i + 1) % songs.size();
    const OpenedSong opened = OpenSongToPlay(songs[i].c_str());
    if (!opened.song) {
      Note(opened.error);
      // A full round of failures in a row ends the thread, which would otherwise spin through the
      // list without a pause.
      if (++unplayable >= songs.size()) return;
      continue;
    }
    unplayable = 0;
    // Each song on a synthesizer of its own, every channel as at the start;
    // made before the last one goes, so the SoundFont's samples are shared, not loaded again.
    OfflineSynthPtr fresh(VyrOfflineSynth_Create(), VyrOfflineSynth_Destroy);
    if (!fresh) {
      Note("the synthesizer cannot start (no General MIDI SoundFont?)");
      return;
    }
    synth = std::move(fresh);
    if (!RenderSong(synth.get(), *opened.song, left, right)) return;
  }
}

bool BreakMusic::RenderSong(VyrOfflineSynth* synth, const IndSong& song, std::vector<float>& left,
                            std::vector<float>& right) {
  const double rate = VyrOfflineSynth_SampleRate(synth);
  const auto longestGap = static_cast<int64_t>(kLongestGapSeconds * rate);
  int64_t frame = 0;        // frames rendered of this song
  int64_t skipped = 0;      // frames of long silences left out
  const auto renderTo = [&](int64_t until) {
    while (frame < until) {
      if (mStop) return false;
      // Push does not check for room, so a whole block must be free first. This wait also paces
      // the rendering, and its short sleeps let Halt's join return soon.
      if (mMix->Room() < kBlock) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      const int n = static_cast<int>(std::min<int64_t>(kBlock, until - frame));
      VyrOfflineSynth_Render(synth, n, left.data(), right.data());
      mMix->Push(left.data(), right.data(), n);
      frame += n;
    }
    return true;
  };
  for (const TimedChannelMessage& m : ChannelSchedule(song)) {
    // At 48000 a gap may last 480000 frames. With frame at 240000 and a message at 30 s (1440000),
    // 720000 frames are skipped and the message lands at 720000; one at 31 s then lands at 768000,
    // still a second later.
    const int64_t at = static_cast<int64_t>(static_cast<double>(m.ns) * rate / 1e9) - skipped;
    if (at - frame > longestGap) skipped += at - frame - longestGap;
    if (!renderTo(std::min(at, frame + longestGap))) return false;
    VyrOfflineSynth_Message(synth, m.bytes, m.len);
  }
  // False here, as above, means that mStop was set, and it ends Render too.
  return renderTo(frame + static_cast<int64_t>(kTailSeconds * rate));
}
