#pragma once
// What a render will take, known before it starts from the song alone: how
// long its audio lasts, how many bytes its files hold, and whether it may
// start (a length that only a damaged song has; the free space beside the
// target).
#include <cstdint>
#include <functional>
#include <string>

class IndSong;

/// Renders longer than this start only with --full-length: a damaged song
/// (notes strewn over hours) can seem to last up to the 24-hour cap, 16.6 GB
/// of WAV, while songs, medleys and whole concerts last less. Three hours of
/// 16-bit WAV are 2.1 GB.
constexpr int64_t kSuspiciousRenderUs = 3LL * 3600 * 1'000'000;

/// The audio a render of song holds, as SongRenderer renders it: up to the
/// song's end, or up to its last channel message when a long silence comes
/// before the end, then the longest tail; at most SongRenderer::kMaxAudioUs.
int64_t ExpectedRenderUs(const IndSong& song);

/// The bytes that a render of audioUs at rate (stereo) holds in the target's
/// folder at its end: the sound file's when its format's size is known
/// beforehand (PCM; FLAC and Vorbis compress by what the music allows, and
/// count 0), plus the float file that a normalized or loudness-matched render
/// goes through (throughFloatFile).
int64_t ExpectedRenderBytes(int64_t audioUs, double rate, int format, bool throughFloatFile);

/// The bytes free for an ordinary user in folder; -1 when the system cannot tell.
int64_t FreeBytesIn(const std::string& folder);

/// "" when a render of audioUs into outPath may start; else why not, the
/// sentence that vyrplay says: a render longer than kSuspiciousRenderUs
/// without fullLength, or one that needs more bytes than freeBytes (statvfs in
/// the program, a stand-in in tests) says the target's folder has.
std::string RenderRefusal(const std::string& outPath, const std::string& songPath, int64_t audioUs, double rate,
                          int format, bool throughFloatFile, bool fullLength,
                          const std::function<int64_t(const std::string& folder)>& freeBytes = FreeBytesIn);

/// A size in the unit that shows it best: "830 KB", "4.8 GB".
std::string ByteSize(int64_t bytes);
/// A length in the largest unit that fits: "142 years", "24 hours", "12 s".
std::string Length(double seconds);
