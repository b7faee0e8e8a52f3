#pragma once
// Music for the pauses between songs: the songs of a playlist, one after
// another and round again, rendered on a thread of their own by the offline
// synthesizer (the engine plays one song at a time, and the song of the
// evening keeps it), played quietly through an audio output of their own, and
// faded in and out. It never reaches the engine, the karaoke display or the
// song's output.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BreakAudio;
class BreakMix;

class BreakMusic {
 public:
  /// The level the break plays at, an amplitude: 12 dB below the render's own.
  static constexpr float kQuietLevel = 0.25f;
  static constexpr double kFadeInSeconds = 1.0;
  static constexpr double kFadeOutSeconds = 2.0;
  /// A silence longer than this inside a song is shortened to it.
  static constexpr double kLongestGapSeconds = 10.0;

  /// clientName: the output's name on a JACK server.
  explicit BreakMusic(std::string clientName = "vyrplayer-break");
  /// Halt().
  ~BreakMusic();
  BreakMusic(const BreakMusic&) = delete;
  BreakMusic& operator=(const BreakMusic&) = delete;

  /// The playlist (M3U or M3U8) the songs come from; empty for none. From the
  /// next Play on.
  void SetPlaylist(std::string path);
  const std::string& Playlist() const { return mPlaylist; }

  /// Fades the music in: on where it was when it only faded out, else from
  /// the playlist's next song. False, with the reason, when there is no
  /// playlist, it holds no song, or no audio output opens.
  bool Play(std::string* whyNot);
  /// Fades the music out; it holds its place until Play or Halt.
  void FadeOut();
  /// True from Play until Halt.
  bool Started() const { return mAudio != nullptr; }
  /// True when started and not faded out to silence.
  bool Sounding() const;
  /// The level now (0 when not started).
  float Level() const;
  /// Ends the rendering thread and closes the output; the next Play starts
  /// with the song after the one that was cut.
  void Halt();

 private:
  void Render(std::vector<std::string> songs, size_t first);
  bool RenderSong(struct VyrOfflineSynth* synth, const class IndSong& song, std::vector<float>& left,
                  std::vector<float>& right);

  const std::string mClientName;
  std::string mPlaylist;
  std::unique_ptr<BreakMix> mMix;
  std::unique_ptr<BreakAudio> mAudio;  // declared after the mix it draws on: it goes first
  std::thread mRenderer;
  std::atomic<bool> mStop{false};
  std::atomic<size_t> mNextSong{0};
};
