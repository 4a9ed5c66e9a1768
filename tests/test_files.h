// Files for tests: whole files written and read back as raw bytes, and
// scratch directories of their own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline void put_file(const std::string& path, std::string_view content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline void put_file(const std::string& path, const std::vector<uint8_t>& content) {
  put_file(path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test is done.
class TempDir {
 public:
  // base: where to make it, when a test needs a short path.
  explicit TempDir(const std::string& prefix = "test-",
                   const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    path_ = (base / (prefix + "XXXXXX")).string();
    if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
