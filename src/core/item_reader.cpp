/*
 * Splits a stream into items one character at a time, each call of Next consuming an item and the
 * separator that ends it; ReadItems runs this over a whole file.
 */
#include "core/item_reader.h"

#include <fstream>

#include "core/file_names.h"

namespace core {

std::optional<std::string> ItemReader::Next() {
  int c = in_.get();
  // The end counts only before an item begins, so a closing comma or line end adds no empty item.
  if (c == EOF) return std::nullopt;
  while (c == ' ') c = in_.get();
  std::string item;
  auto keep = [&item](int ch) {
    if (item.size() < kMaxItem) item += static_cast<char>(ch);
  };
  if (c == '"') {
    for (c = in_.get(); c != EOF && c != '"'; c = in_.get()) keep(c);
    // What follows the closing quote, up to the end of the item, is dropped.
    if (c == '"') c = in_.get();
    while (c != EOF && c != ',' && c != '\r' && c != '\n') c = in_.get();
  } else {
    while (c != EOF && c != ',' && c != '\r' && c != '\n') {
      keep(c);
      c = in_.get();
    }
  }
  // Otherwise the LF would come out as an empty item.
  if (c == '\r' && in_.peek() == '\n') in_.get();
  return item;
}

bool ReadItems(const std::string& name, const std::function<void(const std::string&)>& take) {
  const auto path = FindFile(name);
  if (!path) return false;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return false;
  ItemReader reader(in);
  while (auto item = reader.Next()) take(*item);
  return true;
}

}  // namespace core
