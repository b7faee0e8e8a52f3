#pragma once
// The playback engine: one instance per process, reached through these free
// functions, each serialised by the engine lock. Listeners are always called
// after that lock is released, so they may call back into any function here.
// The threads that call them: docs/threads.md.
#include <cstdint>

class XClock;
class MIDIDevice;
class IndSong;
class LListener;
class XMsgBox;

// Messages of the internal channel (MIDIPlayer_AddListener). None carries a
// value except msg_ReaderError; listeners read the new state through the queries.
/// The transport state may have changed: read Active, Playing, Paused.
constexpr int32_t msg_PlayerStateChanged = 40001;
/// The tempo changed: read MIDIPlayer_GetTempo.
constexpr int32_t msg_TempoChanged = 40002;
/// The position changed: read MIDIPlayer_GetTime or MIDIPlayer_GetPositionAndLength.
constexpr int32_t msg_PositionChanged = 40004;
/// Playback was stopped or the song removed; always follows a msg_PlayerStateChanged.
constexpr int32_t msg_PlayerStopped = 40005;
/// The key changed: read MIDIPlayer_GetKey.
constexpr int32_t msg_KeyChanged = 40006;
/// The tempo control changed: read MIDIPlayer_GetTempoScale.
constexpr int32_t msg_TempoScaleChanged = 40007;
/// A channel was muted, unmuted, soloed or unsoloed: read MIDIPlayer_GetMutedChannels
/// and MIDIPlayer_GetSoloChannels.
constexpr int32_t msg_ChannelsChanged = 40008;
/// The reader reports an error; the parameter points at an int16_t valid during the call.
constexpr int32_t msg_ReaderError = 40100;
/// The output device has gone (MIDIDevice::OutputLost): playback was stopped.
/// Sent once per device, from the background task; MIDIPlayer_OutputLost stays
/// true until another device is installed.
constexpr int32_t msg_OutputLost = 40101;
// Message of the karaoke channel (MIDIPlayer_AddKaraokeListener).
/// The karaoke box holds at least one message: drain it now.
constexpr int32_t msg_KaraokeReady = 40200;

/// Capacity in bytes of the karaoke message box.
constexpr int32_t kKaraokeBoxSize = 4096;
/// A karaoke message: kind byte kKaraokeMsgKind, then the 10-byte karaoke record.
constexpr int32_t kKaraokeMsgLen = 11;
constexpr uint8_t kKaraokeMsgKind = 1;
/// A karaoke jump: kind byte kKaraokeJumpKind, then the date (int32_t, native
/// byte order) an active song was moved to by a seek or a start over. The box
/// is emptied before it is put: what was sung is then told by the date alone.
constexpr int32_t kKaraokeJumpLen = 5;
constexpr uint8_t kKaraokeJumpKind = 2;

/// The key control's range in semitones, and the tempo control's in percent
/// of the song's own tempo.
constexpr int16_t kVolumeMax = 100;
constexpr int16_t kKeyMin = -12;
constexpr int16_t kKeyMax = 12;
constexpr int16_t kTempoScaleMin = 25;
constexpr int16_t kTempoScaleMax = 400;
constexpr int16_t kTempoScaleNormal = 100;
/// The General MIDI drum channel (channel 10): the key never moves its notes.
constexpr int16_t kDrumChannel = 9;

/// MIDIPlayer_SetSong's answer for a song bound but not playable: its division
/// is 0 (or a time-code form with 0 ticks per frame), so no date can be timed.
constexpr int16_t kErrUnplayableDivision = -30600;

// ---- Life cycle --------------------------------------------------------------

