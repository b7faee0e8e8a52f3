#pragma once
// Small karaoke songs for the karaoke suites, written as MIDI bytes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/UHandle.h"
#include "tests/support/SmfBytes.h"

namespace kartest {

/// A format-1 song in the karaoke file convention: a tempo track, a melody
/// track and, third, the words track with information lines, then one text
/// event per syllable, 48 ticks apart (or every ticks).
inline smf::Bytes Format1(const std::vector<std::string>& infoLines,
                          const std::vector<std::string>& syllables, int ticks = 48) {
  smf::Track words;
  for (const std::string& line : infoLines) words.Text(0, 0x01, line);
  for (const std::string& s : syllables) words.Text(ticks, 0x01, s);
  return smf::File(1, 96)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96 * 8, 0, 60).End())
      .Add(words.End())
      .ToBytes();
}

/// The syllables of the worked case: "Hello/world\Next line".
inline const std::vector<std::string> kWorkedSyllables = {"Hel", "lo/", "world", "\\Next", " line"};

/// A format-0 song with Lyric events 48 ticks apart (or every ticks) and one
/// note under them.
inline smf::Bytes Format0(const std::vector<std::string>& lyrics, int ticks = 48) {
  smf::Track t;
  t.Tempo(0, 500000).NoteOn(0, 0, 60, 100);
  for (const std::string& s : lyrics) t.Lyric(ticks, s);
  return smf::File(0, 96).Add(t.NoteOff(48, 0, 60).End()).ToBytes();
}

inline std::string TextOf(const UHandle& h) {
  return std::string(reinterpret_cast<const char*>(*h.mMacH), size_t(h.mLength));
}

}  // namespace kartest
