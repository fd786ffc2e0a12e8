/*
 * Turns a URL's query into the argument list the host's own option parser reads. parse_query cuts
 * the query into decoded name and value pairs, and host_arguments then walks them in order: it
 * handles the fast switch itself, gathers the program's words and looks the rest up in a table.
 * Each value from the table goes through host::parse_host_options on its own, so a refusal can be
 * worded for the URL parameter that caused it. The program's words go in last, whatever their
 * place in the query.
 */
#include "web/page_options.h"

#include "host/host_options.h"

namespace zav::web {

namespace {

// Gives -1 for a character that is no hex digit; url_decode tests for that before it combines two
// digits.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For "%2F" the digits give 2 * 16 + 15 = 47, which is "/". An escape needs two characters after
// the percent sign, so "%2" at the end of the text stays as it is.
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

// A parameter of the host's: its option, and what the URL should say instead of a bad value.
struct HostParameter {
  std::string_view name;
  std::string_view option;
  std::string_view form;
};

constexpr HostParameter host_parameters[] = {
    {"time", "--time",
     "a date and time of 1980 to 2099, time=YYYY-MM-DDTHH:MM or time=YYYY-MM-DDTHH:MM:SS, "
     "e.g. time=1993-04-01T21:30"},
    {"frames", "--frames", "a whole number of frames, 1 or more, e.g. frames=600"},
    {"scale", "--scale", "a whole number from 1 to 16, e.g. scale=2"},
    {"aspect", "--aspect", "aspect=4:3 or aspect=1:1"},
    {"scaling", "--scaling", "scaling=sharp, scaling=integer or scaling=nearest"},
};

std::string refused(const PageParameter& p, std::string_view form) {
  return "The URL's " + p.name + "=" + p.value + " is not one the page takes: write " +
         std::string(form) + ".";
}

// The URL's form of a date and time may leave out the seconds; --time wants them.
std::string host_time(std::string value) {
  // "1993-04-01T21:30" has 16 characters with the T at index 10 and becomes "1993-04-01T21:30:00".
  // Text of another shape passes unchanged, for the option parser to judge.
  if (value.size() == 16 && value[10] == 'T') value += ":00";
  return value;
}

// The words of text, split at white space.
void add_words(std::string_view text, std::vector<std::string>& words) {
  constexpr std::string_view space = " \t\n\v\f\r";
  for (std::size_t at = text.find_first_not_of(space); at != std::string_view::npos;) {
    const std::size_t end = text.find_first_of(space, at);
    // For the last word end is npos; substr then stops at the end of the text, and the next step
    // ends the loop.
    words.emplace_back(text.substr(at, end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(space, end);
  }
}

}  // namespace

std::vector<PageParameter> parse_query(std::string_view query) {
  std::vector<PageParameter> parameters;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The query is shortened before the empty pair is skipped, so "a=1&&b=2" moves on and gives
    // two parameters.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    // The pair is split before it is decoded, so an escaped "&" or "=" stays in its name or value.
    // Only the first "=" counts: "a=b=c" gives the value "b=c".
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
        result.error = refused(p, "fast=1 (the machine's own clock, as fast as it goes) or fast=0");
        return result;
      }
    } else if (p.name == "args") {
      add_words(p.value, program_args);
    } else {
      for (const HostParameter& h : host_parameters) {
        if (p.name != h.name) continue;
        const std::vector<std::string> option{std::string(h.option),
                                              p.name == "time" ? host_time(p.value) : p.value};
        if (!host::parse_host_options(option).ok()) {
          // On a refusal args keeps what was gathered so far, so error has to be looked at first.
          result.error = refused(p, h.form);
          return result;
        }
        result.args.insert(result.args.end(), option.begin(), option.end());
      }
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
