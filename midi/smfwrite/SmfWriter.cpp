/*
 * Builds MIDI file bytes in memory by appending to growing byte vectors. Track adders pass through
 * BeginEvent, which writes the delta time and clears the running status, and then append the
 * event's own bytes; Raw skips that step. File collects finished track chunks in its body, and
 * ToBytes puts the header in front at the end. Nothing checks event order or adds an end-of-track
 * event, so callers decide both.
 */
#include "midi/smfwrite/SmfWriter.h"

#include "midi/MidiVocabulary.h"
#include "platform/ByteOrder.h"

namespace smf {

namespace {

constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaLyric = 0x05;

// Fills buf from the back, lowest seven bits first: 200 leaves 0x48 in the last byte, then 0x81
// before it, giving 81 48. Five bytes hold all 32 bits, and zero still yields one byte.
void AppendVlq(Bytes& to, uint32_t value) {
  uint8_t buf[5];
  int first = 4;
  buf[first] = value & 0x7F;
  while (value >>= 7) buf[--first] = static_cast<uint8_t>(0x80 | (value & 0x7F));
  to.insert(to.end(), buf + first, buf + 5);
}

void WriteLE32(uint32_t value, unsigned char* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

Bytes Vlq(uint32_t value) {
  Bytes out;
  AppendVlq(out, value);
  return out;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes Chunk(std::string_view type, const Bytes& data, int64_t declaredLength) {
  Bytes out(type.begin(), type.end());
  const std::size_t at = out.size();
  out.resize(at + 4);
  // Zero counts as a declared length; only a negative one selects the real size.
  WriteBE32(static_cast<uint32_t>(declaredLength >= 0 ? declaredLength : static_cast<int64_t>(data.size())),
            &out[at]);
  Append(out, data);
  return out;
}

Bytes RiffChunk(std::string_view type, const Bytes& data) {
  Bytes out(type.begin(), type.end());
  out.resize(8);
  WriteLE32(static_cast<uint32_t>(data.size()), &out[4]);
  Append(out, data);
  // The pad byte is not in the length: three data bytes declare 3 but occupy 4.
  if (data.size() % 2) out.push_back(0);
  return out;
}

Bytes Rmid(const Bytes& smf, const Bytes& before) {
  Bytes form{'R', 'M', 'I', 'D'};
  Append(form, before);
  Append(form, RiffChunk("data", smf));
  Bytes out{'R', 'I', 'F', 'F', 0, 0, 0, 0};
  // The size covers RMID and the chunks after it, not the eight bytes of this outer header.
  WriteLE32(static_cast<uint32_t>(form.size()), &out[4]);
  Append(out, form);
  return out;
}

Track& Track::Channel(uint32_t delta, uint8_t status, const Bytes& data) {
  // Must be decided before BeginEvent, which clears mRunningStatus.
  const bool leaveOut = mUseRunningStatus && status == mRunningStatus;
  BeginEvent(delta);
  if (!leaveOut) mData.push_back(status);
  Append(mData, data);
  if (status >= 0x80 && status < 0xF0) mRunningStatus = status;
  return *this;
}

Track& Track::NoteOn(uint32_t delta, uint8_t chan, uint8_t key, uint8_t vel) {
  return Channel(delta, static_cast<uint8_t>(0x90 | chan), {key, vel});
}

Track& Track::NoteOff(uint32_t delta, uint8_t chan, uint8_t key, uint8_t vel) {
  return Channel(delta, static_cast<uint8_t>(0x80 | chan), {key, vel});
}

Track& Track::Program(uint32_t delta, uint8_t chan, uint8_t prog) {
  return Channel(delta, static_cast<uint8_t>(0xC0 | chan), {prog});
}

Track& Track::Controller(uint32_t delta, uint8_t chan, uint8_t ctl, uint8_t value) {
  return Channel(delta, static_cast<uint8_t>(0xB0 | chan), {ctl, value});
}

Track& Track::Running(uint32_t delta, const Bytes& data) {
  // Kept across BeginEvent, so a later channel message of the same status can still leave its
  // status byte out.
  const uint8_t status = mRunningStatus;
  BeginEvent(delta);
  mRunningStatus = status;
  Append(mData, data);
  return *this;
}

Track& Track::Meta(uint32_t delta, uint8_t type, const Bytes& payload) {
  BeginEvent(delta);
  mData.push_back(0xFF);
  mData.push_back(type);
  AppendVlq(mData, static_cast<uint32_t>(payload.size()));
  Append(mData, payload);
  return *this;
}

Track& Track::Text(uint32_t delta, uint8_t type, std::string_view text) {
  return Meta(delta, type, Bytes(text.begin(), text.end()));
}

Track& Track::Lyric(uint32_t delta, std::string_view text) { return Text(delta, kMetaLyric, text); }

Track& Track::Tempo(uint32_t delta, uint32_t usPerQuarter) {
  // Keeps the low 24 bits, high byte first: 400000 is 0x061A80, written 06 1A 80.
  return Meta(delta, kMetaSetTempo,
              {static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
               static_cast<uint8_t>(usPerQuarter)});
}

Track& Track::TimeSig(uint32_t delta, uint8_t num, uint8_t denPower, uint8_t clocks, uint8_t n32) {
  return Meta(delta, kMetaTimeSignature, {num, denPower, clocks, n32});
}

Track& Track::Sysex(uint32_t delta, const Bytes& data, uint8_t status) {
  BeginEvent(delta);
  mData.push_back(status);
  AppendVlq(mData, static_cast<uint32_t>(data.size()));
  Append(mData, data);
  return *this;
}

Track& Track::End(uint32_t delta) { return Meta(delta, kMetaEndOfTrack, {}); }

Track& Track::Raw(const Bytes& bytes) {
  Append(mData, bytes);
  // The raw bytes may end in any state, so the next channel message writes its status.
  mRunningStatus = 0;
  return *this;
}

Track& Track::UseRunningStatus() {
  mUseRunningStatus = true;
  return *this;
}

void Track::BeginEvent(uint32_t delta) {
  AppendVlq(mData, delta);
  ++mEvents;
  mRunningStatus = 0;
}

File& File::Add(const Track& track, int64_t declaredLength) {
  Append(mBody, track.ToChunk(declaredLength));
  ++mTracksAdded;
  return *this;
}

File& File::Raw(const Bytes& bytes) {
  Append(mBody, bytes);
  return *this;
}

File& File::CountTracks(uint16_t n) {
  mCount = n;
  mCountSet = true;
  return *this;
}

Bytes File::ToBytes() const {
  uint8_t header[6];
  WriteBE16(mFormat, header);
  // The separate flag lets CountTracks(0) declare zero tracks. Chunks added through Raw are not
  // counted.
  WriteBE16(mCountSet ? mCount : mTracksAdded, header + 2);
  WriteBE16(mDivision, header + 4);
  Bytes out = Chunk("MThd", Bytes(header, header + 6));
  Append(out, mBody);
  return out;
}

}  // namespace smf
