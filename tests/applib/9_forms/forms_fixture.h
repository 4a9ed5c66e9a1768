// Basic files for tests, built from groups of labelled field records.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "applib/app.h"
#include "tools/menus/menu_text.h"

struct TestField {
  std::string label;
  FieldRecord record;
};
using TestGroup = std::vector<TestField>;

// A field whose label and value stand at the same place, width 10.
inline FieldRecord field_at(uint8_t row, uint8_t col, uint8_t skip = 0) {
  FieldRecord r{};
  r.label_row = r.value_row = row;
  r.label_col = r.value_col = col;
  r.input_width = 10;
  r.skip = skip;
  return r;
}

using BasicFileBytes = menus::BasicFileBytes;

inline BasicFileBytes basic_file_bytes(const std::vector<TestGroup>& groups) {
  BasicFileBytes b{"", std::string(sizeof(FieldRecord), '\0')};
  for (const TestGroup& g : groups) {
    b.texts += '<';
    for (const TestField& f : g) {
      b.texts += f.label;
      b.texts += '\0';
      b.records.append(reinterpret_cast<const char*>(&f.record), sizeof(FieldRecord));
    }
  }
  b.texts += '\x1A';
  return b;
}

// The bytes as if loaded, laid out; the fault when the layout is refused.
inline std::optional<BasicFileFault> install_basic_files(App& app, const BasicFileBytes& b) {
  BasicFiles& f = app.forms.basic_files;
  const size_t texts = std::min(b.texts.size(), sizeof f.field_texts);
  const size_t records = std::min(b.records.size(), sizeof f.field_records);
  std::memcpy(f.field_texts, b.texts.data(), texts);
  std::memcpy(reinterpret_cast<char*>(f.field_records), b.records.data(), records);
  f.text_bytes = static_cast<uint16_t>(texts);
  f.record_bytes = static_cast<uint16_t>(records);
  return lay_out_basic_files(f);
}
