/*
 * Creates a randomly named folder, reads and writes files in it in binary mode, and deletes it on
 * destruction.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace kolm::test {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("kolmtest-" + std::to_string(gen() % 1000000000));
    // False means the folder already exists, so another number is drawn; other failures throw and
    // leave the loop.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // With an error code, remove_all reports failure without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << content;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kolm::test
