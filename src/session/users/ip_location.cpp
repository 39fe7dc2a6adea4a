/*
 * Looks up the place of an IPv4 address in a memory-mapped MMDB file. The constructor keeps the Db
 * only when MMDB_open succeeds, so a closed lookup is a null db_ and getIPLocation returns empty.
 * A record that is itself a string is returned as it stands; a map record becomes its country,
 * first subdivision and city names through nameAt, with empty names and a name equal to the one
 * before dropped, joined by blanks.
 */
#include "session/users/ip_location.h"

#include <maxminddb.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace session {

struct IpLocation::Db {
  MMDB_s mmdb{};
  bool opened = false;  // a failed open leaves nothing to close
  ~Db() {
    if (opened) MMDB_close(&mmdb);
  }
};

namespace {

// The name under `names` at `where`, in the first language the record has.
std::string nameAt(MMDB_entry_s entry, std::initializer_list<const char*> where) {
  // zh-CN is tried first; a record without a non-empty Chinese name falls back to English, and
  // neither gives an empty string.
  for (const char* language : {"zh-CN", "en"}) {
    std::vector<const char*> path(where);
    // MMDB_aget_value takes a null-terminated path, for example {"subdivisions", "0", "names",
    // "en", nullptr}.
    path.insert(path.end(), {"names", language, nullptr});
    MMDB_entry_data_s data{};
    if (MMDB_aget_value(&entry, &data, path.data()) == MMDB_SUCCESS && data.has_data &&
        data.type == MMDB_DATA_TYPE_UTF8_STRING && data.data_size > 0) {
      return std::string(data.utf8_string, data.data_size);
    }
  }
  return {};
}

}  // namespace

IpLocation::IpLocation(const std::filesystem::path& dataFile) {
  if (dataFile.empty()) return;
  auto db = std::make_unique<Db>();
  db->opened = MMDB_open(dataFile.c_str(), MMDB_MODE_MMAP, &db->mmdb) == MMDB_SUCCESS;
  if (db->opened) db_ = std::move(db);
}

IpLocation::~IpLocation() = default;

std::string IpLocation::getIPLocation(std::string_view dottedAddress) const {
  if (!db_) return {};
  const std::string address(dottedAddress);
  int gaiError = 0;
  int mmdbError = 0;
  MMDB_lookup_result_s result =
      MMDB_lookup_string(&db_->mmdb, address.c_str(), &gaiError, &mmdbError);
  if (gaiError != 0 || mmdbError != MMDB_SUCCESS || !result.found_entry) return {};

  // An empty path asks for the entry's own value, and its type picks between the string case and
  // the map case.
  const std::array<const char*, 1> self{nullptr};
  MMDB_entry_data_s data{};
  if (MMDB_aget_value(&result.entry, &data, self.data()) != MMDB_SUCCESS || !data.has_data) {
    return {};
  }
  if (data.type == MMDB_DATA_TYPE_UTF8_STRING) return std::string(data.utf8_string, data.data_size);
  if (data.type != MMDB_DATA_TYPE_MAP) return {};

  std::vector<std::string> parts;
  for (std::string part :
       {nameAt(result.entry, {"country"}), nameAt(result.entry, {"subdivisions", "0"}),
        nameAt(result.entry, {"city"})}) {
    // City states name the same place twice.
    if (!part.empty() && (parts.empty() || parts.back() != part)) parts.push_back(std::move(part));
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

std::filesystem::path ipDataFilePath(const std::string& appPath, const std::string& setting) {
  if (setting.empty()) return {};
  std::string name = setting;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path file(name);
  return file.is_absolute() ? file : std::filesystem::path(appPath) / file;
}

}  // namespace session
