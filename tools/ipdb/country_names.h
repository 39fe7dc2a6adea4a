#pragma once
// Country names by ISO 3166-1 alpha-2 code, from the iso-codes package: the English names from
// its JSON list and their Chinese translations from its zh_CN gettext catalogue.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ipdb {

struct CountryName {
  std::string english;
  std::string chinese;  // empty when the catalogue has no translation
};

// (alpha-2 code, name) of every entry of iso-codes' iso_3166-1.json that has both.
std::vector<std::pair<std::string, std::string>> parseIsoCountries(std::string_view json);

// msgid → msgstr of a gettext .mo catalogue (either byte order); contexts and plural forms
// keep only their first form. A file that is not a catalogue, or is cut short, reads as far
// as its entries are whole.
std::map<std::string, std::string> parseMoCatalogue(std::string_view bytes);

// Both files read and joined; a missing or unreadable file leaves its half empty.
std::map<std::string, CountryName> readCountryNames(const std::filesystem::path& isoJson,
                                                    const std::filesystem::path& chineseMo);

}  // namespace ipdb
