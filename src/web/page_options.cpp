#include "web/page_options.h"

#include <sstream>

namespace zav::web {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string url_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<PageParameter> parse_query(std::string_view query) {
  std::vector<PageParameter> parameters;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      parameters.push_back({url_decode(pair), {}});
    } else {
      parameters.push_back({url_decode(pair.substr(0, eq)), url_decode(pair.substr(eq + 1))});
    }
  }
  return parameters;
}

PageArguments host_arguments(const std::vector<PageParameter>& parameters) {
  PageArguments result;
  std::vector<std::string> program_args;
  for (const PageParameter& p : parameters) {
    if (p.name == "fast") {
      if (p.value == "1") {
        result.args.emplace_back("--fast");
      } else if (p.value != "0") {
        result.error = "zav: bad value '" + p.value + "' for fast (1 or 0)";
        return result;
      }
    } else if (p.name == "time" || p.name == "frames" || p.name == "aspect" || p.name == "scale") {
      result.args.insert(result.args.end(), {"--" + p.name, p.value});
    } else if (p.name == "args") {
      std::istringstream words(p.value);
      for (std::string word; words >> word;) program_args.push_back(word);
    }
  }
  // The program's options after "--", so that none of them is taken for the host's.
  if (!program_args.empty()) {
    result.args.emplace_back("--");
    result.args.insert(result.args.end(), program_args.begin(), program_args.end());
  }
  return result;
}

}  // namespace zav::web
