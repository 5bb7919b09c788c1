/*
 * Joins the world's answering stations to a TNC that speaks the AGW protocol over a byte channel.
 * Pump() cuts the incoming bytes into frames, and OnFrame() hands each to the Session for its pair
 * of calls, which passes it on to a Station. What a station sends waits in its Session's queue
 * until the TNC has room, then goes through Put() into out_, which is written in one go at the end
 * of the round. Start() has to come first, since it registers the calls. Closed sessions stay in
 * sessions_, but Find() passes over them.
 */
#include "sim/tool/agw_front.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// Every AGW frame starts with a header of this size: the kind at offset 4, the two calls at 8 and
// 18, the data length at 28.
constexpr std::size_t kHeaderBytes = 36;
// Direwolf drops a client that sends a longer 'D'; a frame's worth is plenty.
constexpr std::size_t kPiece = 256;
// Frames handed to the TNC and not yet acknowledged by the far end.
constexpr long kMostOutstanding = 14;
constexpr double kAskEvery = 0.25;  // seconds between 'Y' questions while data waits
// ReadFrames() gives up on a frame that announces more than this, rather than let in_ grow while
// waiting for its end.
constexpr std::size_t kLongestData = 1 << 16;

// Cuts the call to nine characters and pads it with zeros to ten, so the field always ends in a
// zero byte and Put() can copy ten bytes.
std::string CallField(const std::string& call) {
  std::string field = call.substr(0, 9);
  field.resize(10, '\0');
  return field;
}

// Without a zero byte find() gives npos, and the whole field is taken.
std::string CallText(std::string_view field) {
  const auto end = field.find('\0');
  return std::string(field.substr(0, end));
}

// Reads a little-endian number; `b` must hold at least four bytes. The casts to unsigned char keep
// a byte above 127 from being sign-extended into the higher ones.
std::uint32_t Le32(std::string_view b) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

}  // namespace

// One connection: the station's Link, feeding the TNC at its pace.
class AgwFront::Session final : public Link {
 public:
  Session(AgwFront& front, std::string ours, std::string theirs)
      : front_(front), ours_(std::move(ours)), theirs_(std::move(theirs)) {}

  // Only queues; Pump() does the sending. Bytes given after the link has closed are dropped.
  void Send(std::string_view bytes) override {
    if (open_) queue_ += bytes;
  }
  // Only a wish: Pump() sends the disconnect once the queue has drained. On a closed link it does
  // nothing.
  void Disconnect() override { closing_ = open_; }
  std::size_t Unsent() const override {
    // Counts each outstanding frame as a full piece, so this is an estimate on the high side: 10
    // bytes queued and 2 frames outstanding give 522.
    return queue_.size() + static_cast<std::size_t>(std::max(outstanding_, 0L)) * kPiece;
  }
  Scheduler& scheduler() override { return front_.world_.scheduler(); }

  void Connected(double now) {
    // Must be set before OnConnected(), or a greeting sent from inside it would be dropped by
    // Send().
    open_ = true;
    station_ = front_.world_.MakeStation(ours_);
    if (station_) station_->OnConnected(*this, theirs_);
    last_asked_ = now;
  }
  void Data(std::string_view bytes) {
    if (open_ && station_) station_->OnData(bytes);
  }
  void Gone() {
    // Makes a second report harmless: the station hears of the end once.
    if (!open_) return;
    open_ = closing_ = false;
    queue_.clear();
    if (station_) station_->OnDisconnected();
  }
  void Outstanding(long frames) {
    // The TNC's own count replaces the estimate that Pump() has been adding to, and the next
    // question may now be asked.
    outstanding_ = frames;
    asking_ = false;
  }
  void Pump(double now) {
    if (!open_) return;
    // With nothing outstanding, 600 queued bytes go out as 256, 256 and 88 and the count becomes
    // 3. Counting here keeps the limit in force until the TNC's next answer.
    while (!queue_.empty() && outstanding_ < kMostOutstanding) {
      const std::size_t n = std::min(queue_.size(), kPiece);
      front_.Put('D', ours_, theirs_, std::string_view(queue_).substr(0, n));
      queue_.erase(0, n);
      ++outstanding_;
    }
    // Also asks when the queue is empty but frames are outstanding, so that Unsent() can fall to
    // zero. One question is open at a time.
    if ((outstanding_ > 0 || !queue_.empty()) && !asking_ && now - last_asked_ >= kAskEvery) {
      front_.Put('Y', ours_, theirs_);
      asking_ = true;
      last_asked_ = now;
    }
    if (closing_ && queue_.empty()) {
      // The station hangs up behind what it sent: the TNC sends DISC once
      // its queue for the link is empty.
      front_.Put('d', ours_, theirs_);
      // From here Find() passes over this session, so a new connect between the same two calls
      // gets a new one.
      open_ = closing_ = false;
    }
  }
  bool Is(const std::string& ours, const std::string& theirs) const {
    return ours == ours_ && theirs == theirs_;
  }
  bool open() const { return open_; }

