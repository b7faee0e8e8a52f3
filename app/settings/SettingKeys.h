#pragma once
// Every value of the settings file: its key, its type, its default and its
// range. The keys and their formats are those earlier versions wrote, so that
// a user's settings survive an update; a new setting is a new key here, never
// a field inside the preferences record.
#include <climits>

#include "app/settings/SettingsStore.h"
#include "engine/MIDIPlayerEngine.h"

namespace settings {

/// The karaoke font and the karaoke window's placement.
inline constexpr RecordSetting kPrefs{"vyrmain"};

/// The songs opened last, the latest first.
inline constexpr TextListSetting kRecentSongs{"recentFiles", 8};
/// The Channels window's normal rectangle (only its place is used).
inline constexpr RectSetting kChannelsWindow{"channelsWindow"};
inline constexpr BoolSetting kKaraokeFullScreen{"karaokeFullScreen", false};
/// The name of the screen the karaoke window goes full screen on; none: its own.
inline constexpr TextSetting kKaraokeScreen{"karaokeScreen"};
/// The colour scheme's name as the menu shows it; an unknown one is the first scheme.
inline constexpr TextSetting kKaraokeColours{"karaokeColours"};
inline constexpr BoolSetting kNoteBars{"karaokeNoteBars", true};
inline constexpr BoolSetting kScoring{"karaokeScoring", false};
/// Percent of full loudness.
inline constexpr IntSetting kVolume{"volume", kVolumeMax, 0, kVolumeMax};
/// Every song at one loudness (off: at its file's own level).
inline constexpr BoolSetting kLoudnessMatching{"loudnessMatching", true};

/// The sound chosen: a SoundFont's path or a MIDI output port's name, at most
/// one of them (neither: the default output).
inline constexpr TextSetting kSoundFont{"soundFont"};
inline constexpr TextSetting kMidiPort{"midiPort"};

/// The queue: the songs' paths, the playlists' titles beside them (empty for
/// none), the current song's place (-1 for none), the repeat mode ("off",
/// "queue" or "song"), the shuffle, and the pause between songs.
inline constexpr TextListSetting kQueue{"queue", INT_MAX};
inline constexpr TextListSetting kQueueTitles{"queueTitles", INT_MAX};
inline constexpr IntSetting kQueuePosition{"queuePosition", -1, -1, INT_MAX};
inline constexpr TextSetting kQueueRepeat{"queueRepeat"};
inline constexpr BoolSetting kQueueShuffle{"queueShuffle", false};
/// Milliseconds.
inline constexpr IntSetting kQueuePause{"queuePause", 2000, 0, 60000};
/// Who sings each song of the queue (empty for none), beside the paths.
inline constexpr TextListSetting kQueueSingers{"queueSingers", INT_MAX};
/// The evening's rotation: the singers in turn order, those away, the one who
/// sang last (none or one name), and whether singers take turns at all.
inline constexpr TextListSetting kRotationSingers{"rotationSingers", INT_MAX};
inline constexpr TextListSetting kRotationAway{"rotationAway", INT_MAX};
inline constexpr TextListSetting kRotationLast{"rotationLast", 1};
inline constexpr BoolSetting kRotationOn{"rotationOn", true};

/// The break music's playlist (M3U or M3U8); empty for none.
inline constexpr TextSetting kBreakPlaylist{"breakPlaylist"};

/// The request page for phones: served or not, at which port, and whether
/// guests' requests wait for the host's approval.
inline constexpr BoolSetting kRequestsOn{"requestsOn", false};
inline constexpr IntSetting kRequestsPort{"requestsPort", 8080, 1024, 65535};
inline constexpr BoolSetting kRequestsApproval{"requestsApproval", false};

/// The lyrics encodings chosen per song (path to encoding's name) by versions
/// before the library kept them; read once, moved there, and removed.
inline constexpr MapSetting kOldLyricsEncodings{"lyricsEncodings"};

}  // namespace settings
