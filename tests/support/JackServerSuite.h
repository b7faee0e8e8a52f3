#pragma once
// A test suite sharing one private JACK server: each test's clients come and
// go on it, and a test skips itself when the server is not there.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/JackTestServer.h"

class JackServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sServer = new JackTestServer;
    sWhy.clear();
    if (!sServer->Start(&sWhy)) sWhy = "no JACK server: " + sWhy;
  }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }
  /// Why the suite's tests cannot run (JACK tests turned off, no server), or empty.
  static std::string WhyNoServer() {
#ifndef VYR_WITH_JACK_TESTS
    return "JACK tests are turned off (VYR_WITH_JACK_TESTS)";
#else
    return sWhy;
#endif
  }

  inline static JackTestServer* sServer = nullptr;
  inline static std::string sWhy;
};
