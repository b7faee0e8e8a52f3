#pragma once
// A private JACK server on the dummy backend, for tests and benchmarks that need
// real MIDI or audio ports on a machine without sound hardware. Each running
// server has a name no other holds, and this process's clients are pointed at it
// (JACK_DEFAULT_SERVER), so parallel runs never meet. Started by its owner, ended
// with it. Header-only; a program that includes it links libjack.
#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ChildProcess.h"

class JackTestServer {
 public:
  JackTestServer() = default;
  JackTestServer(const JackTestServer&) = delete;
  JackTestServer& operator=(const JackTestServer&) = delete;
  ~JackTestServer() { Stop(); }

  /// The path of jackd, or "" when it is not installed.
  static std::string FindJackd() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
      const std::string path = std::string(dir) + "/jackd";
      if (access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
  }

  /// Starts jackd -n NAME -d dummy -r 48000 -p 256 and waits until a client can
  /// connect (some 0.4 s; up to 10 s on a loaded machine). On failure says why.
  bool Start(std::string* why) {
    const std::string jackd = FindJackd();
    if (jackd.empty()) {
      *why = "jackd is not installed";
      return false;
    }
    if (!TakeName()) {
      *why = "every test server name is in use";
      return false;
    }
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", mName.c_str(), 1);
    jack_set_error_function(Quiet);  // failed connections while it starts
    jack_set_info_function(Quiet);

    if (!mServer.Start({jackd, "-n", mName, "-d", "dummy", "-r", "48000", "-p", "256"}, {}, "/dev/null")) {
      *why = "cannot run jackd";
      return false;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr)) {
        jack_client_close(probe);
        return true;
      }
      if (!mServer.Running()) {
        *why = "jackd ended at start";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *why = "jackd did not answer";
    Stop();
    return false;
  }

  /// Ends the server (SIGTERM, then SIGKILL after 5 s), waits for it and gives
  /// its name back.
  void Stop() {
    mServer.Stop();
    if (mNameLock >= 0) close(mNameLock);
    mNameLock = -1;
  }

  const std::string& Name() const { return mName; }

 private:
  static void Quiet(const char*) {}

  // JACK keeps a machine-wide table of at most eight servers, and frees the
  // entry of a server that died without cleaning up only when a server of the
  // same name starts. So the names come from a pool of eight, each held through
  // a lock on a file of its own for as long as its server runs: a killed test
  // leaves nothing that blocks the next.
  bool TakeName() {
    for (int slot = 0; slot < 8; ++slot) {
      const std::string name = "vyrtest-" + std::to_string(slot);
      const int fd = open(("/tmp/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        mNameLock = fd;
        mName = name;
        return true;
      }
      close(fd);
    }
    return false;
  }

  // SIGTERM when this program ends, so that jackd removes its shared memory.
  ChildProcess mServer{SIGTERM};
  std::string mName;
  int mNameLock = -1;
};
