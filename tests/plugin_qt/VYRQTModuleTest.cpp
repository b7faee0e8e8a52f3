// The built plug-in library as the player meets it: what it makes visible, and
// loaded through the host, playing through FluidSynth on a private JACK server.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "output/VYRPluginDevice.h"
#include "support/JackTestLock.h"
#include "support/JackTestServer.h"
#include "support/TestSoundFont.h"

namespace {

// Runs command in a shell and returns what it prints. The exit status is dropped, so a missing
// tool and a failed one both give an empty string, which the callers take as a reason to skip.
std::string OutputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST(VYRQTLibrary, ExportsOnlyTheFiveEntryPointsAndTheOptionalOnes) {
  // -D lists the dynamic symbols, the ones a program loading the library can see; --defined-only
  // leaves out those it imports.
  const std::string listing = OutputOf("nm -D --defined-only '" VYRQT_PATH "' 2>/dev/null");
  if (listing.empty()) GTEST_SKIP() << "nm (binutils) is not available";
  std::set<std::string> names;
  char line[512];
  for (size_t start = 0; start < listing.size();) {
    // A last row without a newline gives npos: substr then takes the rest, and start is set to the
    // size, which ends the loop.
    const size_t end = listing.find('\n', start);
    const std::string row = listing.substr(start, end - start);
    start = end == std::string::npos ? listing.size() : end + 1;
    char address[64], type[8];
    // The widths are one below the buffer sizes, leaving room for the final zero. A row without
    // all three fields is skipped.
    if (std::sscanf(row.c_str(), "%63s %7s %511s", address, type, line) == 3) names.insert(line);
  }
  // The linker's own markers of the data segment are in every library.
  for (const char* marker : {"__bss_start", "_edata", "_end"}) names.erase(marker);
  // The whole set is compared, so an extra visible symbol fails the test just as a lost one does.
  EXPECT_EQ(names, (std::set<std::string>{"VYRP_Create", "VYRP_Destroy", "VYRP_ProcessMessage",
                                          "VYRP_ResetAll", "VYRP_Task", "VYRP_OutputLost", "VYRP_SetSongGain",
                                          "VYRP_CreateWithSoundFont"}));
}

TEST(VYRQTLibrary, NeverLinksQt) {
  const std::string dynamic = OutputOf("readelf -d '" VYRQT_PATH "' 2>/dev/null");
  if (dynamic.empty()) GTEST_SKIP() << "readelf (binutils) is not available";
  // Finding libfluidsynth first shows that the listing really names the linked libraries, so the
  // absence of libQt below means something.
  EXPECT_NE(dynamic.find("libfluidsynth"), std::string::npos);
  EXPECT_EQ(dynamic.find("libQt"), std::string::npos);
}

// Without an audio output, creating the plug-in fails (the player then uses
// the MIDI port) and no JACK server is started on the way.
TEST(VYRQTLibrary, WithoutAudioOutputCreateFailsAndStartsNoJackServer) {
  const JackTestLock jack;  // looking for a server opens JACK's database
  const std::string server = "vyrtest-absent-" + std::to_string(getpid());
  // The process id makes a server name that nothing else should be using. JACK_NO_START_SERVER
  // must be unset, or it would itself prevent the start this test looks for.
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  unsetenv("JACK_NO_START_SERVER");
  unsetenv("JACK_START_SERVER");
  UseTestSoundFont();
  try {
    VYRPluginDevice device(nullptr, VYRQT_PATH);
    GTEST_SKIP() << "this machine has an audio output";
  } catch (const VYRPluginError& e) {
    EXPECT_EQ(e.Code(), -1) << e.what();
  }
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  // JackNoStartServer keeps the probe from starting the very server it checks for. With no other
  // name given, it looks for the one in JACK_DEFAULT_SERVER.
  jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr);
  EXPECT_EQ(client, nullptr) << "a JACK server was started";
  if (client) jack_client_close(client);
}

