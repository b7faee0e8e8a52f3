#pragma once
// A private JACK server on the dummy backend, for tests and benchmarks that need
// real MIDI or audio ports on a machine without sound hardware. This process's
// clients are pointed at it (JACK_DEFAULT_SERVER). Only one runs at a time on
// the machine (see JackTestLock.h), under one name, so that the entry a killed
// server leaves in JACK's machine-wide table of eight servers is reclaimed by
// the next start. Started by its owner, ended with it. Header-only; a program
// that includes it links libjack.
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "JackTestLock.h"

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

  /// Waits for the machine's JACK test lock, starts jackd -n NAME -d dummy -r
  /// 48000 -p 256 and waits until a client can connect (some 0.4 s; up to a
  /// minute on a loaded machine). On failure says why.
  bool Start(std::string* why) {
    const std::string jackd = FindJackd();
    if (jackd.empty()) {
      *why = "jackd is not installed";
      return false;
    }
    if (!mLock) mLock.emplace();  // held across a Kill: the server comes back for this test alone
    mName = "vyrtest-" + std::to_string(getuid());
    mLogPath = "/tmp/" + mName + ".log";  // one server at a time: one log
    std::ofstream{mLogPath, std::ios::trunc};
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", mName.c_str(), 1);
    jack_set_error_function(Quiet);  // failed connections while it starts
    jack_set_info_function(Quiet);

    // jackd keeps the lock open too: a server outliving a killed test still holds it.
    if (!mServer.Start({jackd, "-n", mName, "-d", "dummy", "-r", "48000", "-p", "256"}, {}, mLogPath,
                       mLock->Fd())) {
      *why = "cannot run jackd";
      return false;
    }
    for (int attempt = 0; attempt < 1200; ++attempt) {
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

  /// Ends the server (SIGTERM, then SIGKILL after 5 s), waits for it and lets
  /// the next JACK test run.
  void Stop() {
    mServer.Stop();
    mLock.reset();
  }

  /// Kills the server as a crash ends it (SIGKILL: its clients are shut down
  /// without a word), keeping the machine's JACK test lock, so that Start
  /// brings the same server back for this test alone.
  void Kill() {
    mServer.Signal(SIGKILL);
    mServer.Wait(60000);
  }

  const std::string& Name() const { return mName; }

  /// What jackd has printed so far (clients it refused or removed, and why),
  /// for a test's failure message.
  std::string Log() const {
    std::ifstream in(mLogPath);
    std::stringstream text;
    text << in.rdbuf();
    return "jackd said:\n" + text.str();
  }

 private:
  static void Quiet(const char*) {}

  // SIGTERM when this program ends, so that jackd removes its shared memory.
  ChildProcess mServer{SIGTERM};
  std::optional<JackTestLock> mLock;
  std::string mName;
  std::string mLogPath;
};
