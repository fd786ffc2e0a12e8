#include "web/page_options.h"

#include <algorithm>

#include "app/run_options.h"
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

// The page's words for what it refuses, one table a language.
struct RefusalTexts {
  std::string_view before_value;  // before the parameter as the URL writes it
  std::string_view after_value;   // between it and the form it should take
  std::string_view end;           // after the form
  std::string_view not_a_parameter;
  std::string_view no_name;
  std::string_view not_an_option;  // after the program option's word
};

constexpr RefusalTexts english_texts{
    "The URL's ",
    " is not one the page takes: write ",
    ".",
    " is not a parameter of this page; it takes ",
    "A parameter without a name",
    " is not one of its options (/B, /S): write args=%2FB, args=%2FS or both, "
    "args=%2FB%20%2FS.",
};

constexpr RefusalTexts japanese_texts{
    "URL の ",
    " は、このページでは使えません。",
    "。",
    " は、このページのパラメーターではありません。使えるのは次のとおりです: ",
    "名前のないパラメーター",
    " は、スクリーンセーバーのオプション (/B, /S) ではありません。args=%2FB か args=%2FS、"
    "両方なら args=%2FB%20%2FS と書いてください。",
};

const RefusalTexts& texts_of(PageLanguage language) {
  return language == PageLanguage::japanese ? japanese_texts : english_texts;
}

// What the URL should say instead of a bad value, in each language.
struct Form {
  std::string_view english;
  std::string_view japanese;

  std::string_view in(PageLanguage language) const {
    return language == PageLanguage::japanese ? japanese : english;
  }
};

// A parameter of the host's: its option, and the form of its value.
struct HostParameter {
  std::string_view name;
  std::string_view option;
  Form form;
};

constexpr HostParameter host_parameters[] = {
    {"time", "--time",
     {"a date and time of 1980 to 2099, time=YYYY-MM-DDTHH:MM or time=YYYY-MM-DDTHH:MM:SS, "
      "e.g. time=1993-04-01T21:30",
      "1980〜2099 年の日時を time=YYYY-MM-DDTHH:MM か time=YYYY-MM-DDTHH:MM:SS の形で"
      "書いてください (例: time=1993-04-01T21:30)"}},
    {"frames", "--frames",
     {"a whole number of frames, 1 or more, e.g. frames=600",
      "フレーム数を 1 以上の整数で書いてください (例: frames=600)"}},
    {"scale", "--scale",
     {"a whole number from 1 to 16, e.g. scale=2",
      "倍率を 1〜16 の整数で書いてください (例: scale=2)"}},
    {"aspect", "--aspect",
     {"aspect=4:3 or aspect=1:1", "aspect=4:3 か aspect=1:1 と書いてください"}},
    {"scaling", "--scaling",
     {"scaling=sharp, scaling=integer or scaling=nearest",
      "scaling=sharp、scaling=integer、scaling=nearest のどれかを書いてください"}},
};

constexpr Form fast_form{
    "fast=1 (the machine's own clock, as fast as it goes) or fast=0",
    "fast=1 (マシン自身の時計で、できるだけ速く) か fast=0 と書いてください"};

constexpr Form lang_form{"lang=ja or lang=en", "lang=ja か lang=en と書いてください"};

std::string refused(const PageParameter& p, const Form& form, PageLanguage language) {
  const RefusalTexts& t = texts_of(language);
  return std::string(t.before_value) + p.raw + std::string(t.after_value) +
         std::string(form.in(language)) + std::string(t.end);
}

constexpr std::string_view page_parameter_list =
    "time, fast, frames, args, aspect, scale, scaling, lang";

bool is_page_parameter(std::string_view name) {
  if (name == "fast" || name == "args" || name == "lang") return true;
  return std::any_of(std::begin(host_parameters), std::end(host_parameters),
                     [&](const HostParameter& h) { return h.name == name; });
}

// A word of the decoded text as the page shows it: a control character as the URL escapes it,
// so that nothing is lost on the way to the page.
std::string shown(std::string_view text) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The program's options as the saver reads them, or the first one it would answer with its
// usage text.
std::string program_options(const std::vector<std::string>& words, std::vector<std::string>& args,
                            PageLanguage language) {
  for (const std::string& word : words) {
    const char* argv[] = {"", word.c_str()};
    RunOptions one;
    if (!parse_run_options(2, argv, one)) {
      return shown(word) + std::string(texts_of(language).not_an_option);
    }
  }
  std::vector<const char*> argv{""};
  for (const std::string& word : words) argv.push_back(word.c_str());
  RunOptions options;
  parse_run_options(static_cast<int>(argv.size()), argv.data(), options);
  if (options.benchmark) args.emplace_back("/B");
  if (options.speed_up) args.emplace_back("/S");
  return {};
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
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      parameters.push_back({url_decode(pair), {}, std::string(pair)});
    } else {
      parameters.push_back({url_decode(pair.substr(0, eq)), url_decode(pair.substr(eq + 1)),
                            std::string(pair)});
    }
  }
  return parameters;
}

PageArguments host_arguments(const std::vector<PageParameter>& parameters,
                             PageLanguage language) {
  const RefusalTexts& texts = texts_of(language);
  PageArguments result;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const PageParameter& p = parameters[i];
    if (!is_page_parameter(p.name)) {
      const std::string raw = p.raw.substr(0, p.raw.find('='));
      result.error = (raw.empty() ? std::string(texts.no_name) : raw) +
                     std::string(texts.not_a_parameter) + std::string(page_parameter_list) +
                     std::string(texts.end);
      return result;
    }
    if (p.name == "args") {
      add_words(p.value, words);
      continue;
    }
    // Only the last of a name counts, as on a command line.
    const bool given_again = std::any_of(parameters.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                         parameters.end(),
                                         [&](const PageParameter& q) { return q.name == p.name; });
    if (given_again) continue;
    if (p.name == "fast") {
      if (p.value == "1") {
        result.args.emplace_back("--fast");
      } else if (p.value != "0") {
        result.error = refused(p, fast_form, language);
        return result;
      }
      continue;
    }
    // The page itself reads lang= (and shows its words in that language); the host never
    // sees it.
    if (p.name == "lang") {
      if (p.value != "ja" && p.value != "en") {
        result.error = refused(p, lang_form, language);
        return result;
      }
      continue;
    }
    for (const HostParameter& h : host_parameters) {
      if (p.name != h.name) continue;
      const std::vector<std::string> option{std::string(h.option),
                                            p.name == "time" ? host_time(p.value) : p.value};
      if (!host::parse_host_options(option).ok()) {
        result.error = refused(p, h.form, language);
        return result;
      }
      result.args.insert(result.args.end(), option.begin(), option.end());
    }
  }
  // The program's options after "--", so that none of them is taken for the host's.
  std::vector<std::string> program_args;
  result.error = program_options(words, program_args, language);
  if (!result.error.empty()) return result;
  if (!program_args.empty()) {
    result.args.emplace_back("--");
    result.args.insert(result.args.end(), program_args.begin(), program_args.end());
  }
  return result;
}

}  // namespace zav::web
