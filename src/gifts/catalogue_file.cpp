/*
 * Checks a record file before its bytes are used: checkRecordBytes refuses oversized or
 * partial-record sizes, and readRecordFile checks the path, takes its size, applies that check and
 * reads exactly that many bytes. Each error text is worded to follow the file's name, as in "is
 * missing".
 */
#include "gifts/catalogue_file.h"

#include <fstream>
#include <system_error>

namespace gifts {

bool checkRecordBytes(std::size_t sizeBytes, std::size_t recordBytes, std::string& error) {
  // Size is tested before divisibility; with 100-byte records, 250 bytes is refused and 0 bytes
  // passes as an empty catalogue.
  if (sizeBytes > kMaxCatalogueBytes) {
    error = "is " + std::to_string(sizeBytes) + " bytes, more than any catalogue (limit " +
            std::to_string(kMaxCatalogueBytes) + "); reinstall the program's data files";
    return false;
  }
  if (sizeBytes % recordBytes != 0) {
    error = "ends in a partial record (" + std::to_string(sizeBytes) + " bytes is not a multiple of " +
            std::to_string(recordBytes) + "); reinstall the program's data files";
    return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> readRecordFile(const std::filesystem::path& path,
                                                        std::size_t recordBytes,
                                                        std::string& error) {
  std::error_code ec;
  // The error_code overload does not throw, so a missing path, a directory or a path whose status
  // cannot be taken all get this message.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "is missing; reinstall the program's data files";
    return std::nullopt;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  if (!checkRecordBytes(static_cast<std::size_t>(size), recordBytes, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that shrank after file_size() fails here.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot be read; check its permissions";
    return std::nullopt;
  }
  // The file may have changed size between the check and the read: check what was read.
  if (in.peek() != std::char_traits<char>::eof()) {
    error = "changed while it was read; try again";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace gifts
