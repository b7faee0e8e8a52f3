#pragma once
// The test fixture over a private JACK server on the dummy backend (see
// JackTestServer.h). Header-only; a test that includes it links libjack.
#include <gtest/gtest.h>

#include <string>

#include "support/JackTestServer.h"

/// Starts server for the running test, or skips the test with the reason
/// (the caller's SetUp then sees IsSkipped()).
inline void StartJackServerOrSkip(JackTestServer& server) {
#ifndef VYR_WITH_JACK_TESTS
  (void)server;
  GTEST_SKIP() << "JACK tests are turned off (VYR_WITH_JACK_TESTS)";
#else
  std::string why;
  if (!server.Start(&why)) GTEST_SKIP() << "no JACK server: " << why;
#endif
}

/// A fixture whose every test runs with a private JACK server of its own, or is
/// skipped with the reason when JACK tests are off or no server can be started.
class JackServerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartJackServerOrSkip(mServer); }
  JackTestServer mServer;
};
