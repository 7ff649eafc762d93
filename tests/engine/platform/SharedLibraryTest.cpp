/*
 * Checks that SharedLibrary opens the first library it can find from a list of names, and binds
 * functions by name to typed pointers. Failures are reported through the error text, so the tests
 * look for the missing names in it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/SharedLibrary.h"

namespace {

TEST(SharedLibrary, AMissingLibraryIsNamedInTheError) {
  engine::SharedLibrary library;
  std::string error;
  EXPECT_FALSE(library.Open({"libbrindle-none-1.so", "libbrindle-none-2.so"}, error));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_NE(error.find("libbrindle-none-1.so, libbrindle-none-2.so"), std::string::npos) << error;
}

TEST(SharedLibrary, BindsFunctionsAndNamesAMissingOne) {
  engine::SharedLibrary library;
  std::string error;
  // The first name does not exist; Open moves on to the next instead of failing.
  ASSERT_TRUE(library.Open({"libbrindle-none.so", "libz.so.1"}, error)) << error;
  const char* (*version)() = nullptr;
  ASSERT_TRUE(library.Bind(error, std::pair{&version, "zlibVersion"})) << error;
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version()[0], '1');
  int (*missing)() = nullptr;
  // One missing function fails the whole call, even though the other is found.
  EXPECT_FALSE(library.Bind(error, std::pair{&version, "zlibVersion"},
                            std::pair{&missing, "brindle_no_such_function"}));
  EXPECT_NE(error.find("brindle_no_such_function"), std::string::npos) << error;
}

}  // namespace
