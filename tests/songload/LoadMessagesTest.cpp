// What the user is told when a song cannot be opened or built, and paths the
// loader opens or refuses on a real file system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/LFileStream.h"
#include "songload/LoadMessages.h"
#include "support/PrivateDir.h"
#include "support/SmfBytes.h"

using smf::Bytes;

namespace {

/// The sentence for the error raised while bytes are loaded; "" when none is.
std::string RaisedMessage(const Bytes& bytes) {
  try {
    smf::Load(bytes);
  } catch (const std::exception& e) {
    return LoadErrorMessage("song.mid", e);
  }
  return "";
}

Bytes OneTrackFile(const Bytes& trackData) {
  smf::Track t;
  t.Raw(trackData);
  return smf::File(0, 96).Add(t).ToBytes();
}

}  // namespace

TEST(LoadMessages, FilesThatOpenButCannotBeBuiltAreToldInWords) {
  smf::File tooMany(1, 96);
  for (int i = 0; i < 97; ++i) tooMany.Add(smf::Track().End());
  smf::Track late;
  for (int i = 0; i < 9; ++i) late.NoteOn(0x0FFFFFFF, 0, 60, 1);  // the 9th passes 2^31 - 1
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"a five-byte delta", OneTrackFile({0x00, 0x90, 0x3C, 0x40, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00}),
       "its delta times add up to more than 2147483647 ticks, later than any song can last"},
      {"dates past 2^31 - 1", smf::File(0, 96).Add(late).ToBytes(),
       "its delta times add up to more than 2147483647 ticks, later than any song can last"},
      {"running status at a track's start", OneTrackFile({0x00, 0x3C, 0x40}),
       "a track starts with running status, so its first event has no status byte"},
      {"97 tracks", tooMany.ToBytes(), "it has more than 96 tracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaisedMessage(c.file), std::string("\"song.mid\" cannot be opened: ") + c.reason + ".");
  }
}

TEST(LoadMessages, ResultsThatGiveNoSongToPlay) {
  SongLoadResult missing;
  missing.opened = false;
  missing.openErrno = ENOENT;
  const SongLoadResult notMidi = smf::Load(Bytes{'R', 'I', 'F', 'F'});
  const SongLoadResult noDivision = smf::Load(smf::File(0, 0).Add(smf::Track().End()).ToBytes());
  const SongLoadResult fine = smf::Load(smf::File(0, 96).Add(smf::Track().End()).ToBytes());
  EXPECT_EQ(LoadProblemMessage("a.mid", missing), "\"a.mid\" cannot be opened: No such file or directory.");
  EXPECT_EQ(LoadProblemMessage("a.mid", notMidi), "\"a.mid\" is not a MIDI file.");
  EXPECT_EQ(LoadProblemMessage("a.mid", noDivision),
            "\"a.mid\" cannot be played: its time division is zero, so no note can be timed.");
  EXPECT_EQ(LoadProblemMessage("a.mid", fine), "");
}

// Each refused without reading (a named pipe with no writer would block a read,
// and its open too unless made without waiting); each told by the loader.
TEST(LoadMessages, WhatIsNotARegularFileIsRefusedAtOnce) {
  const std::string fifo = PrivateDir() + "/pipe.mid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  struct Case {
    std::string path;
    int openError;
    const char* reason;
  };
  const Case cases[] = {
      {fifo, kOpenErrNamedPipe, "it is a named pipe, not a file"},
      {"/dev/null", kOpenErrDevice, "it is a device, not a file"},
      {PrivateDir(), EISDIR, "Is a directory"},
      {PrivateDir() + "/missing.mid", ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const SongLoadResult r = LoadSongFromFile(c.path.c_str());
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.openErrno, c.openError);
    EXPECT_EQ(LoadProblemMessage(c.path.c_str(), r), "\"" + c.path + "\" cannot be opened: " + c.reason + ".");
  }
  unlink(fifo.c_str());
}

TEST(LoadMessages, APathOfAnyLengthTheSystemAcceptsOpens) {
  // 300 bytes, no name over 255: a song two folders deep, Cyrillic names among them.
  std::string dir = PrivateDir() + "/" + std::string(120, 'd');
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string cyrillic;
  for (int i = 0; i < 40; ++i) cyrillic += "\xD0\x96";  // Ж, two bytes each
  dir += "/" + cyrillic;
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string path = dir + "/";
  path += std::string(300 - path.size() - 4, 's') + ".mid";
  ASSERT_EQ(path.size(), 300u);
  const Bytes song = smf::File(0, 96).Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End()).ToBytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), std::ssize(song));

  const SongLoadResult r = LoadSongFromFile(path.c_str());
  EXPECT_TRUE(r.opened) << OpenErrorReason(r.openErrno);
  EXPECT_EQ(r.readResult, 0);
  EXPECT_EQ(LoadProblemMessage(path.c_str(), r), "");
  ASSERT_NE(r.song, nullptr);
  EXPECT_EQ(r.song->GetLastDate(), 96);
}
