// render_video_bench [FILE...]: how fast vyrplay --render makes a karaoke
// video at 1280x720 and 30 frames a second, confined to two cores (the
// machine the goal is set for), beside the goal of 4 times real time. Prints
// per song the video's length, the wall time and the speed, from vyrplay's
// own summary.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/MachineState.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSpeedGoal = 4.0;
constexpr int kCores = 2;

// The default songs: the demo and a long corpus karaoke song with many screens.
constexpr const char* kSongs[] = {
    "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/bohemian.mid",
};

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth"});
  std::vector<std::string> songs(argv + 1, argv + argc);
  if (songs.empty()) {
    songs.push_back(VYR_EXAMPLES_DIR "/demo.kar");
    for (const char* song : kSongs)
      if (fs::exists(fs::path(VYR_CORPUS_DIR) / song)) songs.push_back((fs::path(VYR_CORPUS_DIR) / song).string());
  }
  // The first two cores this process may use, for vyrplay and its encoder's threads.
  cpu_set_t allowed, two;
  CPU_ZERO(&two);
  sched_getaffinity(0, sizeof allowed, &allowed);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < kCores; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &two), ++taken;
  sched_setaffinity(0, sizeof two, &two);

  const fs::path out = fs::temp_directory_path() / ("render_video_bench." + std::to_string(getpid()) + ".mp4");
  std::printf("vyrplay --render OUT.mp4 at 1280x720, 30 fps, on %d cores (goal: at least %.0f times real time)\n",
              kCores, kSpeedGoal);
  double worst = 1e9;
  for (const std::string& song : songs) {
    const std::string command = std::string("'") + VYRPLAY_PATH + "' --render '" + out.string() + "' '" + song + "'";
    FILE* run = popen(command.c_str(), "r");
    char line[512] = "";
    double minutes = 0, seconds = 0, taken = 0, speed = 0;
    bool read = false;
    while (run && std::fgets(line, sizeof line, run))
      if (const char* at = std::strstr(line, ": "); at && std::sscanf(at, ": %lf:%lf of video %*[^)]), rendered in %lf s (%lf",
                                                                       &minutes, &seconds, &taken, &speed) == 4)
        read = true;
    if (!run || pclose(run) != 0 || !read) {
      std::printf("%-40.40s  failed\n", fs::path(song).filename().c_str());
      continue;
    }
    std::printf("%-40.40s  %6.1f s of video in %6.2f s: %5.1f times real time\n", fs::path(song).filename().c_str(),
                minutes * 60 + seconds, taken, speed);
    worst = std::min(worst, speed);
  }
  fs::remove(out);
  std::printf("slowest: %.1f times real time (goal >= %.1f)\n", worst, kSpeedGoal);
  return 0;
}
