// The BBS's commands and its text transfers.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/text.h"
#include "sim/air/station_texts.h"
#include "sim/bbs/bbs_files.h"
#include "sim/bbs/bbs_session.h"

namespace sim {
namespace {

// The byte that ends a text in both directions: it cuts a stored file short, closes a download and
// finishes an upload.
constexpr char kCtrlZ = 26;

// Keeps what stands before the first Ctrl-Z, or the whole text without one. With `cr_line_ends`,
// "a\r\nb\nc" becomes "a\rb\rc": an LF right after a CR is dropped, a lone LF turns into CR. The
// test looks at the source text, so "\n\n" still gives two CRs and blank lines survive.
std::string TextForSending(const std::string& bytes, bool cr_line_ends) {
  std::string text = bytes.substr(0, bytes.find(kCtrlZ));  // DOS end of file
  if (!cr_line_ends) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n')
      out += text[i];
    else if (i == 0 || text[i - 1] != '\r')
      out += '\r';
  }
  return out;
}

}  // namespace

// The branches that return early leave the next prompt to the transfer, the name check or the
// challenge; the rest fall through to the one prompt at the end.
void BbsSession::OnCommand(const std::string& line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string::npos) return;  // an empty line gets nothing, not even a prompt
  const auto word_end = line.find(' ', start);
  // Without an argument `word_end` is npos, and the length is still large enough to take the rest
  // of the line.
  const std::string word = core::ToUpper(line.substr(start, word_end - start));
  std::string arg;
  if (word_end != std::string::npos) {
    const auto arg_start = line.find_first_not_of(' ', word_end);
    if (arg_start != std::string::npos) arg = core::TrimRight(line.substr(arg_start));
  }
  const bool file_only = word == "YGET" || word == "YPUT" || word == "GET" || word == "PUT";
  const bool transfer = file_only || word == "YD" || word == "YU" || word == "D" || word == "U";

  // In strict mode with file mode off, YGET, YPUT, GET and PUT skip this block, match nothing
  // below and end in the command error.
  if (transfer && !(file_only && o_.strict && !file_mode_)) {
    if (!CheckName(arg)) return;
    if (word == "YD" || word == "YGET") StartYappDownload(arg);
    if (word == "D" || word == "GET") StartTextDownload(arg);
    if (word == "YU" || word == "YPUT") StartUpload(arg, true);
    if (word == "U" || word == "PUT") StartUpload(arg, false);
    return;
  }
  if (word == "B" || word == "BYE") {
    SendText(o_.goodbye);
    HangUp();
    return;
  }
  if (word == "SYS" && o_.challenge_on == ChallengeOn::kSys &&
      o_.challenge != ChallengeKind::kNone && !o_.password.empty()) {
    rounds_left_ = 1;
    EnterPhase(Phase::kSys);
    AskChallenge();
    return;
  }
  if (word == "H" || word == "HELP" || word == "?") {
    SendText(o_.help);
  } else if (word == "F") {
    file_mode_ = !file_mode_;
  } else if (word == "DIR") {
    ListFiles();
  } else {
    SendText(o_.error_command, {.command = word});
  }
  ShowPrompt(false);
}

bool BbsSession::CheckName(const std::string& name) {
  if (IsSafeFileName(name)) return true;
  SendText(o_.error_bad_name, {.name = name});
  ShowPrompt(false);
  return false;
}

// Fills `data` and returns the path, or sends `before`, the error line and the prompt itself, so a
// caller just returns on nullopt.
std::optional<std::filesystem::path> BbsSession::ReadOffered(const std::string& name,
                                                             std::string& data,
                                                             std::string_view before) {
  auto path = FindInFolder(o_.files_dir, name);
  if (path && ReadWholeFile(*path, data)) return path;
  Send(before);
  SendText(o_.error_no_file, {.name = name});
  ShowPrompt(false);
  return std::nullopt;
}

void BbsSession::StartYappDownload(const std::string& name) {
  std::string data;
  const auto path = ReadOffered(name, data);
  if (!path) return;
  const std::string date = o_.header_date ? HeaderDateField(*path, o_.header_date_high) : "";
  sender_ = std::make_unique<BbsYappSender>(o_, AsPort(), name, std::move(data), date);
  EnterPhase(Phase::kYappSend);
  sender_->Start();
}

