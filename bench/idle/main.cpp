// Idle benchmark, run by hand: runs the player as a user does (offscreen), on a
// private JACK server on the dummy backend at 256 frames, and prints the CPU
// time the whole process uses over a window, as a share of one core, for the
// player at rest and the player playing the demo song, through the MIDI port
// and through the synthesizer plug-in, beside the targets.
//
//   build/bench/idle/idle_bench [SECONDS [PLAYER]]
//
// SECONDS defaults to 10; PLAYER, the program to measure, to this build's
// vyrplayer (another build's, to compare).
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "bench/MachineState.h"
#include "tests/support/JackTestServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSettleSeconds = 3;  // start-up, the SoundFont, the first song pass
constexpr const char* kBareClient = "/usr/bin/jack_midi_dump";  // a client that does nothing here

/// CPU time of every thread of pid so far, in ns.
int64_t ProcessCpuNs(pid_t pid) {
  int64_t total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    int64_t ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

/// CPU seconds pid has used so far, its ended threads' included (an OpenMP
/// worker pool ends with the thread that loaded the SoundFont).
double ProcessCpuSecondsWithEnded(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // state is field 3, utime 14, stime 15
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

/// Starts the player at program with args, its settings in configDir; stdout
/// and stderr go to /dev/null.
pid_t StartPlayer(const std::string& program, const std::string& args, const std::string& configDir) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
  // A runtime folder of its own: a player the user runs would take the songs instead.
  const std::string runtime = configDir + "/run";
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  dup2(devNull, 2);
  if (args.empty())
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  else
    execl(program.c_str(), program.c_str(), args.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

void EndPlayer(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

/// The share of one core (%) that pid uses over seconds after it has settled,
/// then ends it; -1 when it ended by itself. settleCpuS, when given, receives
/// the CPU seconds it took to settle (start-up, the SoundFont's load).
double MeasureAndEnd(pid_t pid, int seconds, double* settleCpuS = nullptr) {
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const auto t0 = std::chrono::steady_clock::now();
  const int64_t cpu0 = ProcessCpuNs(pid);
  if (settleCpuS) *settleCpuS = ProcessCpuSecondsWithEnded(pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int64_t cpu = ProcessCpuNs(pid) - cpu0;
  const double wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  const bool alive = waitpid(pid, nullptr, WNOHANG) == 0;
  EndPlayer(pid);
  return alive ? 100.0 * double(cpu) / wallNs : -1;
}

struct Scenario {
  const char* what;
  bool plugin;
  bool playing;
  double targetPercent;  // 0: none set
};

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth", "jackd"});
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::string player = argc > 2 ? argv[2] : VYR_PLAYER_PATH;
  JackTestServer jack;
  std::string why;
  if (!jack.Start(&why)) {
    std::fprintf(stderr, "idle_bench: no JACK server: %s\n", why.c_str());
    return 1;
  }
  char pattern[] = "/tmp/vyr-idle-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
  // Without the plug-in beside it (its RUNPATH looks there), the player falls
  // back to the MIDI port, here on the JACK server.
  const std::string portOnly = dir + "/vyrplayer";
  fs::copy_file(player, portOnly, fs::copy_options::overwrite_existing);
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";

  const Scenario scenarios[] = {
      {"idle, MIDI port", false, false, 0.3},
      {"idle, plug-in", true, false, 1.5},
      {"playing demo.kar, MIDI port", false, true, 2.0},
      {"playing demo.kar, plug-in", true, true, 0},
  };
  std::printf("CPU of the player process over %d s (JACK dummy, 48 kHz, 256 frames), %% of one core\n",
              seconds);
  std::printf("  %-30s %8s %8s %s\n", "", "measured", "target", "(CPU s to settle)");
  for (const Scenario& s : scenarios) {
    const pid_t pid = StartPlayer(s.plugin ? player : portOnly, s.playing ? demo : "", dir);
    double settleCpuS = 0;
    const double percent = MeasureAndEnd(pid, seconds, &settleCpuS);
    if (percent < 0) {
      std::printf("  %-30s ended early\n", s.what);
      continue;
    }
    char target[16] = "-";
    if (s.targetPercent > 0) std::snprintf(target, sizeof target, "<= %.1f", s.targetPercent);
    std::printf("  %-30s %7.2f%% %8s (%.2f)\n", s.what, percent, target, settleCpuS);
    std::fflush(stdout);
  }
  // The floor under any JACK client at rest: the server wakes it every period.
  if (access(kBareClient, X_OK) == 0) {
    std::printf("  %-30s %7.2f%% %8s\n", "a bare JACK client, for scale",
                MeasureAndEnd(StartPlayer(kBareClient, "", dir), seconds), "-");
  }
  fs::remove_all(dir);
  return 0;
}
