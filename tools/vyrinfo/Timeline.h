#pragma once
// vyrinfo --timeline: the song played through the real engine on a virtual
// clock, as JSON: {"division": int, "events": [[time_us, "9C 3C 64"], ...],
// "end_us": int}, every message the output device receives from Play (at
// time 0) to the song's end, bytes in upper-case hex.
#include "engine/virtual/VirtualPlayback.h"
#include "tools/vyrinfo/JsonWriter.h"

class IndSong;

/// Plays song (nil: nothing to play) with the controls and writes the object.
/// Engine errors pass to the caller.
void WriteTimeline(JsonWriter& w, IndSong* song, const PlaybackControls& controls = {});