void BbsSession::StartTextDownload(const std::string& name) {
  // A text ends with Ctrl-Z CR; a name the BBS lacks gets an empty text
  // before its error line.
  const std::string end_of_text = {kCtrlZ, '\r'};
  std::string data;
  if (!ReadOffered(name, data, end_of_text)) return;
  Send(TextForSending(data, o_.text_cr_line_ends) + end_of_text);
  if (o_.text_prompt_delay > 0)
    Finish(o_.text_prompt_delay, {}, false);
  else
    ShowPrompt(true);
}

// Refusals come before the question, so a caller never describes a file that can't be stored under
// that name. The name and the kind are kept in members because the answer arrives later, in
// OnDescription().
void BbsSession::StartUpload(const std::string& name, bool yapp) {
  if (!yapp && !o_.text_upload_refusal.empty()) {
    SendText(o_.text_upload_refusal, {.name = name});
    ShowPrompt(false);
    return;
  }
  if (FindInFolder(o_.upload_dir, name)) {
    SendText(o_.error_exists, {.name = name});
    ShowPrompt(false);
    return;
  }
  upload_name_ = name;
  upload_yapp_ = yapp;
  Send(Fill(o_.describe_question, {.name = name}));  // the answer follows on the same line
  EnterPhase(Phase::kDescription);
}

void BbsSession::OnDescription() {
  if (upload_yapp_) {
    receiver_ = std::make_unique<BbsYappReceiver>(o_, AsPort(), upload_name_);
    EnterPhase(Phase::kYappReceive);
    receiver_->Start();
    return;
  }
  text_.clear();
  upload_too_large_ = false;
  SendText(o_.text_upload_ready);
  EnterPhase(Phase::kTextReceive);
}

// Runs on each batch of input until a Ctrl-Z turns up. With "AB", Ctrl-Z, "CD" waiting, "AB" joins
// the text, the Ctrl-Z is dropped and "CD" stays in `input_`.
void BbsSession::TakeText() {
  const auto end = input_.find(kCtrlZ);
  const std::size_t take = end == std::string::npos ? input_.size() : end;
  if (!upload_too_large_) text_.append(input_, 0, take);
  // A text of exactly `max_upload` bytes is still accepted.
  if (static_cast<long>(text_.size()) > o_.max_upload) {
    upload_too_large_ = true;  // read on to the Ctrl-Z, keep nothing
    text_.clear();
  }
  input_.erase(0, end == std::string::npos ? take : take + 1);
  if (end == std::string::npos) return;
  // The size flag is tested first because an oversized text has been emptied by now and would
  // otherwise be saved as an empty file. A name taken since the upload began shows up when
  // WriteNewFile() fails.
  if (upload_too_large_)
    SendText(o_.error_too_large, {.name = upload_name_});
  else if (WriteNewFile(o_.upload_dir, upload_name_, text_))
    SendText(o_.text_saved, {.name = upload_name_, .bytes = std::to_string(text_.size())});
  else
    SendText(o_.error_exists, {.name = upload_name_});
  text_.clear();
  ShowPrompt(true);
}

void BbsSession::ListFiles() {
  std::vector<std::pair<std::string, std::uintmax_t>> files;
  std::error_code ec;
  // Errors go to `ec` instead of throwing: a folder that can't be opened lists as "No files."
  for (std::filesystem::directory_iterator it(o_.files_dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code size_ec;
    // Names that CheckName() would refuse are left out of the list.
    if (it->is_regular_file(size_ec) && IsSafeFileName(name))
      files.emplace_back(name, it->file_size(size_ec));
  }
  // Directory order is unspecified, so sorting by name keeps the listing repeatable.
  std::sort(files.begin(), files.end());
  std::string out;
  for (const auto& [name, size] : files) out += name + " " + std::to_string(size) + '\r';
  if (files.empty()) out = "No files.\r";
  Send(out);
}

}  // namespace sim