/// Creates the engine on the given real clock, which it takes over (*theRClock
/// becomes nil). Raises 'asrt' when already initialised. Broadcasts msg_PlayerStateChanged.
void MIDIPlayer_Initialize(XClock** theRClock);
/// Stops playback and destroys the engine's objects, the device included (not
/// the song). Does nothing when not initialised. When it returns, no alarm runs.
/// Call it once no other thread calls the engine (the background thread has
/// ended and the listeners are gone).
void MIDIPlayer_CleanUp();
/// Stops playback, deletes the previous device, takes ownership of device (nil
/// allowed) and sends it the reset sequence.
void MIDIPlayer_SetDevice(MIDIDevice* device);

// ---- Transport ---------------------------------------------------------------

/// Removes the current song, then binds song (nil: none) at date 0 without
/// starting it, with the controls back at key 0, tempo 100 % and no channel
/// muted or soloed (each that changes is broadcast). Returns 0, or kErrUnplayableDivision when the song is bound but
/// its division cannot be timed (it will not start). When it returns, no engine
/// thread touches the previous song any more: the caller may delete it.
int16_t MIDIPlayer_SetSong(IndSong* song);
/// Stops and unbinds the current song (broadcasts msg_PlayerStateChanged then msg_PlayerStopped). When it
/// returns, no engine thread touches that song any more.
void MIDIPlayer_RemoveSong();
/// Starts the current song from date 0, paused. Nothing without a playable song.
/// A song that was active starts over: its karaoke listener is told the jump to 0.
void MIDIPlayer_StartPlayPaused();
/// MIDIPlayer_StartPlayPaused then MIDIPlayer_Restart.
void MIDIPlayer_StartPlay();
/// Stops playback, silencing every sounding note; broadcasts msg_PlayerStateChanged then msg_PlayerStopped.
void MIDIPlayer_StopPlay();
/// Pauses a running song (notes released); broadcasts msg_PlayerStateChanged.
void MIDIPlayer_Pause();
/// Resumes a paused song from where it paused; broadcasts msg_PlayerStateChanged.
void MIDIPlayer_Restart();
/// Restart when the user has paused, else Pause.
void MIDIPlayer_PauseButton();
/// Moves playback to date (ticks); true when a song is bound. A song that was
/// playing runs on from there; one paused by the user stays paused there, and
/// Continue plays on from it with the song's state chased to it. Announces the
/// position, and to an active song's karaoke listener the jump.
int16_t MIDIPlayer_SetTime(int32_t date);

// ---- The singer's controls ---------------------------------------------------
// They alter what the song sends, never the song. Each broadcasts its message
// when its value changes.

/// Transposes every channel but the drum channel by semitones (clamped to
/// kKeyMin..kKeyMax). Notes moved outside 0..127 are not played. Notes that
/// sound when the key changes are released first, as they were sent.
void MIDIPlayer_SetKey(int16_t semitones);
int16_t MIDIPlayer_GetKey();
/// Plays at percent % of the song's tempo (clamped to kTempoScaleMin..
/// kTempoScaleMax), from the current position on: the song does not jump, and
/// Set Tempo events keep acting relative to it. Positions, lengths and
/// MIDIPlayer_GetTempo stay in the song's own time.
void MIDIPlayer_SetTempoScale(int16_t percent);
int16_t MIDIPlayer_GetTempoScale();
/// Mutes or unmutes channel ch (0..15; others ignored). A channel falling
/// silent has its sounding notes released, then All Sound Off (for notes held
/// by the pedal), and gets no note-on until it is heard again; every other
/// message still reaches it.
void MIDIPlayer_SetChannelMute(int16_t ch, bool muted);
/// Solos or unsolos ch: while any channel is soloed, only soloed channels that
/// are not muted get note-ons.
void MIDIPlayer_SetChannelSolo(int16_t ch, bool soloed);
/// The loudness of the whole output, 0..kVolumeMax % (clamped) of the
/// amplitude at full volume, kept from song to song: sent as the universal
/// Master Volume message (F0 7F 7F 04 01 ll mm F7) at once, and after each
/// GM System On while it is not full. Set before the player starts, it is
/// sent with the first reset.
void MIDIPlayer_SetVolume(int16_t percent);
int16_t MIDIPlayer_GetVolume();
/// Bit n set: channel n is muted / soloed.
uint16_t MIDIPlayer_GetMutedChannels();
uint16_t MIDIPlayer_GetSoloChannels();
/// Bit n set: the song struck a note on channel n since the last call (heard or
/// not), or one sounds there now. For one caller, the activity lights.
uint16_t MIDIPlayer_TakeChannelActivity();