// Audio from the plug-in's JACK ports: peak and energy of what arrives, and
// the JACK frame at which sound first came.
class AudioRecorder {
 public:
  AudioRecorder() {
    mClient = jack_client_open("recorder", JackNoStartServer, nullptr);
    if (!mClient) return;
    mIn[0] = jack_port_register(mClient, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    mIn[1] = jack_port_register(mClient, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callback is set before activation, since JACK takes none on an active client; from
    // jack_activate on, Process runs on JACK's own thread.
    jack_set_process_callback(mClient, Process, this);
    jack_activate(mClient);
  }
  ~AudioRecorder() {
    if (mClient) jack_client_close(mClient);
  }
  bool Ok() const { return mClient && mIn[0] && mIn[1]; }
  jack_client_t* Client() const { return mClient; }

  /// Connects the outputs of the client named source to the two inputs.
  bool ConnectFrom(const std::string& source) {
    // The anchor and the colon match the client's full name: "^vyrplayer:" does not take ports of
    // a client called vyrplayer-2. Output i goes to input i, and anything short of two connections
    // is a failure.
    const char** ports = jack_get_ports(mClient, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsOutput);
    int connected = 0;
    for (int i = 0; ports && ports[i] && i < 2; ++i)
      if (jack_connect(mClient, ports[i], jack_port_name(mIn[i])) == 0) ++connected;
    jack_free(ports);
    return connected == 2;
  }

  /// Starts a new measure.
  void Clear() {
    mSquares = 0;
    mFrames = 0;
    mPeak = 0;
    // Zero stands for "no sound yet", so this lets Process note a first frame again.
    mFirstSound = 0;
  }
  double Rms() const { return mFrames ? std::sqrt(mSquares.load() / mFrames.load()) : 0; }
  float Peak() const { return mPeak; }
  jack_nframes_t FirstSound() const { return mFirstSound; }

 private:
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<AudioRecorder*>(arg);
    // The frame at which this period began; adding i gives the sample's own time, on the same
    // clock as jack_frame_time in the test.
    const jack_nframes_t start = jack_last_frame_time(self->mClient);
    double squares = 0;
    float peak = self->mPeak;
    for (jack_port_t* port : self->mIn) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
      for (jack_nframes_t i = 0; i < frames; ++i) {
        // Each of the two channels counts half, so the sum is per frame: a steady 0.1 on both adds
        // 0.01, and Rms() gives 0.1.
        squares += double(samples[i]) * samples[i] / 2;
        if (std::fabs(samples[i]) > 0.001f && self->mFirstSound == 0) self->mFirstSound = start + i;
        peak = std::max(peak, std::fabs(samples[i]));
      }
    }
    self->mSquares = self->mSquares + squares;
    self->mFrames += frames;
    self->mPeak = peak;
    return 0;
  }

  jack_client_t* mClient = nullptr;
  jack_port_t* mIn[2] = {};
  // Atomic because JACK's thread writes these while the test's thread reads them.
  std::atomic<double> mSquares{0};
  std::atomic<uint64_t> mFrames{0};
  std::atomic<float> mPeak{0};
  std::atomic<jack_nframes_t> mFirstSound{0};
};

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(VYRQTOnJack, PlaysNotesThroughFluidSynthsJackOutput) {
#ifndef VYR_WITH_JACK_TESTS
  GTEST_SKIP() << "JACK tests are turned off (VYR_WITH_JACK_TESTS)";
#endif
  // Declared first and so destroyed last: the recorder and the device are still its clients until
  // they go.
  JackTestServer server;
  std::string why;
  if (!server.Start(&why)) GTEST_SKIP() << "no JACK server: " << why;
  AudioRecorder recorder;
  ASSERT_TRUE(recorder.Ok());

  UseTestSoundFont();
  // FluidSynth's default driver and pulseaudio find nothing here; JACK opens.
  VYRPluginDevice device(nullptr, VYRQT_PATH);
  ASSERT_TRUE(recorder.ConnectFrom("vyrplayer"));
  const unsigned char gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  device.ProcessMessage(gmOn, 6);
  device.ResetAll();
  // Lets whatever the reset still sounds pass before the silence is measured over the next 200 ms.
  // The limit of 1e-4 is -80 dB of full scale.
  Wait(200);
  recorder.Clear();
  Wait(200);
  EXPECT_LT(recorder.Peak(), 1e-4f) << "sound before any note";

  const unsigned char program[] = {0xC0, 0x00};
  device.ProcessMessage(program, 2);
  recorder.Clear();
  // Taken before the first note-on, so the reported delay covers the sending of the notes too.
  const jack_nframes_t sent = jack_frame_time(recorder.Client());
  for (unsigned char key : {60, 64, 67}) {
    const unsigned char on[] = {0x90, key, 100};
    device.ProcessMessage(on, 3);
  }
  // 0x99 is a note-on for channel 10, the drum channel in General MIDI, so the drums are played
  // along with the melodic channel.
  const unsigned char kick[] = {0x99, 36, 110};
  device.ProcessMessage(kick, 3);
  // Heard once JACK has carried some periods of it: on a busy machine later.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for both limits, as the RMS runs from Clear() on and the silence before the notes holds
  // it down. Running out of time only ends the loop; the checks below then fail.
  while ((recorder.Rms() <= 0.005 || recorder.Peak() <= 0.02f) && std::chrono::steady_clock::now() < giveUp) {
    device.Task();
    Wait(10);
  }
  EXPECT_GT(recorder.Rms(), 0.005);
  EXPECT_GT(recorder.Peak(), 0.02f);
  // Stays 0 if no sample passed 0.001, and then there is no delay to report. The frames are turned
  // to milliseconds at 48000 per second: 4800 frames are 100 ms.
  if (recorder.FirstSound() != 0)
    RecordProperty("first_sound_after_note_on_ms",
                   std::to_string((recorder.FirstSound() - sent) * 1000.0 / 48000));
  RecordProperty("rms", std::to_string(recorder.Rms()));
  // Checks only that the call is accepted; the change in level is not measured here.
  EXPECT_TRUE(device.SetSongGain(-6, true)) << "the song's gain is not bound";

  for (unsigned char key : {60, 64, 67}) {
    const unsigned char off[] = {0x80, key, 0};
    device.ProcessMessage(off, 3);
  }
}

}  // namespace
