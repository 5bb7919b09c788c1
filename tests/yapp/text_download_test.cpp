// The text download's end against a scripted TNC: a BBS answers a name it
// lacks with an empty text (Ctrl-Z CR) and its "*** Error" line after it,
// which may come in pieces; the local file changes only for a real text.
#include "yapp/text_transfer.h"

#include <gtest/gtest.h>

#include "receiver_fixture.h"
#include "scripted_link.h"
#include "support/temp_dir.h"

namespace yapp_test {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr std::string_view kPrompt = "(1) N0BBS-1 BBS (H for help) >\r\n";

class TextDownloadTest : public ::testing::Test {
 protected:
  // "D A>B.TXT" into keep.txt; its echo, then each of `pieces` a second apart.
  void Download(const std::vector<std::string>& pieces, double seconds = 30) {
    WriteFile("keep.txt", "mine\r\n");
    const double t0 = clock_.Now();
    link_.ArriveAt(t0 + 0.5, "D A>B.TXT\r\n");
    for (std::size_t i = 0; i < pieces.size(); ++i)
      link_.ArriveAt(t0 + 1.5 + static_cast<double>(i), pieces[i]);
    ASSERT_TRUE(text_.Start({"D", "A>B.TXT", "keep.txt", 20, 0, 1}));
    for (const double end = t0 + seconds; clock_.Now() < end && !view_.timers.count(kTerm);) {
      text_.Tick();
      clock_.Advance(0.05);
    }
  }
  static constexpr yapp::TransferTimer kTerm = yapp::TransferTimer::kTermTimer;

  testing_support::TempDir dir_;
  core::VirtualClock clock_;
  ScriptedLink link_{clock_};
  RecordingView view_;
  yapp::TextTransfer text_{link_, clock_, view_};
};

TEST_F(TextDownloadTest, TheLineAfterAnEmptyTextDecides) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string status;     // the last status; empty: none
    std::string kept_file;  // keep.txt at the end
    std::string for_terminal;
  };
  const std::string error = "*** Error : Filename A>B.TXT does not exist.";
  const Case cases[] = {
      {"the error line in pieces, a '>' in it",
       {"\x1A\r\n", "*** Error : Filename A>B", ".TXT does not exist.\r\n" + std::string(kPrompt)},
       error,
       "mine\r\n",
       "\n" + std::string(kPrompt)},
      {"the prompt before its line end: an empty file",
       {"\x1A\r\n", "(1) N0BBS-1 BBS (H for help) >"},
       "",
       "",
       "\r\n(1) N0BBS-1 BBS (H for help) >"},
      {"a text, then the prompt", {"a\r\n\x1A\r\n", std::string(kPrompt)}, "", "a\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_ = RecordingView{};
    link_.incoming.clear();
    Download(c.pieces);
    ASSERT_TRUE(view_.timers[kTerm]) << "still running";
    EXPECT_EQ(c.status.empty() ? std::string() : view_.status(), c.status);
    EXPECT_EQ(ReadFile("keep.txt"), c.kept_file);
    // What followed is the terminal's (a text's trailing CR and the prompt
    // after it are read by the terminal from the link as they come).
    if (!c.for_terminal.empty()) {
      EXPECT_EQ(link_.incoming, c.for_terminal);
    }
    clock_.Advance(5);
  }
}

// A BBS that says nothing after the empty text: the old file stays.
TEST_F(TextDownloadTest, SilenceAfterAnEmptyTextKeepsTheFile) {
  Download({"\x1A\r\n"}, 60);
  EXPECT_EQ(view_.status(), " TimeOut: no answer from the BBS / TimeOut: nessuna risposta dal BBS");
  EXPECT_EQ(ReadFile("keep.txt"), "mine\r\n");
}

}  // namespace
}  // namespace yapp_test
