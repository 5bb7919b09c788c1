// --transcript on an AGW: port: besides the line to the TNC inside, each
// message to and from the AGW server that stands for frames on the air is a
// line of its own, as on a KISS: port, and the rest of the protocol (the
// call's registration, the counts asked while data is out, another radio
// port's frames) is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/transcript_channel.h"
#include "ax25/agw.h"
#include "ax25/frame.h"
#include "core/clock.h"
#include "sim/tool/transcript.h"
#include "support/far_end.h"
#include "support/kiss_session.h"
#include "support/temp_dir.h"
#include "tnc/agw_channel.h"

namespace {

// Builds the bytes of one server message, ready to be queued in the far end's `to_read`. Port 0 is
// the default because the channel under test is made for port 0; any other number makes the
// message another radio port's.
std::string Msg(char kind, const char* from, const char* to, std::string data = {}, int port = 0) {
  ax25::AgwMessage m;
  m.kind = kind;
  m.from = from;
  m.to = to;
  m.data = std::move(data);
  m.port = port;
  return ax25::AgwEncode(m);
}

// The frame lines of a transcript, without their time.
std::vector<std::string> FrameLines(const std::string& log) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    // The time takes the first 12 characters and the arrow the next four. The size test keeps
    // compare() from starting past the end of a short line, which would throw, and asks for some
    // text after the arrow. Dropping 13 characters leaves "=> N0SKY>..." without its leading
    // space. Lines of the inner TNC use " > " and " < ", so they do not match.
    if (line.size() > 16 && (line.compare(12, 4, " => ") == 0 || line.compare(12, 4, " <= ") == 0))
      out.push_back(line.substr(13));
    // For a last line without a newline, `end` is the log's size, so this steps past it and ends
    // the loop.
    at = end + 1;
  }
  return out;
}

TEST(AgwTranscriptTest, EachMessageThatStandsForFramesIsALine) {
  testing_support::TempDir dir;
  core::VirtualClock clock;
  testing_support::WriteFile("SKYDRIFT.INI", "MYCALL N0SKY\r\n");
  testing_support::WriteSettings({{1, "AGW:127.0.0.1:8000"}, {13, "INI"}, {17, "INI"}});
  std::FILE* file = std::fopen("line.log", "w");
  ASSERT_NE(file, nullptr);
  auto transcript = std::make_unique<sim::Transcript>(file);
  // Not owned: it points into the channel that the session holds, so it may be used only until
  // session.reset().
  testing_support::FarEnd* server = nullptr;
  core::ChannelFactory factory = [&](const core::PortSettings&,
                                     std::string&) -> std::unique_ptr<core::ByteChannel> {
    auto far_end = std::make_unique<testing_support::FarEnd>();
    // Taken before the move below, which leaves `far_end` null.
    server = far_end.get();
    return std::make_unique<tnc::AgwChannel>(clock, std::move(far_end), 0);
  };
  auto session = std::make_unique<testing_support::KissSession>(
      clock, [&clock](double s) { clock.Advance(s); },
      WithTranscript(std::move(factory), *transcript, clock));
  ASSERT_TRUE(session->Start());
  session->driver().Wait(2);
  ASSERT_NE(server, nullptr);
  // Answers the registration of our call; the exact list at the end shows that it gives no line.
  server->to_read = Msg('X', "N0SKY", "", "\x01");
  session->driver().Wait(1);

  session->TypeLine("c N0BBS-1 v RELAY");
  session->driver().Wait(1);
  // The text names no digipeater, so the "VIA RELAY" expected at the end has to come from the path
  // typed with the connect.
  server->to_read = Msg('C', "N0BBS-1", "N0SKY", "*** CONNECTED With Station N0BBS-1\r");
  ASSERT_TRUE(session->WaitFor("*** CONNECTED to N0BBS-1", 5));
  session->TypeLine("hello");
  session->driver().Wait(1);
  ax25::Frame beacon;
  beacon.src = *ax25::ParseAddress("N0OTH-3");
  beacon.dest = *ax25::ParseAddress("ID");
  beacon.digis = {*ax25::ParseAddress("RELAY")};
  // Marks RELAY as having repeated the frame, which the monitor form shows as "RELAY*".
  beacon.digis[0].flag = true;
  beacon.info = "beacon\r";
  // The data of a 'K' message here is one zero byte and then the encoded frame. The byte is built
  // by count because a "\0" literal would convert to an empty string.
  const std::string raw = std::string(1, '\0') + ax25::EncodeFrame(beacon);
  // Four messages back to back in one piece, so the channel has to split them itself. The two 'K'
  // messages differ only in their port: if the one for port 1 were logged too, the beacon line
  // would appear twice.
  server->to_read = Msg('y', "N0SKY", "N0BBS-1", ax25::AgwNumberBytes(0)) +
                    Msg('D', "N0BBS-1", "N0SKY", "Welcome\r") + Msg('K', "N0OTH-3", "ID", raw) +
                    Msg('K', "N0OTH-3", "ID", raw, 1);
  ASSERT_TRUE(session->WaitFor("Welcome", 5));
  server->to_read = Msg('d', "N0BBS-1", "N0SKY", "*** DISCONNECTED From Station N0BBS-1\r");
  ASSERT_TRUE(session->WaitFor("*** DISCONNECTED", 5));
  // The order matters: the session logs through the transcript, and the transcript writes to the
  // file, so each goes before what it uses. Closing the file flushes it for the read below.
  session.reset();
  transcript.reset();
  std::fclose(file);

  const std::string log = testing_support::ReadFile("line.log");
  // Compares the whole list, so an extra line for the 'X' or 'y' message, or a change of order,
  // fails as surely as a missing one.
  EXPECT_EQ(FrameLines(log), (std::vector<std::string>{
                                 "=> N0SKY>N0BBS-1,RELAY <AGW v>",
                                 "<= N0BBS-1>N0SKY <AGW C>: *** CONNECTED With Station N0BBS-1\\r",
                                 "=> N0SKY>N0BBS-1 <AGW D>: hello\\r",
                                 "<= N0BBS-1>N0SKY <AGW D>: Welcome\\r",
                                 "<= N0OTH-3>ID,RELAY* <UI>: beacon\\r",
                                 "<= N0BBS-1>N0SKY <AGW d>: *** DISCONNECTED From Station N0BBS-1\\r",
                             }))
      << log;
  // The line to the TNC inside is logged as ever.
  EXPECT_NE(log.find(" > c N0BBS-1 v RELAY\\r\n"), std::string::npos) << log;
  // The single "<" marks the inner TNC's own report, apart from the "<=" line of the server's 'C'
  // message.
  EXPECT_NE(log.find(" < *** CONNECTED to N0BBS-1 VIA RELAY\\r\\n"), std::string::npos) << log;
}

}  // namespace
