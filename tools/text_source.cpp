/*
 * Turns the editable text of a pattern file into a PatternFile, and writes one back as text.
 * Reading first cuts the text into numbered lines without comments or blanks; a Parser then walks
 * them once, with a cursor that its header, palette and grid steps share. The first fault throws
 * an Error, so a caller gets a whole file or nothing. The size and transparent lines must come
 * before the patterns, because pixels are checked and resolved as they are read.
 */
#include "text_source.h"
#include "tool_messages.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace bfnt {

namespace {

// The view points into the caller's text, so that text must outlive the Line. The number counts
// source lines from 1, dropped ones included, so that messages match what an editor shows.
struct Line {
  int number = 0;
  std::string_view text;  // without its comment and surrounding blanks
};

// Also strips the carriage return of CRLF line ends. The casts matter because isspace is undefined
// for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The lines that say something: comments and blank lines are dropped.
std::vector<Line> meaningful_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Cut before trimming, so that the blanks in front of a comment go too and a line with only a
    // comment becomes empty.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = trim(line);
    if (!line.empty()) lines.push_back({number, line});
  }
  return lines;
}

// The source's own text in a message: control bytes and bytes above 7Eh as \xHH (a NUL would
// cut the message short), and no more than 40 characters of it.
std::string shown(std::string_view text) {
  constexpr std::size_t most = 40;
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  // An escaped byte counts once toward the limit, so the output can reach 160 characters before
  // the dots.
  if (text.size() > most) out += "...";
  return out;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    s = trim(s);
    if (s.empty()) return out;
    std::size_t end = 0;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    out.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& name)
      : name_(name), lines_(meaningful_lines(text)) {}

  PatternFile parse() {
    PatternFile file;
    bool have_size = false, have_transparent = false;
    while (next_ < lines_.size()) {
      const Line& line = lines_[next_++];
      const auto w = words(line.text);
      if (w[0] == "size") {
        if (have_size) fail(line, tr("a second size line"));
        if (!file.patterns.empty()) fail(line, tr("size must come before the patterns"));
        std::vector<std::string_view> dims(w.begin() + 1, w.end());
        // "16x16" as one word is accepted as well as "16 16". The split is at the first x, so
        // "16x16x2" leaves "16x2", which number() refuses.
        if (dims.size() == 1 && dims[0].find('x') != std::string_view::npos) {
          const std::size_t x = dims[0].find('x');
          dims = {dims[0].substr(0, x), dims[0].substr(x + 1)};
        }
        if (dims.size() != 2) fail(line, tr("expected \"size WIDTH HEIGHT\""));
        file.width = number(line, dims[0], tr("width"));
        file.height = number(line, dims[1], tr("height"));
        if (file.width < 8 || file.width > max_dot_width || file.width % 8 != 0)
          fail(line, tr("width %s is not a multiple of 8 from 8 to 2040", {std::to_string(file.width)}));
        if (file.height < 1 || file.height > max_dot_height)
          fail(line, tr("height %s is not from 1 to 255", {std::to_string(file.height)}));
        // Both sides can pass their own limits and still be too large together: 2040 by 255 gives
        // 255 * 255 = 65025, above 13107.
        if (file.width / 8 * file.height > max_plane_bytes)
          fail(line, tr("patterns of this size are too large (width / 8 x height above 13107)"));
        have_size = true;
      } else if (w[0] == "transparent") {
        if (have_transparent) fail(line, tr("a second transparent line"));
        // grid() turns '.' into this colour as it reads, so a later change would leave earlier
        // patterns with the old one.
        if (!file.patterns.empty()) fail(line, tr("transparent must come before the patterns"));
        if (w.size() != 2 || w[1].size() != 1 || !hex_digit(w[1][0]))
          fail(line, tr("expected \"transparent C\" with one colour digit 0 to F"));
        file.transparent = static_cast<uint8_t>(*hex_digit(w[1][0]));
        have_transparent = true;
      } else if (w[0] == "palette") {
        if (file.palette) fail(line, tr("a second palette"));
        if (w.size() != 1) fail(line, tr("\"palette\" stands alone; its sixteen entries follow"));
        file.palette = palette();
      } else if (w[0] == "pattern") {
        if (!have_size) fail(line, tr("the size line must come before the first pattern"));
        if (w.size() < 2) fail(line, tr("expected \"pattern NUMBER [name]\""));
        const int n = number(line, w[1], tr("pattern number"));
        if (file.patterns.empty()) {
          // Checked before the cast, which would turn 65536 into 0.
          if (n > 0xFFFF) fail(line, tr("pattern number above 65535"));
          file.first_number = static_cast<uint16_t>(n);
        } else if (n != file.first_number + static_cast<int>(file.patterns.size())) {
          // With first number 13 and two patterns stored, only 15 is accepted; gaps and repeats
          // both end here.
          fail(line, tr("pattern %s out of order: expected pattern %s",
                        {std::to_string(n), std::to_string(file.first_number + file.patterns.size())}));
        }
        // Reached by counting up: after a first pattern 65535, 65536 is in order but still
        // refused.
        if (n > 0xFFFF) fail(line, tr("pattern number above 65535"));
        file.patterns.push_back(grid(line, file, n));
      } else {
        fail(line, tr("unknown line \"%s\" (expected size, transparent, palette or pattern)",
                      {shown(w[0])}));
      }
    }
    if (!have_size) fail_at(lines_.empty() ? 1 : lines_.back().number, tr("no size line"));
    if (file.patterns.empty())
      fail_at(lines_.empty() ? 1 : lines_.back().number, tr("no patterns"));
    return file;
  }

 private:
  // Both fail functions always throw, so code after a check can rely on it, such as reading
  // *digit.
  [[noreturn]] void fail_at(int line, const std::string& fault) const {
    throw Error(name_ + ":" + std::to_string(line) + ": " + fault);
  }
  [[noreturn]] void fail(const Line& line, const std::string& fault) const {
    fail_at(line.number, fault);
  }

  int number(const Line& line, std::string_view word, const std::string& what) const {
    int value = 0;
    // from_chars takes no leading blanks or plus sign and reports overflow as an error. The end
    // test refuses trailing characters, as in "16a"; the sign test is needed because "-1" parses.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < 0)
      fail(line, tr("%s \"%s\" is not a number", {what, shown(word)}));
    return value;
  }

  Palette palette() {
    Palette palette;
    for (int entry = 0; entry < 16; ++entry) {
      if (next_ >= lines_.size())
        fail_at(lines_.back().number,
                tr("palette ends after %s of its 16 entries", {std::to_string(entry)}));
      const Line& line = lines_[next_++];
      const auto w = words(line.text);
      // A character that is no hex digit gives an empty optional, which differs from any int, so
      // one comparison checks both the digit and the order of entries.
      if (w.size() != 2 || w[0].size() != 1 || hex_digit(w[0][0]) != entry || w[1].size() != 6)
        fail(line, tr("expected palette entry \"%s RRGGBB\"",
                      {std::string(1, "0123456789ABCDEF"[entry])}));
      std::array<int, 6> d{};
      for (std::size_t i = 0; i < 6; ++i) {
        const auto digit = hex_digit(w[1][i]);
        if (!digit) fail(line, tr("\"%s\" is not six hex digits RRGGBB", {shown(w[1])}));
        d[i] = *digit;
      }
      // Two digits make one byte: "1F" gives 1 * 16 + 15 = 31.
      palette[static_cast<std::size_t>(entry)] = {static_cast<uint8_t>(d[0] * 16 + d[1]),
                                                  static_cast<uint8_t>(d[2] * 16 + d[3]),
                                                  static_cast<uint8_t>(d[4] * 16 + d[5])};
    }
    return palette;
  }

  // Takes the next height lines from the cursor as rows, whatever they hold. When a row is
  // missing, the following pattern line is read in its place and refused, for its length or for
  // its 'p', which is no colour digit.
  Pixels grid(const Line& header, const PatternFile& file, int n) {
    Pixels pixels;
    pixels.reserve(static_cast<std::size_t>(file.width * file.height));
    for (int row = 0; row < file.height; ++row) {
      if (next_ >= lines_.size())
        fail(header, tr("pattern %s has %s of its %s rows",
                        {std::to_string(n), std::to_string(row), std::to_string(file.height)}));
      const Line& line = lines_[next_++];
      if (static_cast<int>(line.text.size()) != file.width)
        fail(line, tr("row %s of pattern %s has %s characters, not %s",
                      {std::to_string(row + 1), std::to_string(n), std::to_string(line.text.size()),
                       std::to_string(file.width)}));
      for (std::size_t i = 0; i < line.text.size(); ++i) {
        const char c = line.text[i];
        if (c == '.') {
          pixels.push_back(file.transparent);
          continue;
        }
        const auto digit = hex_digit(c);
        if (!digit)
          fail(line, tr("row %s of pattern %s, column %s: '%s' is not a colour digit 0-9, A-F or '.'",
                        {std::to_string(row + 1), std::to_string(n), std::to_string(i + 1),
                         shown(std::string_view(&c, 1))}));
        pixels.push_back(static_cast<uint8_t>(*digit));
      }
    }
    return pixels;
  }

  std::string name_;
  // Not changed after construction, so references to its elements stay valid while next_ moves on.
  std::vector<Line> lines_;
  std::size_t next_ = 0;
};

}  // namespace

