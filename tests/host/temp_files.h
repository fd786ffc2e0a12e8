// Temporary files of a test, named after the test and the process, since ctest runs the tests
// side by side.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zav::host::testing {

inline std::filesystem::path temp_file(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "";
  return std::filesystem::path(::testing::TempDir()) /
         ("zav-" + test + "-" + std::to_string(getpid()) + "-" + name);
}

}  // namespace zav::host::testing
