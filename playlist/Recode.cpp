/*
 * Converts text with iconv into a buffer that doubles until the result fits, giving nothing rather
 * than a partial result when a sequence cannot be converted.
 */
#include "playlist/Recode.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>

namespace playlist {

std::optional<std::string> Recode(std::string_view text, const std::string& from, const std::string& to) {
  if (strcasecmp(from.c_str(), to.c_str()) == 0) return std::string(text);
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outP = out.data();
  size_t outLeft = out.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outP, &outLeft) != static_cast<size_t>(-1)) continue;
    if (errno != E2BIG) {
      ok = false;
      break;
    }
    // Resizing may move the buffer, so the output pointer is rebuilt from the bytes already
    // written; iconv has advanced the input and resumes there.
    const size_t used = out.size() - outLeft;
    out.resize(out.size() * 2);
    outP = out.data() + used;
    outLeft = out.size() - used;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace playlist
