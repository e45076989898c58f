// A fresh folder for a test's data files, removed with everything in it
// when the test ends. Files are written byte for byte: fixtures are built in
// the test at computed offsets.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace misadose::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "misadose-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + std::string(name));
  }
  void Remove(std::string_view name) const { std::filesystem::remove(path_ / std::string(name)); }
  bool Exists(std::string_view name) const { return std::filesystem::exists(path_ / std::string(name)); }

 private:
  std::filesystem::path path_;
};

// Bytes of a fixture file: blanks, with text placed at given offsets.
class Bytes {
 public:
  explicit Bytes(std::size_t size = 0, char fill = ' ') : data_(size, fill) {}
  // Writes text at offset, growing the file (with blanks) as needed.
  Bytes& Put(std::size_t offset, std::string_view text) {
    if (data_.size() < offset + text.size()) data_.resize(offset + text.size(), ' ');
    data_.replace(offset, text.size(), text);
    return *this;
  }
  // A number right-aligned in a field of `width` characters.
  Bytes& Number(std::size_t offset, std::size_t width, unsigned long value) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return Put(offset, digits);
  }
  const std::string& str() const { return data_; }
  operator std::string_view() const { return data_; }  // NOLINT: implicit by design
  std::size_t size() const { return data_.size(); }

 private:
  std::string data_;
};

}  // namespace misadose::testing
