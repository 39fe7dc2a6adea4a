// Every record's layout against the one written down in record_layouts.txt: command, size
// and each part's place, width and kind. A record whose field moves, grows or changes kind
// fails here even when it still round-trips, because the peer on the other end reads the
// old place. After a deliberate change, rewrite the file with
//   RC_WRITE_LAYOUTS=tests/proto/record_layouts.txt build/tests/proto/proto_record_layouts_test
// and review its diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "proto/records.h"

namespace proto {
namespace {

char kindLetter(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int: return 'i';
    case FieldKind::Float: return 'f';
    case FieldKind::Text: return 's';
    case FieldKind::Bytes: return 'b';
  }
  return '?';
}

std::string describeField(const Field& f) {
  return std::to_string(f.offset) + "+" + std::to_string(f.width) + kindLetter(f.kind);
}

// One part as "offset+width kind" with what it is; sorted by offset so that the order the
// parts are written in does not matter, only where they land.
template <class Part>
std::pair<std::size_t, std::string> describePart(const Part& part) {
  if constexpr (requires { part.stride; }) {
    return {part.count.offset, describeField(part.count) + " count of " +
                                   std::to_string(part.stride) + "-byte entries" +
                                   (part.countBias ? " (last index)" : "")};
  } else if constexpr (requires { part.length; }) {
    return {part.length.offset, describeField(part.length) + " length of the text"};
  } else if constexpr (requires { part.path; }) {
    return {part.field.offset, describeField(part.field)};
  } else if constexpr (requires { part.field; }) {
    return {part.field.offset, describeField(part.field) + " reserved"};
  } else {
    return {0, "whole image carried"};
  }
}

template <class Record>
std::string describe(const char* name) {
  constexpr auto wire = Record::wire();
  std::vector<std::pair<std::size_t, std::string>> parts;
  codec_detail::applyToPack([&](const auto&... part) { (parts.push_back(describePart(part)), ...); },
                            wire.parts);
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string line = std::string(name) + (wire.isMessage ? " " + std::to_string(wire.command) : "") +
                     " size " + std::to_string(wire.size) + ":";
  for (const auto& [offset, text] : parts) line += " " + text + ";";
  return line;
}

std::vector<std::string> currentLayouts() {
  std::vector<std::string> lines;
#define RC_DESCRIBE_ROW(name, number, channel, direction, topic, Record) \
  lines.push_back(describe<Record>(#Record));
  RC_PROTO_COMMANDS(RC_DESCRIBE_ROW)
#undef RC_DESCRIBE_ROW
#define RC_DESCRIBE_NESTED(Record) lines.push_back(describe<Record>(#Record));
  RC_PROTO_NESTED_RECORDS(RC_DESCRIBE_NESTED)
#undef RC_DESCRIBE_NESTED
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> writtenLayouts() {
  std::ifstream in(RC_SOURCE_DIR "/tests/proto/record_layouts.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST(RecordLayouts, EveryRecordLiesWhereItIsWrittenDown) {
  const std::vector<std::string> current = currentLayouts();
  if (const char* out = std::getenv("RC_WRITE_LAYOUTS")) {
    std::ofstream file(out);
    for (const std::string& line : current) file << line << "\n";
    GTEST_SKIP() << "wrote " << current.size() << " layouts to " << out;
  }
  const std::vector<std::string> written = writtenLayouts();
  ASSERT_FALSE(written.empty()) << "record_layouts.txt is missing";
  std::vector<std::string> moved;
  std::set_difference(current.begin(), current.end(), written.begin(), written.end(),
                      std::back_inserter(moved));
  std::vector<std::string> gone;
  std::set_difference(written.begin(), written.end(), current.begin(), current.end(),
                      std::back_inserter(gone));
  for (const std::string& line : moved) ADD_FAILURE() << "now:        " << line;
  for (const std::string& line : gone) ADD_FAILURE() << "written:    " << line;
}

}  // namespace
}  // namespace proto
