// Text files moved with the BBS commands D, GET (download, the BBS ends the
// text with Ctrl-Z) and U, PUT (upload, paced by the TNC's echo of every
// byte). The TNC stays in converse mode; the engine reads the port itself.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "core/clock.h"
#include "yapp/link.h"
#include "yapp/transfer_view.h"

namespace yapp {

// TextState values.
inline constexpr int kTextAwaitEcho = 0;
inline constexpr int kTextTransferring = 1;
inline constexpr int kTextAwaitLine = 2;
inline constexpr int kTextAwaitQuestion = 3;
// Download: the text ended empty. A BBS answers a name it lacks with an empty
// text and then its "*** Error" line, so the line after the Ctrl-Z says
// whether the empty text is the file.
inline constexpr int kTextAwaitVerdict = 4;

inline constexpr int kTextChunk = 236;

class TextTransfer {
 public:
  TextTransfer(Link& link, core::Clock& clock, TransferView& view)
      : link_(link), clock_(clock), view_(view) {}

  struct Request {
    std::string word;  // "D", "GET", "U" or "PUT"
    std::string remote;
    std::string local;
    double timeout = 180;  // YappTimeout
    long go_time = 0;      // whole-second clock at the start button
    int StayOnEnd = 0;     // WAIT: the window stays when something came
  };
  // Sends the command line and waits a second. False, with nothing sent,
  // when the file to upload cannot be opened.
  bool Start(const Request& request);
  // One tick of D2Timer.
  void Tick();
  // The window's Quit during an upload whose command is out: the BBS is
  // led through its questions to the end of the text (Ctrl-Z) at once, so
  // nothing typed later lands in the file; the window then stays and says
  // how much of the file the BBS keeps. False (nothing done) when there is
  // no upload to end, or it is ending already.
  bool Cancel();
  // Quit: stops at once; a download leaves the local file as it was.
  void Stop();

 private:
  void EnterState(int next);
  void AppendWaiting();
  void KeepTextLineShort();
  bool TimedOut() const;
  void SendNextChunk();
  // Ctrl-Z and CR: the BBS stores what it has.
  void EndTheText();
  // False when an echo or an XON did not come in time (the transfer has ended).
  bool SendChunk(const std::string& chunk);
  bool AwaitByte(std::string& c);
  void ShowCounts();
  void ShowRate();
  void Finished();
  void Refused();
  // Reads what follows an empty text up to the BBS's next line or its prompt.
  void AwaitVerdict();
  // The BBS's "*** Error" line in place of the text.
  void DownloadRefused(std::string_view line);
  void End(bool may_stay, bool keep_window = false);

  Link& link_;
  core::Clock& clock_;
  TransferView& view_;
  Request request_;
  bool running_ = false;
  bool upload_ = false;
  int text_state_ = kTextAwaitEcho;
  std::string text_line_;
  std::string command_line_;
  std::int64_t text_count_ = 0;
  bool upload_active_ = false;
  bool chunk_sent_ = false;
  bool skip_echo_lf_ = false;
  double text_start_ = 0;
  long state_time_ = 0;
  std::int64_t tx_file_length_ = 0;
  std::int64_t tx_position_ = 0;
  std::ifstream source_;
  // A download's text, put in place of the local file only once it has
  // come whole, so a refusal, a time-out or Quit costs the old file nothing.
  std::string received_;
  bool first_line_ = false;  // a download's first line is still coming
  bool quitting_ = false;    // Quit: the upload ends at the BBS's first word
};

}  // namespace yapp
