#pragma once
// A window's placement as the preferences store it: the field layout of the
// classic Windows record, 44 bytes.
#include <cstdint>

struct POINT32 {
  int32_t x;
  int32_t y;
};

struct RECT32 {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct WINDOWPLACEMENT {
  uint32_t length;  // 44 when filled; 0 marks a placement that must not be applied
  uint32_t flags;
  uint32_t showCmd;
  POINT32 ptMinPosition;
  POINT32 ptMaxPosition;
  RECT32 rcNormalPosition;
};

static_assert(sizeof(WINDOWPLACEMENT) == 44, "stored byte for byte in the preferences");

constexpr uint32_t kWindowPlacementLength = 44;
constexpr uint32_t kShowNormal = 1;
constexpr uint32_t kShowMinimized = 2;
constexpr uint32_t kShowMaximized = 3;
