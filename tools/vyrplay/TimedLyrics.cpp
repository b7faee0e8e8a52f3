#include "tools/vyrplay/TimedLyrics.h"

#include <string>
#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "engine/virtual/VirtualClock.h"
#include "karaoke/KarEngine.h"
#include "karaoke/TermKar.h"
#include "output/MIDIDevice.h"

namespace {

// Nothing is heard: the messages go nowhere.
class SilentDevice : public MIDIDevice {
 public:
  void ProcessMessage(const void*, int32_t) override {}
};

// The engine for one song, taken down whatever happens.
struct EngineOn {
  explicit EngineOn(XClock* clock) { MIDIPlayer_Initialize(&clock); }
  ~EngineOn() {
    MIDIPlayer_SetSong(nullptr);
    MIDIPlayer_CleanUp();
  }
};

}  // namespace

void PrintTimedLyrics(IndSong* song, std::FILE* out, const std::optional<TextEncoding>& encoding) {
  auto* clock = new VirtualClock;  // the engine owns it
  EngineOn engine(clock);
  MIDIPlayer_SetDevice(new SilentDevice);
  int64_t playUs = 0;
  TermKar display(out, TermKar::Style::kPlain, [&] { return clock->NowUs() - playUs; });
  KarEngine kar;
  kar.SetDisplay(&display);
  kar.SetEncodingChoice(encoding);
  KarTitles titles;
  kar.Preload(song, titles);
  std::vector<std::string> heading;
  for (int16_t i = 0; i < titles.numTitles; ++i) heading.emplace_back(titles.titles[i].View());
  display.ShowTitles(heading);
  if (MIDIPlayer_SetSong(song) != 0) return;
  playUs = clock->NowUs();
  MIDIPlayer_StartPlay();
  // Each alarm plays its date; the background pass after it shows the lyrics.
  while (clock->FireNext()) MIDIPlayer_Task();
  MIDIPlayer_Task();  // the pass that finds the song over
}
