#pragma once
// Builds Standard MIDI File bytes inside a test, and loads them through the real
// reader and builder. Header-only; a test that includes it links vyr_song.
//
//   const smf::Bytes file = smf::File(1, 96)
//       .Add(smf::Track().Tempo(0, 400000).End())
//       .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End())
//       .ToBytes();
//   SongLoadResult r = smf::Load(file);   // r.song: the IndSong, 3 tracks
//
// Every number is written big-endian and every delta time and length as a
// variable-length quantity, unless a test asks for raw bytes (Raw, declared
// lengths), which is how malformed files are made.
#include <cstdint>
#include <string_view>
#include <vector>

#include "midi/MEvent.h"
#include "song/SongLoader.h"

namespace smf {

using Bytes = std::vector<uint8_t>;

/// A variable-length quantity: 7 bits a byte, most significant first, the high bit
/// set on every byte but the last. Vlq(128) is 81 00; Vlq(0x0FFFFFFF) is FF FF FF 7F.
inline Bytes Vlq(uint32_t value) {
  Bytes out{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline Bytes Be16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

/// A chunk: four-character type, 32-bit length, data. declaredLength, when given
/// (0 or more), is written instead of the data's size: a chunk that claims more or
/// fewer bytes than follow.
inline Bytes Chunk(std::string_view type, const Bytes& data, int64_t declaredLength = -1) {
  Bytes out(type.begin(), type.end());
  Append(out, Be32(static_cast<uint32_t>(declaredLength >= 0 ? declaredLength
                                                             : static_cast<int64_t>(data.size()))));
  Append(out, data);
  return out;
}

/// The MThd chunk with its six data bytes.
inline Bytes HeaderChunk(uint16_t format, uint16_t numTracks, uint16_t division) {
  Bytes data = Be16(format);
  Append(data, Be16(numTracks));
  Append(data, Be16(division));
  return Chunk("MThd", data);
}

/// The events of one track chunk. Each adder writes the delta time, then the
/// event, and returns *this so that calls chain.
class Track {
 public:
  /// A channel message with an explicit status byte and its data bytes.
  Track& Channel(uint32_t delta, uint8_t status, const Bytes& data) {
    Delta(delta);
    mData.push_back(status);
    Append(mData, data);
    return *this;
  }
  Track& NoteOn(uint32_t delta, uint8_t chan, uint8_t key, uint8_t vel) {
    return Channel(delta, static_cast<uint8_t>(0x90 | chan), {key, vel});
  }
  Track& NoteOff(uint32_t delta, uint8_t chan, uint8_t key, uint8_t vel = 0) {
    return Channel(delta, static_cast<uint8_t>(0x80 | chan), {key, vel});
  }
  Track& Program(uint32_t delta, uint8_t chan, uint8_t prog) {
    return Channel(delta, static_cast<uint8_t>(0xC0 | chan), {prog});
  }
  Track& Controller(uint32_t delta, uint8_t chan, uint8_t ctl, uint8_t value) {
    return Channel(delta, static_cast<uint8_t>(0xB0 | chan), {ctl, value});
  }
  /// Data bytes without a status byte: running status.
  Track& Running(uint32_t delta, const Bytes& data) {
    Delta(delta);
    Append(mData, data);
    return *this;
  }
  /// FF type, the payload's length as a variable-length quantity, the payload.
  Track& Meta(uint32_t delta, uint8_t type, const Bytes& payload) {
    Delta(delta);
    mData.push_back(0xFF);
    mData.push_back(type);
    Append(mData, Vlq(static_cast<uint32_t>(payload.size())));
    Append(mData, payload);
    return *this;
  }
  /// A text-type meta event (1 text, 3 track name, 4 instrument, 5 lyric, ...).
  Track& Text(uint32_t delta, uint8_t type, std::string_view text) {
    return Meta(delta, type, Bytes(text.begin(), text.end()));
  }
  Track& Lyric(uint32_t delta, std::string_view text) { return Text(delta, 0x05, text); }
  /// FF 51 03 and the tempo in microseconds per quarter note, 24 bits.
  Track& Tempo(uint32_t delta, uint32_t usPerQuarter) {
    return Meta(delta, 0x51,
                {static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
                 static_cast<uint8_t>(usPerQuarter)});
  }
  /// FF 58 04: numerator, power of two of the note value, clocks per click, 32nds.
  Track& TimeSig(uint32_t delta, uint8_t num, uint8_t denPower, uint8_t clocks = 24, uint8_t n32 = 8) {
    return Meta(delta, 0x58, {num, denPower, clocks, n32});
  }
  /// F0 (or F7), the length as a variable-length quantity, the data.
  Track& Sysex(uint32_t delta, const Bytes& data, uint8_t status = 0xF0) {
    Delta(delta);
    mData.push_back(status);
    Append(mData, Vlq(static_cast<uint32_t>(data.size())));
    Append(mData, data);
    return *this;
  }
  /// FF 2F 00, the end-of-track event.
  Track& End(uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }
  /// Bytes as they are, no delta time: for truncated or malformed events.
  Track& Raw(const Bytes& bytes) {
    Append(mData, bytes);
    return *this;
  }

  const Bytes& Data() const { return mData; }
  /// The MTrk chunk; declaredLength as for Chunk().
  Bytes ToChunk(int64_t declaredLength = -1) const { return Chunk("MTrk", mData, declaredLength); }

 private:
  void Delta(uint32_t delta) { Append(mData, Vlq(delta)); }
  Bytes mData;
};

/// A whole file: the header chunk, then whatever was added in order. The header
/// counts the tracks added unless CountTracks says otherwise.
class File {
 public:
  explicit File(uint16_t format = 1, uint16_t division = 96) : mFormat(format), mDivision(division) {}

  File& Add(const Track& track, int64_t declaredLength = -1) {
    Append(mBody, track.ToChunk(declaredLength));
    ++mTracksAdded;
    return *this;
  }
  /// Bytes after the header as they are: stray bytes, other chunks, cut chunks.
  File& Raw(const Bytes& bytes) {
    Append(mBody, bytes);
    return *this;
  }
  File& CountTracks(uint16_t n) {
    mCount = n;
    mCountSet = true;
    return *this;
  }

  Bytes ToBytes() const {
    Bytes out = HeaderChunk(mFormat, mCountSet ? mCount : static_cast<uint16_t>(mTracksAdded), mDivision);
    Append(out, mBody);
    return out;
  }

 private:
  uint16_t mFormat;
  uint16_t mDivision;
  uint16_t mCount = 0;
  bool mCountSet = false;
  int mTracksAdded = 0;
  Bytes mBody;
};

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
