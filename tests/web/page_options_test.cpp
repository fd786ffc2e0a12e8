#include "web/page_options.h"

#include <gtest/gtest.h>

#include "host/host_options.h"

namespace zav::web {
namespace {

using Args = std::vector<std::string>;

TEST(PageOptions, QueryIsDecodedAsABrowserDecodesAForm) {
  const std::vector<PageParameter> got = parse_query("a=1&args=%2FB+%2fS&&flag&x=%zz%4&=v");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"args", "/B /S"}, {"flag", ""}, {"x", "%zz%4"}, {"", "v"}};
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, expected[i].first) << i;
    EXPECT_EQ(got[i].value, expected[i].second) << i;
  }
  EXPECT_TRUE(parse_query("").empty());
}

TEST(PageOptions, ParametersBecomeTheHostsCommandLine) {
  struct Case {
    const char* query;
    Args expected;
  };
  const Case cases[] = {
      {"time=1993-04-01T21:30:00", {"--time", "1993-04-01T21:30:00"}},
      {"fast=1&frames=600", {"--fast", "--frames", "600"}},
      {"fast=0", {}},
      {"aspect=4:3&scale=3", {"--aspect", "4:3", "--scale", "3"}},
      // The program's options go after "--", even those that look like the host's.
      {"args=%2FB%20%2FS", {"--", "/B", "/S"}},
      {"args=--headless", {"--", "--headless"}},
      {"args=+", {}},
      {"screenshot=x.png&data=%2Fetc&headless=1", {}},  // not the page's to give
  };
  for (const Case& k : cases) {
    const PageArguments got = host_arguments(parse_query(k.query));
    EXPECT_TRUE(got.error.empty()) << k.query << ": " << got.error;
    EXPECT_EQ(got.args, k.expected) << k.query;
  }
  EXPECT_FALSE(host_arguments(parse_query("fast=yes")).error.empty());
}

TEST(PageOptions, TheHostChecksWhatThePageGives) {
  const auto parse = [](const char* query) {
    return host::parse_host_options(host_arguments(parse_query(query)).args);
  };
  const host::ParseResult good = parse("time=1993-04-01T21:30:00&fast=1&args=%2FB+%2FS");
  ASSERT_TRUE(good.ok()) << good.error;
  EXPECT_TRUE(good.options.fast);
  EXPECT_EQ(good.options.time, (machine::CalendarTime{1993, 4, 1, 21, 30, 0}));
  EXPECT_EQ(good.options.program_args, (Args{"/B", "/S"}));
  for (const char* bad : {"time=1993-04-01X21:30:00", "time=1993-02-30T00:00:00", "frames=0",
                          "frames=", "scale=17", "aspect=16:9"}) {
    EXPECT_FALSE(parse(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace zav::web
