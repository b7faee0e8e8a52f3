#pragma once
// The preferences record: the karaoke font and the karaoke window's placement,
// kept as one 108-byte little-endian value (version, font, placement).
#include <array>
#include <cstdint>
#include <optional>

#include "app/settings/WindowPlacement.h"
#include "karaoke/LogFont.h"

struct VYRPrefs {
  int32_t version;
  LOGFONTA karFont;
  WINDOWPLACEMENT karPlac;
};

constexpr int32_t kVYRPrefsVersion = 2;
constexpr std::size_t kVYRPrefsSize = 108;
using VYRPrefsBytes = std::array<uint8_t, kVYRPrefsSize>;

/// The record as stored: each field little-endian at its fixed offset.
VYRPrefsBytes EncodeVYRPrefs(const VYRPrefs& prefs);
/// The record from stored bytes; nullopt unless exactly 108 bytes of version 2.
std::optional<VYRPrefs> DecodeVYRPrefs(const uint8_t* bytes, std::size_t size);
/// An all-zero record: no font (the display's default) and no placement.
VYRPrefs ZeroVYRPrefs();
