// The page's URL parameters as the host's command line, so that the page takes the same
// options as zav and checks them the same way:
//   time=YYYY-MM-DDTHH:MM[:SS] --time YYYY-MM-DDTHH:MM:SS (seconds 00 when left out)
//   fast=1                    --fast (fast=0: the real clock)
//   frames=N                  --frames N
//   aspect=4:3, scale=N       --aspect, --scale
//   args=/B /S                the program's options (URL-encoded: args=%2FB%20%2FS); every
//                             args= adds its words, so args=%2FB&args=%2FS runs /B /S
//   scaling=sharp|integer|nearest   --scaling
//   lang=ja|en                the page's language (the page's own: no option of the host's)
// A parameter given twice counts as given last, as on a command line. A value the host would
// refuse is refused here, in the URL's own terms and quoted as the URL writes it; so is a
// parameter of any other name, and a program option that the saver would answer with its usage
// text. The program's options reach it as the saver reads them ("/B/S" is "/B": only an
// option's first two characters count), so that the page can show what runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zav::web {

struct PageParameter {
  std::string name;
  std::string value;  // already URL-decoded
  std::string raw;    // "name=value" as the URL writes it, for quoting back
};

// The languages the page speaks; its refusals are in the one the page shows.
enum class PageLanguage { english, japanese };

struct PageArguments {
  std::vector<std::string> args;  // for parse_host_options
  std::string error;              // empty on success; else a line that names the URL's parameter
};

PageArguments host_arguments(const std::vector<PageParameter>& parameters,
                             PageLanguage language = PageLanguage::english);

// The parameters of a URL's query ("a=1&b=%2FB+%2FS", without the "?"), decoded as a browser
// decodes a form: "+" is a space, "%XX" a byte; a broken escape is kept as it is written.
std::vector<PageParameter> parse_query(std::string_view query);

// The longest query the page hands to a run; a longer one is refused before it is parsed.
inline constexpr std::size_t max_query_length = 4096;

}  // namespace zav::web
