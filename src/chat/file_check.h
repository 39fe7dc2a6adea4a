#pragma once
// Whether a picture file is there. Lines leave out pictures that are missing; tests hand in
// their own answer so that they need no files.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace chat {

using FileCheck = std::function<bool(const std::string& path)>;

inline FileCheck diskFileCheck() {
  return [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  };
}

// Remembers each answer of `inner`: the program's pictures do not come and go while it runs,
// and a chat line should not cost a file-system call per picture. At most `maxEntries`
// answers are kept (then the memory starts afresh). For one thread, like the screens.
inline FileCheck cachingFileCheck(FileCheck inner, std::size_t maxEntries = 4096) {
  auto known = std::make_shared<std::unordered_map<std::string, bool>>();
  return [inner = std::move(inner), known, maxEntries](const std::string& path) {
    auto it = known->find(path);
    if (it != known->end()) return it->second;
    if (known->size() >= maxEntries) known->clear();
    bool there = inner(path);
    known->emplace(path, there);
    return there;
  };
}

}  // namespace chat
