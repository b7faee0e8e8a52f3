#pragma once
// Writes Standard MIDI File bytes: the one writer that tests, benchmarks and
// generated songs use, for valid files and for deliberately malformed ones.
//
//   const smf::Bytes file = smf::File(1, 96)
//       .Add(smf::Track().Tempo(0, 400000).End())
//       .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End())
//       .ToBytes();
//
// Every number is written big-endian and every delta time and length as a
// variable-length quantity, unless the caller asks for raw bytes (Raw, declared
// lengths), which is how malformed files are made.
#include <cstdint>
#include <string_view>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

/// A variable-length quantity: 7 bits a byte, most significant first, the high bit
/// set on every byte but the last. Vlq(128) is 81 00; Vlq(0x0FFFFFFF) is FF FF FF 7F.
Bytes Vlq(uint32_t value);

void Append(Bytes& to, const Bytes& more);

/// A chunk: four-character type, 32-bit length, data. declaredLength, when given
/// (0 or more), is written instead of the data's size: a chunk that claims more or
/// fewer bytes than follow.
Bytes Chunk(std::string_view type, const Bytes& data, int64_t declaredLength = -1);

/// A RIFF chunk: four-character type, 32-bit little-endian length, data, and a
/// pad byte after an odd length.
Bytes RiffChunk(std::string_view type, const Bytes& data);
/// A RIFF RMID file (.rmi) holding smf in its `data` chunk, after the RIFF
/// chunks in `before` (an INFO list, say).
Bytes Rmid(const Bytes& smf, const Bytes& before = {});

/// The events of one track chunk. Each adder writes the delta time, then the
/// event, and returns *this so that calls chain.
class Track {
 public:
  /// A channel message with its status byte and its data bytes. The status is
  /// always written unless UseRunningStatus() is on.
  Track& Channel(uint32_t delta, uint8_t status, const Bytes& data);
  Track& NoteOn(uint32_t delta, uint8_t chan, uint8_t key, uint8_t vel);
  Track& NoteOff(uint32_t delta, uint8_t chan, uint8_t key, uint8_t vel = 0);
  Track& Program(uint32_t delta, uint8_t chan, uint8_t prog);
  Track& Controller(uint32_t delta, uint8_t chan, uint8_t ctl, uint8_t value);
  /// Data bytes without a status byte: running status, whatever came before.
  Track& Running(uint32_t delta, const Bytes& data);
  /// FF type, the payload's length as a variable-length quantity, the payload.
  Track& Meta(uint32_t delta, uint8_t type, const Bytes& payload);
  /// A text-type meta event (1 text, 3 track name, 4 instrument, 5 lyric, ...).
  Track& Text(uint32_t delta, uint8_t type, std::string_view text);
  Track& Lyric(uint32_t delta, std::string_view text);
  /// FF 51 03 and the tempo in microseconds per quarter note, 24 bits.
  Track& Tempo(uint32_t delta, uint32_t usPerQuarter);
  /// FF 58 04: numerator, power of two of the note value, clocks per click, 32nds.
  Track& TimeSig(uint32_t delta, uint8_t num, uint8_t denPower, uint8_t clocks = 24, uint8_t n32 = 8);
  /// F0 (or F7), the length as a variable-length quantity, the data.
  Track& Sysex(uint32_t delta, const Bytes& data, uint8_t status = 0xF0);
  /// FF 2F 00, the end-of-track event.
  Track& End(uint32_t delta = 0);
  /// Bytes as they are, no delta time: for truncated or malformed events.
  Track& Raw(const Bytes& bytes);

  /// From here on, a channel message (0x80-0xEF) with the same status as the one
  /// before it is written without its status byte, as real songs are. Any other
  /// event in between makes the next channel message write its status again,
  /// which every reader understands.
  Track& UseRunningStatus();

  const Bytes& Data() const { return mData; }
  /// The events added, one for each adder called (Raw adds none).
  int32_t Events() const { return mEvents; }
  /// The MTrk chunk; declaredLength as for Chunk().
  Bytes ToChunk(int64_t declaredLength = -1) const { return Chunk("MTrk", mData, declaredLength); }

 private:
  /// Writes an event's delta time and counts the event; the running status ends
  /// there unless the event continues it.
  void BeginEvent(uint32_t delta);

  Bytes mData;
  int32_t mEvents = 0;
  bool mUseRunningStatus = false;
  uint8_t mRunningStatus = 0;  // the status a channel message may leave out; 0: none
};

/// A whole file: the header chunk, then whatever was added in order. The header
/// counts the tracks added unless CountTracks says otherwise.
class File {
 public:
  explicit File(uint16_t format = 1, uint16_t division = 96) : mFormat(format), mDivision(division) {}

  File& Add(const Track& track, int64_t declaredLength = -1);
  /// Bytes after the header as they are: stray bytes, other chunks, cut chunks.
  File& Raw(const Bytes& bytes);
  File& CountTracks(uint16_t n);

  Bytes ToBytes() const;

 private:
  uint16_t mFormat;
  uint16_t mDivision;
  uint16_t mCount = 0;
  bool mCountSet = false;
  uint16_t mTracksAdded = 0;
  Bytes mBody;
};

}  // namespace smf