// ---- Background work ---------------------------------------------------------

/// One pass of background work: karaoke signal, device task, flush service,
/// automatic stop at the song's end, position, tempo and error notifications.
/// Raises -1 when the engine is not initialised.
void MIDIPlayer_Task();
/// The pause between two passes. While MIDIPlayer_NeedsPasses, waits up to ms
/// milliseconds; otherwise until there is work. Returns early (true) as soon as
/// a karaoke message is put in the box, a transport operation has ended or
/// MIDIPlayer_WakeBackground is called. Never called by, and never blocks, the
/// timer thread.
bool MIDIPlayer_WaitForWork(int32_t ms);
/// Ends the current or next MIDIPlayer_WaitForWork (a quit request, say). Never
/// blocks; safe on any thread, also before MIDIPlayer_Initialize.
void MIDIPlayer_WakeBackground();
/// Whether background passes are due without other work: a song is running, or
/// is paused by the engine for a device flush. Stopped, paused by the user or
/// without a song, the background can sleep.
bool MIDIPlayer_NeedsPasses();

// ---- Queries -----------------------------------------------------------------

/// The current song, or nil.
IndSong* MIDIPlayer_GetSong();
/// A song has been started and not stopped.
int16_t MIDIPlayer_Active();
/// True once the installed device has reported its output lost (msg_OutputLost).
bool MIDIPlayer_OutputLost();
/// How many songs the background task has stopped at their end, since the
/// process started; a stop asked for does not count.
int64_t MIDIPlayer_SongsEnded();
/// Active and not read to its end; true while paused too.
int16_t MIDIPlayer_Playing();
/// Playing and paused by the user (not by the engine for a device flush).
int16_t MIDIPlayer_Paused();
/// True when the current song can be started: there is one and its division is usable.
int16_t MIDIPlayer_SongPlayable();
/// The interpolated position in ticks while playing, else -1.
int32_t MIDIPlayer_GetTime();
/// Position and length in ticks; both 0 when not active; pos never exceeds total.
void MIDIPlayer_GetPositionAndLength(int32_t* pos, int32_t* total);
/// Sets the clock's tempo in microseconds per quarter note; values below 1000
/// are raised to 1000, the least the clock can time.
void MIDIPlayer_SetTempo(int32_t tempo);
/// The clock's tempo (0 before any song started).
int32_t MIDIPlayer_GetTempo();
/// Ticks per measure of the current song from its own time signature; 0 without a song.
int32_t MIDIPlayer_GetMeasureLen();
/// The reader's error code; 0 when none or when there is no reader.
int16_t InternalGetMidiError();

// ---- Notifications -----------------------------------------------------------

/// Registers on the internal channel, then broadcasts msg_PlayerStateChanged,
/// msg_TempoChanged and msg_PositionChanged to every listener. Raises 'asrt'
/// when the engine is not initialised. Register before the background thread
/// starts: the listener lists are not locked.
void MIDIPlayer_AddListener(LListener* inListener);
/// Registers on the karaoke channel, then broadcasts msg_KaraokeReady. Raises 'asrt' when
/// the engine is not initialised.
void MIDIPlayer_AddKaraokeListener(LListener* inListener);
/// The karaoke message box (nil outside Initialize..CleanUp). It has its own
/// lock; drain it with GetMessageA while HasMessage.
XMsgBox* MIDIPlayer_GetKaraokeMsgBuffer();
/// Sends a message on the internal channel; 'asrt' when the engine is not initialised.
void MIDIPlayer_BroadcastMessage(int32_t inMessage, void* ioParam);
