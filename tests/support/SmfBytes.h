#pragma once
// Standard MIDI File bytes made inside a test with the project's writer
// (midi/smfwrite/SmfWriter.h), and loaded through the real reader and builder.
// A test that includes it links vyr_song.
//
//   const smf::Bytes file = smf::File(1, 96)
//       .Add(smf::Track().Tempo(0, 400000).End())
//       .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End())
//       .ToBytes();
//   SongLoadResult r = smf::Load(file);   // r.song: the IndSong, 3 tracks
#include "midi/MEvent.h"
#include "midi/smfwrite/SmfWriter.h"
#include "songload/SongLoader.h"

namespace smf {

/// Reads and builds the bytes exactly as a file would be (MIDIStorage::Read over an
/// LDataStream, then IndSongBuilder). Raised errors (VyrError) pass to the test.
inline SongLoadResult Load(const Bytes& bytes, LListener* progress = nullptr) {
  return LoadSongFromBytes(bytes.data(), static_cast<int32_t>(bytes.size()), progress);
}

/// The data bytes of a stored event.
inline Bytes EventData(const MEvent& e) {
  const unsigned char* p = e.DataPtr();
  return Bytes(p, p + (e.mDataLen > 0 ? e.mDataLen : 0));
}

}  // namespace smf
