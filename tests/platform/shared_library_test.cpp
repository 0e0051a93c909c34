#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include "platform/named_instance.h"
#include "platform/paths.h"

namespace kolm {
namespace {

TEST(SharedLibrary, LoadsAndFindsFunctions) {
  SharedLibrary lib;
  ASSERT_TRUE(lib.load("libm.so.6")) << lib.error();
  auto cosine = lib.find_function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.find("no_such_function_kx"), nullptr);
  EXPECT_FALSE(lib.error().empty());
  lib.release();
  EXPECT_FALSE(lib.loaded());
  EXPECT_EQ(lib.find("cos"), nullptr);
}

TEST(SharedLibrary, MissingLibraryIsReported) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.load("/nonexistent/libNomina.so"));
  EXPECT_FALSE(lib.loaded());
  EXPECT_NE(lib.error().find("libNomina.so"), std::string::npos);
  EXPECT_FALSE(lib.load(""));
}

// The names carry the pid so that parallel test runs do not meet.
std::string unique_name(const char* stem) { return std::string(stem) + "_" + std::to_string(::getpid()); }

TEST(NamedInstance, HeldNameIsSeenAndFreedOnRelease) {
  const std::string name = unique_name("Kolm_test_instance");
  EXPECT_FALSE(instance_running(name));
  {
    NamedInstance holder;
    ASSERT_TRUE(holder.acquire(name));
    EXPECT_TRUE(instance_running(name));
    NamedInstance second;
    EXPECT_FALSE(second.acquire(name));
  }
  EXPECT_FALSE(instance_running(name));
  NamedInstance again;
  EXPECT_TRUE(again.acquire(name));
  again.release();
  delete_file(instance_lock_path(name));
}

TEST(NamedInstance, NamesThatAreNotPlainFileNamesAreRefused) {
  for (const char* bad : {"", "..", "../etc/x", "a/b", "a b"}) {
    NamedInstance holder;
    EXPECT_FALSE(holder.acquire(bad)) << bad;
    EXPECT_EQ(instance_lock_path(bad), "") << bad;
  }
}

}  // namespace
}  // namespace kolm
