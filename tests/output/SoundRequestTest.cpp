// The sound a user chooses: the SoundFonts found and named, the check a file
// passes before the synthesizer loads it, and the output opened for a chosen
// SoundFont or MIDI port (on a private JACK server), or refused in words.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "output/MIDIDevice.h"
#include "output/MidiPorts.h"
#include "output/OutputChoice.h"
#include "output/SoundFonts.h"
#include "support/JackMidiRecorder.h"
#include "support/JackServerTest.h"
#include "support/PrivateDir.h"
#include "support/TestSoundFont.h"

namespace {

// RIFF sizes are stored low byte first: 300 becomes 2C 01 00 00.
std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The start of a SoundFont: RIFF sfbk, its LIST INFO holding the records given
// (id, then text), and garbage where the samples would be.
std::string SoundFontStart(const std::string& records) {
  // The list's size counts the word INFO and the records, but not the LIST id or the size field
  // itself.
  const std::string info = "INFO" + records;
  const std::string list = "LIST" + Le32(uint32_t(info.size())) + info;
  // The outer size counts the four bytes of sfbk, the whole list and the 16 bytes of garbage. With
  // no records the list is 12 bytes long, so the size is 4 + 12 + 16 = 32.
  return "RIFF" + Le32(uint32_t(4 + list.size() + 16)) + "sfbk" + list + std::string(16, '\x7f');
}

// Text ends in a zero byte and is padded to an even length, and the stored size includes both.
// "Odd" takes 4 bytes with its terminator alone, while "Bright Piano Set" takes 16 + 1, padded to
// 18.
std::string Record(const std::string& id, std::string text) {
  text.push_back('\0');
  if (text.size() & 1) text.push_back('\0');
  return id + Le32(uint32_t(text.size())) + text;
}

std::string Write(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // caller gets its path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(SoundFontFiles, TheFoldersListTheirSoundFontsByNameAndSkipEverythingElse) {
  const std::string one = NewPrivateSubdir(), two = NewPrivateSubdir();
  Write(one + "/b.sf2", SoundFontStart(Record("ifil", "xx") + Record("INAM", "Bright Piano Set")));
  Write(one + "/a.SF3", SoundFontStart(Record("ifil", "xx")));  // no name of its own
  Write(one + "/notes.txt", "not one");
  // A folder whose name ends like a SoundFont's must not be listed.
  mkdir((one + "/folder.sf2").c_str(), 0700);
  Write(two + "/c.sf2", SoundFontStart(Record("INAM", "Odd")));

  // The missing folder in the middle must neither raise an error nor keep the folder after it from
  // being searched.
  const auto found = InstalledSoundFonts({one, PrivateDir() + "/missing", two});
  ASSERT_EQ(found.size(), 3u);
  // a.SF3 comes before b.sf2 although it was written later, and its upper-case extension counts.
  // Having no INAM record, it goes by its file name.
  EXPECT_EQ(found[0].path, one + "/a.SF3");
  EXPECT_EQ(found[0].name, "a.SF3");
  EXPECT_EQ(found[1].path, one + "/b.sf2");
  EXPECT_EQ(found[1].name, "Bright Piano Set");
  EXPECT_EQ(found[2].name, "Odd");  // its padding byte is not part of the name
}

// As Debian's default-GM.sf2 links to one of the SoundFonts beside it: each
// file once, by the first of its names, also through a link in another folder.
TEST(SoundFontFiles, AFileReachedThroughLinksIsListedOnce) {
  const std::string one = NewPrivateSubdir(), two = NewPrivateSubdir();
  Write(one + "/FluidR3_GM.sf2", SoundFontStart(Record("INAM", "Fluid R3")));
  Write(one + "/TimGM6mb.sf2", SoundFontStart(Record("INAM", "Tim")));
  ASSERT_EQ(symlink("FluidR3_GM.sf2", (one + "/default-GM.sf2").c_str()), 0);
  ASSERT_EQ(symlink((one + "/TimGM6mb.sf2").c_str(), (two + "/tim.sf2").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.sf2", (two + "/dangling.sf2").c_str()), 0);

  const auto found = InstalledSoundFonts({one, two});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, one + "/FluidR3_GM.sf2");
  EXPECT_EQ(found[1].path, one + "/TimGM6mb.sf2");
  EXPECT_TRUE(SameSoundFontFile(one + "/default-GM.sf2", one + "/FluidR3_GM.sf2"));
  EXPECT_FALSE(SameSoundFontFile(one + "/default-GM.sf2", one + "/TimGM6mb.sf2"));
  EXPECT_FALSE(SameSoundFontFile("", one + "/TimGM6mb.sf2"));
}

std::string Fifo(const std::string& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

TEST(SoundFontFiles, AFileThatCannotBeASoundFontIsToldWhy) {
  const std::string dir = NewPrivateSubdir();
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {dir + "/missing.sf2", "No such file or directory"},
      {dir, "it is a folder"},
      {Write(dir + "/text.sf2", "just some text, long enough"), "it is not a SoundFont (SF2 or SF3)"},
      {Write(dir + "/wave.sf2", "RIFF\x10\0\0\0WAVEfmt "), "it is not a SoundFont (SF2 or SF3)"},
      {Write(dir + "/short.sf2", "RIFF"), "it is not a SoundFont (SF2 or SF3)"},
      {Write(dir + "/good.sf2", SoundFontStart("")), ""},
      // Refused without reading, as song files are: a named pipe with no writer would block.
      {Fifo(dir + "/pipe.sf2"), "it is a named pipe, not a file"},
      {"/dev/zero", "it is a device, not a file"},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundFontProblem(c.path), c.problem) << c.path;
  EXPECT_EQ(SoundFontName(dir + "/pipe.sf2"), "pipe.sf2") << "named by its file, without waiting for a writer";
  if (HaveTestSoundFont()) {
    EXPECT_EQ(SoundFontProblem(kTimGM6mb), "");
    EXPECT_NE(SoundFontName(kTimGM6mb), "TimGM6mb.sf2") << "its header names it";
  }
}

// The trailing pair of numbers may differ between two names of one port, so 129:0 matches 128:0.
// The text before it must be equal: "MIDI 1" is not "MIDI 2", and "a 1:2" is not "b 1:2". A name
// without such numbers has to match whole.
TEST(MidiPortNames, AnAlsaPortIsFoundAgainWhenItsNumbersHaveChanged) {
  const struct {
    const char* listed;
    const char* wanted;
    bool same;
  } cases[] = {
      {"Synth:Synth MIDI 1 128:0", "Synth:Synth MIDI 1 128:0", true},
      {"Synth:Synth MIDI 1 129:0", "Synth:Synth MIDI 1 128:0", true},
      {"Synth:Synth MIDI 1 128:0", "Synth:Synth MIDI 2 128:0", false},
      {"recorder:in", "recorder:in", true},
      {"recorder:in", "recorder:out", false},
      {"a 1:2", "b 1:2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SamePort(c.listed, c.wanted), c.same) << c.listed << " / " << c.wanted;
}

class SoundRequestTest : public JackServerTest {};

constexpr const char* kPlugin = VYRQT_DIR "/libVYRQT.so";

TEST_F(SoundRequestTest, AChosenSoundFontPlaysAndOneTheSynthesizerCannotLoadIsRefusedInWords) {
  if (!HaveTestSoundFont()) GTEST_SKIP() << "TimGM6mb is not installed";
  SoundRequest chosen;
  chosen.soundFont = kTimGM6mb;
  const OutputChoice output = OpenOutput(chosen, kPlugin);
  EXPECT_TRUE(output.plugin);
  // OutputChoice holds a plain pointer, so whoever asked for the output must delete the device.
  delete output.device;

  const std::string dir = NewPrivateSubdir();
  const struct {
    std::string path;
    const char* says;
  } refused[] = {
      {Write(dir + "/text.sf2", "not a SoundFont at all"), "it is not a SoundFont (SF2 or SF3)"},
      // Its header passes; the synthesizer finds nothing to play in it.
      {Write(dir + "/broken.sf2", SoundFontStart(Record("INAM", "Broken"))), "the synthesizer could not play"},
  };
  for (const auto& r : refused) {
    SoundRequest bad;
    bad.soundFont = r.path;
    try {
      // Deleting the result keeps a wrongly accepted file from leaving an open output behind for
      // the next case.
      delete OpenOutput(bad, kPlugin).device;
      ADD_FAILURE() << r.path << " was taken";
    } catch (const NoOutputError& e) {
      // The message must give the user both the reason and the path of the refused file.
      EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.path), std::string::npos) << e.what();
    }
  }
}

TEST_F(SoundRequestTest, APortIsListedAndOpenedByItsNameAndAMissingOneIsRefused) {
  MidiRecorder recorder({"a", "b"});
  ASSERT_TRUE(recorder.Ok());
  bool listed = false;
  const MidiPortList list = MidiOutputPorts();
  for (const MidiPort& port : list.ports) listed |= port.name == "recorder:b" && port.jack;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(list.jackRuns);

  SoundRequest chosen;
  chosen.port = "recorder:b";
  const OutputChoice output = OpenOutput(chosen, kPlugin);
  EXPECT_FALSE(output.plugin);
  const std::unique_ptr<MIDIDevice> device(output.device);
  const unsigned char note[] = {0x90, 60, 100};
  device->ProcessMessage(note, 3);
  const auto events = recorder.WaitFor(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].port, 1);

  chosen.port = "recorder:c";
  EXPECT_THROW(OpenOutput(chosen, kPlugin), NoOutputError);
}

}  // namespace
