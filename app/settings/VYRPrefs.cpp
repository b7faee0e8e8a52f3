/*
 * Turns the preferences record into its 108 stored bytes and back. Writer and Reader move a
 * position through the bytes, so the offsets follow from the order of the calls alone:
 * EncodeVYRPrefs and DecodeVYRPrefs must name the same fields in the same order.
 */
#include "app/settings/VYRPrefs.h"

#include <cstring>

namespace {

class Writer {
 public:
  explicit Writer(VYRPrefsBytes& out) : mOut(out) {}
  // Lowest byte first, whatever the machine's own order: 44 becomes 2C 00 00 00.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) mOut[mPos++] = static_cast<uint8_t>(v >> (8 * i));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(const void* p, std::size_t n) {
    std::memcpy(mOut.data() + mPos, p, n);
    mPos += n;
  }

 private:
  VYRPrefsBytes& mOut;
  std::size_t mPos = 0;
};

class Reader {
 public:
  explicit Reader(const uint8_t* in) : mIn(in) {}
  uint32_t U32() {
    uint32_t v = 0;
    // Widened before the shift: a byte of 0x80 or more moved up 24 bits does not fit an int.
    for (int i = 0; i < 4; ++i) v |= uint32_t(mIn[mPos++]) << (8 * i);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  void Bytes(void* p, std::size_t n) {
    std::memcpy(p, mIn + mPos, n);
    mPos += n;
  }

 private:
  const uint8_t* mIn;
  std::size_t mPos = 0;
};

void WritePoint(Writer& w, const POINT32& p) {
  w.I32(p.x);
  w.I32(p.y);
}

POINT32 ReadPoint(Reader& r) {
  POINT32 p;
  p.x = r.I32();
  p.y = r.I32();
  return p;
}

}  // namespace

VYRPrefs ZeroVYRPrefs() {
  VYRPrefs prefs;
  std::memset(&prefs, 0, sizeof prefs);
  return prefs;
}

VYRPrefsBytes EncodeVYRPrefs(const VYRPrefs& prefs) {
  // 4 bytes of version, 60 of font and 44 of placement fill the 108 exactly; Writer relies on that
  // sum, so a new field needs a larger kVYRPrefsSize.
  VYRPrefsBytes out{};
  Writer w(out);
  w.I32(prefs.version);
  const LOGFONTA& f = prefs.karFont;
  w.I32(f.lfHeight);
  w.I32(f.lfWidth);
  w.I32(f.lfEscapement);
  w.I32(f.lfOrientation);
  w.I32(f.lfWeight);
  const uint8_t flags[8] = {f.lfItalic,        f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                            f.lfOutPrecision,  f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
  w.Bytes(flags, sizeof flags);
  w.Bytes(f.lfFaceName, sizeof f.lfFaceName);
  const WINDOWPLACEMENT& p = prefs.karPlac;
  w.U32(p.length);
  w.U32(p.flags);
  w.U32(p.showCmd);
  WritePoint(w, p.ptMinPosition);
  WritePoint(w, p.ptMaxPosition);
  w.I32(p.rcNormalPosition.left);
  w.I32(p.rcNormalPosition.top);
  w.I32(p.rcNormalPosition.right);
  w.I32(p.rcNormalPosition.bottom);
  return out;
}

std::optional<VYRPrefs> DecodeVYRPrefs(const uint8_t* bytes, std::size_t size) {
  // Reader relies on this test to stay within bytes.
  if (size != kVYRPrefsSize) return std::nullopt;
  Reader r(bytes);
  VYRPrefs prefs = ZeroVYRPrefs();
  prefs.version = r.I32();
  // Another version may lay out what follows differently, so nothing more is read.
  if (prefs.version != kVYRPrefsVersion) return std::nullopt;
  LOGFONTA& f = prefs.karFont;
  f.lfHeight = r.I32();
  f.lfWidth = r.I32();
  f.lfEscapement = r.I32();
  f.lfOrientation = r.I32();
  f.lfWeight = r.I32();
  uint8_t flags[8];
  r.Bytes(flags, sizeof flags);
  f.lfItalic = flags[0];
  f.lfUnderline = flags[1];
  f.lfStrikeOut = flags[2];
  f.lfCharSet = flags[3];
  f.lfOutPrecision = flags[4];
  f.lfClipPrecision = flags[5];
  f.lfQuality = flags[6];
  f.lfPitchAndFamily = flags[7];
  r.Bytes(f.lfFaceName, sizeof f.lfFaceName);
  WINDOWPLACEMENT& p = prefs.karPlac;
  p.length = r.U32();
  p.flags = r.U32();
  p.showCmd = r.U32();
  p.ptMinPosition = ReadPoint(r);
  p.ptMaxPosition = ReadPoint(r);
  p.rcNormalPosition.left = r.I32();
  p.rcNormalPosition.top = r.I32();
  p.rcNormalPosition.right = r.I32();
  p.rcNormalPosition.bottom = r.I32();
  // The fields come back as stored, in a usable range or not.
  return prefs;
}
