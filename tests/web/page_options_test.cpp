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
  EXPECT_EQ(got[1].raw, "args=%2FB+%2fS");  // as written, for quoting back
  EXPECT_EQ(got[2].raw, "flag");
  EXPECT_TRUE(parse_query("").empty());
}

TEST(PageOptions, ParametersBecomeTheHostsCommandLine) {
  struct Case {
    const char* query;
    Args expected;
  };
  const Case cases[] = {
      {"time=1993-04-01T21:30:00", {"--time", "1993-04-01T21:30:00"}},
      {"time=1993-04-01T21:30", {"--time", "1993-04-01T21:30:00"}},  // seconds left out
      {"fast=1&frames=600", {"--fast", "--frames", "600"}},
      {"fast=0", {}},
      {"aspect=4:3&scale=3", {"--aspect", "4:3", "--scale", "3"}},
      // The program's options go after "--", as the saver reads them; every args= adds its
      // words.
      {"args=%2FB%20%2FS", {"--", "/B", "/S"}},
      {"args=%2FB&frames=9&args=%2FS", {"--frames", "9", "--", "/B", "/S"}},
      {"args=%2Fs%20-b%20%2FB", {"--", "/B", "/S"}},
      {"args=%2FB%2FS", {"--", "/B"}},     // only an option's first two characters count
      {"args=%2FSpeed+word", {"--", "/S"}},  // and a word without "/" or "-" is no option
      {"args=+", {}},
      // The last of a name counts, whatever came before it.
      {"scaling=integer&scaling=nearest", {"--scaling", "nearest"}},
      {"time=yesterday&time=1993-04-01T21:30", {"--time", "1993-04-01T21:30:00"}},
      {"scale=abc&scale=2&fast=x&fast=1", {"--scale", "2", "--fast"}},
      // lang= is the page's own: the host never sees it.
      {"lang=ja&fast=1", {"--fast"}},
      {"lang=xx&lang=en", {}},
  };
  for (const Case& k : cases) {
    const PageArguments got = host_arguments(parse_query(k.query));
    EXPECT_TRUE(got.error.empty()) << k.query << ": " << got.error;
    EXPECT_EQ(got.args, k.expected) << k.query;
  }
}

// A bad value is refused in the URL's terms: its parameter as the URL writes it, and the form
// it takes; never the command line's option.
TEST(PageOptions, BadValuesAreRefusedInTheUrlsTerms) {
  struct Case {
    const char* query;
    const char* named;  // what the message quotes
    const char* form;   // and part of the form it asks for
  };
  const Case cases[] = {
      {"time=yesterday", "time=yesterday", "time=YYYY-MM-DDTHH:MM"},
      {"time=1993-04-01X21:30:00", "time=1993-04-01X21:30:00", "time=YYYY-MM-DDTHH:MM:SS"},
      {"time=1993-02-30T00:00", "time=1993-02-30T00:00", "1980 to 2099"},
      {"frames=0", "frames=0", "1 or more"},
      {"frames=", "frames=", "frames=600"},
      {"scale=17", "scale=17", "1 to 16"},
      {"aspect=16:9", "aspect=16:9", "aspect=4:3"},
      {"fast=yes", "fast=yes", "fast=1"},
      {"scaling=smooth", "scaling=smooth", "scaling=integer"},
      {"lang=fr", "lang=fr", "lang=ja or lang=en"},
      {"lang=ja&lang=JA", "lang=JA", "lang=ja or lang=en"},
      {"frames=5&frames=x", "frames=x", "whole number"},
      {"frames=+5", "frames=+5", "whole number"},       // quoted as the URL writes it
      {"frames=100%00", "frames=100%00", "frames=600"},  // nothing lost after a NUL
      // A parameter of another name, in any case, with the names the page takes.
      {"foo=1", "foo is not a parameter of this page",
       "it takes time, fast, frames, args, aspect, scale, scaling, lang."},
      {"time=1993-04-01T21:30&TIME=1993-04-01T21:30", "TIME is not", "takes time, fast"},
      {"screenshot=x.png", "screenshot is not", "takes time"},
      {"=1", "without a name", "takes time"},
      // A program option that the saver answers with its usage text.
      {"args=%2FX", "/X is not one of its options (/B, /S)", "args=%2FB%20%2FS"},
      {"args=%2FB&args=-h", "-h is not one of its options (/B, /S)", "args=%2FS"},
      {"args=%2F%3F", "/? is not one", "(/B, /S)"},
      {"args=--headless", "--headless is not one", "(/B, /S)"},
      {"args=%2F%00", "/%00 is not one", "(/B, /S)"},
  };
  for (const Case& k : cases) {
    const std::string error = host_arguments(parse_query(k.query)).error;
    EXPECT_NE(error.find(k.named), std::string::npos) << k.query << ": " << error;
    EXPECT_NE(error.find(k.form), std::string::npos) << k.query << ": " << error;
    EXPECT_EQ(error.find('\0'), std::string::npos) << k.query << ": " << error;
    if (std::string_view(k.query).find("--") == std::string_view::npos) {
      EXPECT_EQ(error.find("--"), std::string::npos) << k.query << ": " << error;
    }
  }
}

