#pragma once
// Copies the streams of a recorded FLV file into another container (chosen by the output
// file's extension) without re-encoding, through libavformat.

#include <filesystem>
#include <string>

namespace media {

// False, with `error` saying what went wrong, when the input cannot be read or the output
// cannot be written; a partly written output is removed then.
bool remuxFlv(const std::filesystem::path& input, const std::filesystem::path& output, std::string& error);

}  // namespace media
