// Whole files for tests: written and read back as raw bytes.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

inline void put_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
