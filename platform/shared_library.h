#pragma once
// A shared library loaded at run time, and its functions found by name.

#include <string>

namespace kolm {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { release(); }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads the library at path (releasing one held before); false with error() set on failure.
  bool load(const std::string& path);
  bool loaded() const { return handle_ != nullptr; }
  // The address of an exported function; null (with error() set) when it is missing.
  void* find(const std::string& name);
  template <typename Fn>
  Fn find_function(const std::string& name) {
    return reinterpret_cast<Fn>(find(name));
  }
  void release();
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace kolm
