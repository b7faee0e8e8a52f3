#pragma once
// The code of the VyrError that f raises, or 0 when it raises none.
#include <cstdint>

#include "platform/VyrError.h"

int32_t RaisedCode(auto&& f) {
  try {
    f();
  } catch (const VyrError& e) {
    return e.Code();
  }
  return 0;
}
