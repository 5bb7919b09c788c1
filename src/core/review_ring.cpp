#include "core/review_ring.h"

namespace core {
namespace {

constexpr std::size_t kColumns = 80;
constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kBackspace = 8;

// A slot holding one blank is free; an empty one is a row not yet begun.
bool Unused(const std::string& slot) {
  return slot.empty() || slot == " ";
}

}  // namespace

std::string& ReviewWriter::Row() {
  return app_.LineBuffer[static_cast<std::size_t>(app_.LineBufferPos)];
}

void ReviewWriter::NextSlot() {
  if (++app_.LineBufferPos > app_.LineBufferLast) app_.LineBufferPos = 1;
  Row().clear();
}

void ReviewWriter::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!begun_) {
    if (!Unused(Row())) NextSlot();
    Row().clear();
    begun_ = true;
  }
  for (char c : bytes) {
    if (c == kLf) continue;
    if (c == kCr) {
      NextSlot();
      continue;
    }
    std::string& row = Row();
    if (c == kBackspace) {
      if (!row.empty()) row.pop_back();
      continue;
    }
    if (row.size() >= kColumns) NextSlot();
    const auto code = static_cast<unsigned char>(c);
    Row() += code < 32 ? static_cast<char>(code + 32) : c;
  }
}

void ReviewWriter::End() {
  if (begun_ && !Unused(Row())) NextSlot();
  begun_ = false;
}

}  // namespace core
