#include "tools/vyrplay/TimedLyrics.h"

#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "engine/virtual/VirtualClock.h"
#include "karaoke/TermKar.h"
#include "session/PlayerSession.h"
#include "tools/vyrplay/SilentDevice.h"

std::string PrintTimedLyrics(const char* path, std::FILE* out, const std::optional<TextEncoding>& encoding) {
  auto* clock = new VirtualClock;  // the session's engine owns it
  int64_t playUs = 0;
  TermKar display(out, TermKar::Style::kPlain, [&] { return clock->NowUs() - playUs; });
  PlayerSession session(clock);  // taken down, whatever happens, before the display
  session.InstallOutput(new SilentDevice);
  session.StartKaraoke(&display);
  session.Karaoke()->SetEncodingChoice(encoding);
  OpenSteps steps;
  steps.titled = [&](const IndSong&, const KarTitles& titles) {
    std::vector<std::string> heading;
    for (int16_t i = 0; i < titles.numTitles; ++i) heading.emplace_back(titles.titles[i].View());
    display.ShowTitles(heading);
  };
  steps.mayStart = [&] {
    playUs = clock->NowUs();
    return true;
  };
  OpenResult opened = session.Open(path, steps);
  if (!opened.opened) return std::move(opened.error);
  // Each alarm plays its date; the background pass after it shows the lyrics.
  while (clock->FireNext()) MIDIPlayer_Task();
  MIDIPlayer_Task();  // the pass that finds the song over
  return {};
}
