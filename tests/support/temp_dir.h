#pragma once
// A fresh folder under the system temporary folder, removed with its contents at the end of scope.

#include <filesystem>
#include <string>

namespace kolm::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // The folder with a trailing separator, as the package keeps its folders.
  std::string dir() const { return path_.string() + "/"; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kolm::test
