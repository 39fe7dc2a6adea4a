// catalogue: builds the gift and seal catalogue files (Gift.dat, Seal.dat) from CSV and
// prints catalogue files back as CSV, so that the demo catalogues live as reviewable text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "gifts/catalogue_csv.h"
#include "gifts/catalogue_file.h"
#include "gifts/gift_catalogue.h"

namespace {

// A printf format string: its two %s take the gift and seal CSV header constants, so the help text
// always shows the headers that the parsers expect.
const char* kUsage =
    "usage: catalogue build-gifts GIFTS.csv Gift.dat\n"
    "       catalogue build-seals SEALS.csv Seal.dat\n"
    "       catalogue print-gifts Gift.dat\n"
    "       catalogue print-seals Seal.dat\n"
    "CSV is UTF-8 with the header line\n"
    "  gifts: %s\n"
    "  seals: %s\n"
    "Texts are written in GBK; a text too long for its field is an error, never cut.\n";

void usage(FILE* to) { std::fprintf(to, kUsage, gifts::kGiftCsvHeader, gifts::kSealCsvHeader); }

// Reads the whole file in binary mode, so the bytes reach the parser unchanged with no line-end
// translation. A file that cannot be opened gives nullopt; an empty file gives an empty string.
std::optional<std::string> readText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes each item's encoded bytes back to back, with no header or separator, into a truncated
// file. Encode must return a byte container that has data() and size().
template <typename Item, typename Encode>
int writeRecords(const std::vector<Item>& items, Encode encode, const char* path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Item& item : items) {
    auto bytes = encode(item);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The stream's failure state stays set once raised, so this single check also catches a file
  // that never opened or a write that failed earlier.
  if (!out.flush()) {
    std::fprintf(stderr, "catalogue: cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: %zu records\n", path, items.size());
  return 0;
}

// giftsFile selects the gift or the seal parser and encoder. When a parser fails it returns empty
// and fills error, and then no file is written.
int build(bool giftsFile, const char* csvPath, const char* outPath) {
  auto text = readText(csvPath);
  if (!text) {
    std::fprintf(stderr, "catalogue: cannot read %s\n", csvPath);
    return 1;
  }
  std::string error;
  if (giftsFile) {
    auto items = gifts::parseGiftCsv(*text, error);
    if (!items) {
      std::fprintf(stderr, "catalogue: %s: %s\n", csvPath, error.c_str());
      return 1;
    }
    return writeRecords(*items, gifts::encodeGiftItem, outPath);
  }
  auto items = gifts::parseSealCsv(*text, error);
  if (!items) {
    std::fprintf(stderr, "catalogue: %s: %s\n", csvPath, error.c_str());
    return 1;
  }
  return writeRecords(*items, gifts::encodeSealItem, outPath);
}

// Loads the catalogue, copies its items out in index order and converts them to CSV. The error is
// checked only after the conversion, so nothing reaches stdout unless loading left the error
// empty.
int print(bool giftsFile, const char* path) {
  std::string error;
  std::string csv;
  if (giftsFile) {
    auto catalogue = gifts::GiftCatalogue::fromFile(path, error);
    std::vector<gifts::GiftItem> items;
    for (std::size_t i = 0; i < catalogue.giftCount(); ++i) items.push_back(*catalogue.giftAt(i));
    csv = gifts::giftCsv(items);
  } else {
    auto catalogue = gifts::SealCatalogue::fromFile(path, error);
    std::vector<gifts::SealItem> items;
    for (std::size_t i = 0; i < catalogue.sealCount(); ++i) items.push_back(*catalogue.sealAt(i));
    csv = gifts::sealCsv(items);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "catalogue: %s %s\n", path, error.c_str());
    return 1;
  }
  std::fwrite(csv.data(), 1, csv.size(), stdout);
  return 0;
}

}  // namespace

// Exit codes are 0 for success or help, 1 when a file cannot be read, parsed or written, and 2 for
// an unknown command or a wrong argument count, with the usage printed on stderr.
int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  std::string command = argc >= 2 ? argv[1] : "";
  if (argc == 4 && command == "build-gifts") return build(true, argv[2], argv[3]);
  if (argc == 4 && command == "build-seals") return build(false, argv[2], argv[3]);
  if (argc == 3 && command == "print-gifts") return print(true, argv[2]);
  if (argc == 3 && command == "print-seals") return print(false, argv[2]);
  usage(stderr);
  return 2;
}
