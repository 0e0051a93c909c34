/*
 * Wraps the run-time loader so that one object owns one library handle: loading, moving and
 * releasing pass it on or close it, and failures end up as error text.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace kolm {

namespace {
// dlerror() hands out a pending text once and then returns null, so it is read a single time and
// copied.
std::string last_dl_error(const std::string& fallback) {
  const char* text = ::dlerror();
  return text != nullptr ? std::string(text) : fallback;
}
}  // namespace

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool SharedLibrary::load(const std::string& path) {
  release();
  error_.clear();
  if (path.empty()) {
    error_ = "no library given";
    return false;
  }
  ::dlerror();
  // RTLD_NOW makes unresolved functions fail here, not at the first call into the library.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) error_ = last_dl_error(path + ": cannot be loaded");
  return handle_ != nullptr;
}

void* SharedLibrary::find(const std::string& name) {
  if (handle_ == nullptr) {
    error_ = "no library loaded";
    return nullptr;
  }
  ::dlerror();
  void* address = ::dlsym(handle_, name.c_str());
  if (address == nullptr) error_ = last_dl_error(name + ": not found");
  return address;
}

void SharedLibrary::release() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace kolm
