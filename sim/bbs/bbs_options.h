// Everything about the simulated FBB-style BBS that can be set. A world file
// sets a field by its key, which is the field's name (text_line_ends sets
// text_cr_line_ends):
//
// key                    meaning                                      default
// ---------------------  -------------------------------------------  ----------------------
// callsign               the BBS's call ({bbs} in texts)              N0BBS-1
// sid                    first banner line                            [FBB-7.0.12-AB1FHMRX$]
// welcome                banner text after the SID (empty: none)      Hello {user}, welcome..
// prompt                 the prompt line                              (1) {bbs} BBS (H for h..
// file_prompt            the prompt in file mode (command F)          (1) {bbs} FBBDOS >
// help, goodbye          answers to H and to B                        short texts
// challenge              none | positions | md2 | fbb7                none
// challenge_on           login | sys (asked after the SYS command)    login
// password               the password; without one nothing is asked   (empty)
// challenge_text         text before the positions or the bracket     Password:
// challenge_positions    positions asked (positions kind; fbb7: 5)    5
// challenge_rounds       challenges in a row at login                 1
// fbb7_accept_md5        on: fbb7 also takes MD5(digits + password)   off
// password_refused       line before hanging up on a wrong login      Wrong password.
// password_ok            line after a right answer to SYS             Ok
// seed                   challenges of the n-th connection: seed + n  1
// files_dir              folder of YD/YGET/D/GET/DIR                  bbs/files
// upload_dir             folder of YU/YPUT/U/PUT                      bbs/upload
// block_size             1..256 bytes (256 is sent as length 0)       250
// si_interval, si_tries  SI repeated every interval, tries in all     20, 6
// retry_text             CN text once the SIs run out                 Retry count excessive
// header_size_padded     on: size as %7ld; off: plain digits          on
// header_date            on: a date field of 16 hex digits            on
// header_date_high       its first 8 hex digits (then the file's
//                        time, UTC, packed DOS-like, month from 0)    8C0F0000
// prompt_delay           seconds from a transfer's end to the prompt  3
// refusal_prompt_delay   the same after a CN refusal                  3.4
// text_prompt_delay      the same after D/GET                         0
// yapp_timeout           seconds any YAPP wait lasts, then abort      119
// strict                 on: YGET/YPUT/GET/PUT only in file mode      off
// max_upload             largest upload kept, in bytes                16777216
// text_line_ends         cr: D/GET send LF and CR LF as CR; raw       cr
// text_upload_refusal    not empty: U/PUT are answered with it        (empty)
// flow_threshold         upload backlog past which XOFF (0: never)    0
// flow_resume            backlog at or below which XON follows        0
// flow_drain_rate        bytes a second the backlog drains            1000
// fault_stop_after       file bytes a download sends before the BBS
//                        falls silent for good (-1: never)            -1
// fault_cancel_after_ef  on: CAN 6 "Abort" CR right after EF          off
// fault_corrupt_block    in each download, the n-th data block goes out
//                        with one byte changed after its checksum was
//                        taken (0: never)                             0
// fault_no_prompt        off | after_transfer | always                off
// error_no_file, error_exists, error_bad_name, error_command, error_too_large,
// describe_question (sent without CR), ready_send, ready_receive, saved,
// text_upload_ready, text_saved: the texts, defaults below.
//
// Booleans take on/off, yes/no, true/false or 1/0; choices any case. In texts
// "|" starts a new line, and {bbs}, {user}, {name}, {command}, {bytes} and
// {rate} stand for the BBS's call, the caller's call, the file name, the
// command word, a byte count and bytes a second. Lines the BBS sends end with
// CR. Relative folders are taken from the current directory.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace sim {

enum class ChallengeKind { kNone, kPositions, kMd2, kFbb7 };
enum class ChallengeOn { kLogin, kSys };
enum class NoPromptFault { kOff, kAfterTransfer, kAlways };

struct BbsOptions {
  std::string callsign = "N0BBS-1";
  std::string sid = "[FBB-7.0.12-AB1FHMRX$]";
  std::string welcome = "Hello {user}, welcome to {bbs} BBS.";
  std::string prompt = "(1) {bbs} BBS (H for help) >";
  std::string file_prompt = "(1) {bbs} FBBDOS >";
  std::string help = "Commands: YD/YGET name, YU/YPUT name, D/GET name, U/PUT name, DIR, F, SYS, B";
  std::string goodbye = "73 de {bbs}, good-bye.";

  ChallengeKind challenge = ChallengeKind::kNone;
  ChallengeOn challenge_on = ChallengeOn::kLogin;
  std::string password;
  std::string challenge_text = "Password:";
  int challenge_positions = 5;
  int challenge_rounds = 1;
  bool fbb7_accept_md5 = false;  // the real BBS refused a correct MD5
  std::string password_refused = "Wrong password.";
  std::string password_ok = "Ok";
  unsigned seed = 1;

  std::string files_dir = "bbs/files";
  std::string upload_dir = "bbs/upload";

  int block_size = 250;
  double si_interval = 20;
  int si_tries = 6;
  std::string retry_text = "Retry count excessive";
  bool header_size_padded = true;
  bool header_date = true;
  std::string header_date_high = "8C0F0000";
  double prompt_delay = 3.0;
  double refusal_prompt_delay = 3.4;
  double text_prompt_delay = 0;
  double yapp_timeout = 119;
  bool strict = false;
  long max_upload = 16L * 1024 * 1024;
  bool text_cr_line_ends = true;  // key text_line_ends
  std::string text_upload_refusal;

  long flow_threshold = 0;
  long flow_resume = 0;
  double flow_drain_rate = 1000;

  long fault_stop_after = -1;
  bool fault_cancel_after_ef = false;
  long fault_corrupt_block = 0;
  NoPromptFault fault_no_prompt = NoPromptFault::kOff;

  std::string error_no_file = "*** Error : Filename {name} does not exist.";
  std::string error_exists = "*** Error : It is impossible to modify the file {name}.";
  std::string error_bad_name = "*** Error : Invalid filename {name}.";
  std::string error_command = "*** Error : Invalid command {command}.";
  std::string error_too_large = "*** Error : File {name} is too large.";
  std::string describe_question = "Describe the file, max 40 characters :";  // sent without CR
  std::string ready_send = "Ready to send {name} with YAPP protocol.";
  std::string ready_receive = "Ready to receive {name} with YAPP protocol.";
  std::string saved = "File {name} is saved ({bytes} bytes, {rate} bytes/sec).";
  std::string text_upload_ready = "Send the text, end with Ctrl-Z.";
  std::string text_saved = "File {name} is saved ({bytes} bytes).";
};

// Sets the fields named in `values` (keys as above) on `options`, which keeps
// the rest. On an unknown key or a bad value returns false with `error`
// naming it; the keys before it are applied.
bool ApplyBbsOptions(const std::map<std::string, std::string>& values, BbsOptions& options,
                     std::string& error);
// The defaults with `values` applied, or nothing (and `error`) when one is bad.
std::optional<BbsOptions> BbsOptionsFromMap(const std::map<std::string, std::string>& values,
                                            std::string& error);

}  // namespace sim