 private:
  AgwFront& front_;
  std::string ours_, theirs_;
  std::unique_ptr<Station> station_;
  std::string queue_;
  long outstanding_ = 0;
  bool open_ = false;
  bool closing_ = false;
  bool asking_ = false;
  double last_asked_ = 0;
};

AgwFront::AgwFront(World& world, std::unique_ptr<core::ByteChannel> agw)
    : world_(world), agw_(std::move(agw)), calls_(world.AnsweringCalls()) {}

AgwFront::~AgwFront() {
  if (agw_) agw_->Close();
}

// Only appends to out_; Start() and Pump() do the writing.
void AgwFront::Put(char kind, const std::string& from, const std::string& to,
                   std::string_view data) {
  std::string h(kHeaderBytes, '\0');
  h[4] = kind;
  h[6] = static_cast<char>(0xF0);
  std::memcpy(&h[8], CallField(from).data(), 10);
  std::memcpy(&h[18], CallField(to).data(), 10);
  const auto n = static_cast<std::uint32_t>(data.size());
  // The length goes out lowest byte first: 300 becomes 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) h[28 + i] = static_cast<char>(n >> (8 * i) & 0xFF);
  out_ += h;
  out_ += data;
}

bool AgwFront::Start(std::string& error) {
  for (const std::string& call : calls_) Put('X', call, "");
  if (!agw_->Write(std::exchange(out_, {}))) {
    error = "cannot write to the AGW port";
    return false;
  }
  return true;
}

bool AgwFront::ReadFrames(std::vector<Header>& out, std::string& error) {
  char buf[8192];
  for (;;) {
    const long n = agw_->Read(buf, sizeof buf);
    if (n < 0) {
      error = "the AGW port closed";
      return false;
    }
    // Zero means that nothing more is waiting now; a negative count means that the port is gone.
    if (n == 0) break;
    in_.append(buf, static_cast<std::size_t>(n));
  }
  while (in_.size() >= kHeaderBytes) {
    const std::uint32_t len = Le32(std::string_view(in_).substr(28, 4));
    if (len > kLongestData) {
      error = "a frame of " + std::to_string(len) + " bytes came from the AGW port";
      return false;
    }
    // An incomplete frame stays in in_ until a later call brings the rest.
    if (in_.size() < kHeaderBytes + len) break;
    Header h;
    h.kind = in_[4];
    h.from = CallText(std::string_view(in_).substr(8, 10));
    h.to = CallText(std::string_view(in_).substr(18, 10));
    h.data = in_.substr(kHeaderBytes, len);
    in_.erase(0, kHeaderBytes + len);
    out.push_back(std::move(h));
  }
  return true;
}

bool AgwFront::Ours(const std::string& call) const {
  return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

AgwFront::Session* AgwFront::Find(const std::string& ours, const std::string& theirs) {
  for (auto& s : sessions_)
    if (s->Is(ours, theirs) && s->open()) return s.get();
  return nullptr;
}

void AgwFront::OnFrame(const Header& h, double now) {
  // Which of the two calls is the station's depends on who called; the
  // registered one is ours.
  const bool from_ours = Ours(h.from);
  const std::string& ours = from_ours ? h.from : h.to;
  const std::string& theirs = from_ours ? h.to : h.from;
  switch (h.kind) {
    case 'C':
      // Ignores a connect that involves none of our calls, and a repeated one for a link that is
      // already open.
      if (!Ours(ours) || Find(ours, theirs)) return;
      sessions_.push_back(std::make_unique<Session>(*this, ours, theirs));
      sessions_.back()->Connected(now);
      return;
    case 'D':
      if (Session* s = Find(ours, theirs)) s->Data(h.data);
      return;
    case 'd':
      if (Session* s = Find(ours, theirs)) s->Gone();
      return;
    case 'Y':
      // Le32() reads four bytes, so a shorter answer is ignored.
      if (Session* s = Find(ours, theirs); s && h.data.size() >= 4)
        s->Outstanding(static_cast<long>(Le32(h.data)));
      return;
    default:
      return;  // registrations, monitoring and the rest: nothing to do
  }
}

bool AgwFront::Pump(double now, std::string& error) {
  std::vector<Header> frames;
  const bool alive = ReadFrames(frames, error);
  // Frames that were complete before an error are still delivered. They come before the sessions'
  // turn below, so replies and fresh counts take effect in the same round.
  for (const Header& h : frames) OnFrame(h, now);
  if (!alive) return false;
  for (auto& s : sessions_) s->Pump(now);
  if (!out_.empty() && !agw_->Write(std::exchange(out_, {}))) {
    error = "cannot write to the AGW port";
    return false;
  }
  return true;
}

}  // namespace sim
