#pragma once
// Whether a picture file is there. Lines leave out pictures that are missing; tests hand in
// their own answer so that they need no files.

#include <filesystem>
#include <functional>
#include <string>

namespace chat {

using FileCheck = std::function<bool(const std::string& path)>;

inline FileCheck diskFileCheck() {
  return [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  };
}

}  // namespace chat
