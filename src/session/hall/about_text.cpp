/*
 * Builds the about box text: a name and version line and a description line. These are followed,
 * when there is any, by a licences section made from the bundled picture licence file and the IP
 * data attribution.
 */
#include "session/hall/about_text.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace session {

const char* const kIpDataAttribution =
    "IP 地址归属地数据 / IP location data (ip.mmdb): address ranges from the IPFire Location "
    "Database, © IPFire Project (https://location.ipfire.org/), licensed under Creative "
    "Commons Attribution-ShareAlike 4.0 (CC BY-SA 4.0, "
    "https://creativecommons.org/licenses/by-sa/4.0/); converted to the MMDB format by this "
    "program's make-ipdb tool, and shipped under the same licence. Country names from the "
    "iso-codes project (LGPL 2.1 or later).";

namespace {

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  // An absent or unreadable file gives empty text, which drops its part of the licences.
  if (!in) return {};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Notes files break their lines for a terminal; the box wraps them itself, so a paragraph
// becomes one line and blank lines still part paragraphs.
std::string reflowed(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a newline with non-newline characters on both sides becomes a space, so "a\nb\n\nc\n"
    // becomes "a b\n\nc\n" and the trailing newline is kept.
    const bool lone = text[i] == '\n' && (i == 0 || text[i - 1] != '\n') &&
                      (i + 1 < text.size() && text[i + 1] != '\n');
    out += lone ? ' ' : text[i];
  }
  return out;
}

}  // namespace

std::string aboutText(const std::string& version, const std::string& appPath, const std::string& ipDatabase) {
  std::string text = "RoomClient " + version + "\n";
  text += "视频聊天室客户端 / live audio and video chat-room client\n";
  std::string licences;
  const std::string pictures = reflowed(fileText(appPath + "Picture/Licence.txt"));
  // A newline is added when missing so that the next part starts on its own line.
  if (!pictures.empty()) licences += pictures + (pictures.back() == '\n' ? "" : "\n");
  std::error_code ec;
  // The error_code overload keeps a failing file check from throwing; any error counts as no
  // database, so the attribution is left out.
  if (!ipDatabase.empty() && std::filesystem::is_regular_file(ipDatabase, ec)) {
    if (!licences.empty()) licences += "\n";
    licences += std::string(kIpDataAttribution) + "\n";
  }
  if (!licences.empty()) text += "\n随附数据的许可 / Licences of the bundled data:\n\n" + licences;
  return text;
}

}  // namespace session
