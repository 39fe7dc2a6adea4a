/*
 * Checks one record's layout table by sorting its fields by offset, then expecting each field to
 * end inside the record and to end at or before the next one starts. layoutCase copies any range
 * of fields into a named case first.
 */
#pragma once
// Checks a layout table: every field inside the record and no two fields overlapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "proto/layout.h"

namespace proto::test {

struct LayoutCase {
  std::string name;
  std::size_t size;
  std::vector<Field> fields;
};

template <typename Fields>
LayoutCase layoutCase(std::string name, std::size_t size, const Fields& fields) {
  return {std::move(name), size, std::vector<Field>(fields.begin(), fields.end())};
}

inline void expectSoundLayout(const LayoutCase& c) {
  std::vector<Field> sorted = c.fields;
  // Once the fields are sorted by offset, comparing neighbours is enough to catch any overlap in
  // one pass.
  std::sort(sorted.begin(), sorted.end(),
            [](const Field& a, const Field& b) { return a.offset < b.offset; });
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_LE(sorted[i].end(), c.size) << c.name << " field at +" << sorted[i].offset;
    if (i > 0) {
      EXPECT_LE(sorted[i - 1].end(), sorted[i].offset)
          << c.name << ": +" << sorted[i - 1].offset << " overlaps +" << sorted[i].offset;
    }
  }
}

}  // namespace proto::test
