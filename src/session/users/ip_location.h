#pragma once
// `GetIPLocation`: the place an IPv4 address belongs to, read from an MMDB data file (the
// file the `IPDataFile` setting names). A missing, unreadable or malformed file leaves the
// lookup closed, and every address then has an empty location: knowing where a user is
// from is a courtesy, never a reason to fail.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace session {

class IpLocation {
 public:
  // Opens the file now; never throws. An empty path opens nothing.
  explicit IpLocation(const std::filesystem::path& dataFile);
  ~IpLocation();
  IpLocation(const IpLocation&) = delete;
  IpLocation& operator=(const IpLocation&) = delete;

  bool isOpen() const { return db_ != nullptr; }

  // The location text of a dotted IPv4 address: a plain text record as it stands, or from a
  // city/country record the country, region and city names (Chinese where the file has
  // them, else English) joined by blanks. Empty when unknown.
  std::string getIPLocation(std::string_view dottedAddress) const;

 private:
  struct Db;
  std::unique_ptr<Db> db_;
};

// The data file the setting names: backslashes read as folder separators, a relative name
// taken below the program folder (`appPath`, with its trailing separator). Empty stays
// empty.
std::filesystem::path ipDataFilePath(const std::string& appPath, const std::string& setting);

}  // namespace session