PatternFile parse_text_source(std::string_view text, const std::string& name) {
  // A UTF-8 byte-order mark, as Notepad puts at the start of what it saves, says nothing.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return Parser(text, name).parse();
}

// Writes what parse_text_source() reads: size and transparent come first, as the parser demands,
// and the numbers count up from first_number.
std::string format_text_source(const PatternFile& file,
                               const std::function<std::string(int)>& name_of) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out += "size " + std::to_string(file.width) + " " + std::to_string(file.height) + "\n";
  out += "transparent ";
  out += digits[file.transparent & 15];
  out += "\n";
  if (file.palette) {
    out += "palette\n";
    for (std::size_t i = 0; i < 16; ++i) {
      const Rgb& c = (*file.palette)[i];
      char entry[16];
      // Eleven characters and the ending NUL, so 16 bytes are enough.
      std::snprintf(entry, sizeof entry, "  %c %02X%02X%02X\n", digits[i], c.red, c.green, c.blue);
      out += entry;
    }
  }
  for (std::size_t p = 0; p < file.patterns.size(); ++p) {
    const int number = file.first_number + static_cast<int>(p);
    out += "\npattern " + std::to_string(number);
    if (name_of) out += "  " + name_of(number);
    out += "\n";
    for (int y = 0; y < file.height; ++y) {
      out += "  ";
      for (int x = 0; x < file.width; ++x) {
        const uint8_t c = file.pixel(p, x, y);
        // A '.' reads back as the same colour because the transparent line above names it. The
        // mask keeps the index within the sixteen digits.
        out += c == file.transparent ? '.' : digits[c & 15];
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace bfnt
