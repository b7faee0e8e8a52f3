/*
 * Walks the events of a song once, track by track, gathering a name and a first program per
 * channel, then lists the channels met.
 */
#include "song/ChannelSummary.h"

#include "song/IndSong.h"
#include "song/TrackCursor.h"

std::vector<ChannelUse> ChannelsUsed(const IndSong& song) {
  struct Found {
    bool used = false;
    std::string name;
    int16_t program = -1;
    int32_t programDate = 0;
  };
  Found found[16];
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    const std::string name(track->GetName().View());
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent* e = &c.Event();
      if (e->mStatus < 0x80 || e->mStatus >= 0xF0) continue;
      Found& f = found[e->mStatus & 0x0F];
      f.used = true;
      // An unnamed track leaves the name open for a later one.
      if (f.name.empty()) f.name = name;
      const bool isProgram = (e->mStatus & 0xF0) == 0xC0 && e->mDataLen >= 1;
      // Strictly earlier, so at equal dates the change met first wins: changes at 480, 0 and 0
      // leave the second in place.
      if (isProgram && (f.program < 0 || e->mDate < f.programDate)) {
        f.program = e->DataPtr()[0] & 0x7F;
        f.programDate = e->mDate;
      }
    }
  }
  std::vector<ChannelUse> out;
  for (int16_t ch = 0; ch < 16; ++ch)
    if (found[ch].used) out.push_back({ch, found[ch].name, found[ch].program});
  return out;
}
