#pragma once
// Reading a catalogue file of fixed-size records. The files are installed with the client,
// but a damaged or half-copied file must not take the client down: anything that is not a
// whole number of records, or is larger than any real catalogue, is refused as a whole
// with one sentence that says what is wrong and what to do.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gifts {

// Far above any real catalogue (thousands of records), far below what would hurt.
inline constexpr std::size_t kMaxCatalogueBytes = 4u << 20;

// The file's bytes when it holds whole records of `recordBytes`; otherwise nullopt and
// `error` says why.
std::optional<std::vector<std::uint8_t>> readRecordFile(const std::filesystem::path& path,
                                                        std::size_t recordBytes,
                                                        std::string& error);

// The same check for bytes already in memory (the fuzz target and the tests use it).
bool checkRecordBytes(std::size_t sizeBytes, std::size_t recordBytes, std::string& error);

}  // namespace gifts