// In Japanese every refusal is in Japanese, quoting the URL as it writes it; the forms are
// the URL's own, as in English.
TEST(PageOptions, RefusalsInJapanese) {
  struct Case {
    const char* query;
    const char* expected;
  };
  const Case cases[] = {
      {"time=yesterday",
       "URL の time=yesterday は、このページでは使えません。1980〜2099 年の日時を "
       "time=YYYY-MM-DDTHH:MM か time=YYYY-MM-DDTHH:MM:SS の形で書いてください "
       "(例: time=1993-04-01T21:30)。"},
      {"frames=0", "URL の frames=0 は、このページでは使えません。フレーム数を 1 以上の整数で"
                   "書いてください (例: frames=600)。"},
      {"scale=17", "URL の scale=17 は、このページでは使えません。倍率を 1〜16 の整数で"
                   "書いてください (例: scale=2)。"},
      {"aspect=16:9", "URL の aspect=16:9 は、このページでは使えません。aspect=4:3 か "
                      "aspect=1:1 と書いてください。"},
      {"fast=yes", "URL の fast=yes は、このページでは使えません。fast=1 (マシン自身の時計で、"
                   "できるだけ速く) か fast=0 と書いてください。"},
      {"scaling=smooth", "URL の scaling=smooth は、このページでは使えません。scaling=sharp、"
                         "scaling=integer、scaling=nearest のどれかを書いてください。"},
      {"lang=fr", "URL の lang=fr は、このページでは使えません。lang=ja か lang=en と"
                  "書いてください。"},
      {"foo=1", "foo は、このページのパラメーターではありません。使えるのは次のとおりです: "
                "time, fast, frames, args, aspect, scale, scaling, lang。"},
      {"=1", "名前のないパラメーター は、このページのパラメーターではありません。使えるのは"
             "次のとおりです: time, fast, frames, args, aspect, scale, scaling, lang。"},
      {"args=%2FX", "/X は、スクリーンセーバーのオプション (/B, /S) ではありません。args=%2FB "
                    "か args=%2FS、両方なら args=%2FB%20%2FS と書いてください。"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(host_arguments(parse_query(k.query), PageLanguage::japanese).error, k.expected)
        << k.query;
  }
  // What runs does not depend on the language.
  EXPECT_EQ(host_arguments(parse_query("lang=ja&args=%2FB&frames=9"), PageLanguage::japanese).args,
            (Args{"--frames", "9", "--", "/B"}));
}

TEST(PageOptions, TheHostTakesWhatThePageGives) {
  const auto parse = [](const char* query) {
    return host::parse_host_options(host_arguments(parse_query(query)).args);
  };
  const host::ParseResult good =
      parse("time=1990-01-01T00:00&time=1993-04-01T21:30&fast=1&args=%2FB&args=%2FS");
  ASSERT_TRUE(good.ok()) << good.error;
  EXPECT_TRUE(good.options.fast);
  EXPECT_EQ(good.options.time, (machine::CalendarTime{1993, 4, 1, 21, 30, 0}));  // the last
  EXPECT_EQ(good.options.program_args, (Args{"/B", "/S"}));
  EXPECT_EQ(parse("scaling=integer&scaling=nearest").options.scaling, host::Scaling::nearest);
}

}  // namespace
}  // namespace zav::web
