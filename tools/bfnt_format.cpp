/*
 * Turns BFNT bytes into a PatternFile and back, throwing Error for input that breaks the format's
 * limits. A read from a path starts in load_pattern_file, which hands a reading function to
 * read_pattern_file_from; that takes the header, asks described_length how far the file should go,
 * and passes the collected bytes to read_pattern_file for the parse. The header is therefore
 * checked twice on that path, by the same read_header. In the other direction write_pattern_file
 * checks the whole structure before it lays out a byte, and saving the result is a separate call.
 */
#include "bfnt_format.h"

#include <algorithm>

#include "files/output_file.h"
#include "formats/bfnt_layout.h"
#include "input_file.h"
#include "tool_messages.h"

namespace bfnt {

// Entries are red, green, blue as in Rgb, not in the blue, red, green order of the file. The
// extern declaration in the header gives this constant external linkage; without it a const here
// would be local to this file.
const Palette default_palette = {{{0, 0, 0},
                                  {0, 0, 255},
                                  {255, 0, 0},
                                  {255, 0, 255},
                                  {0, 255, 0},
                                  {0, 255, 255},
                                  {255, 255, 0},
                                  {255, 255, 255},
                                  {119, 119, 119},
                                  {0, 0, 170},
                                  {170, 0, 0},
                                  {170, 0, 170},
                                  {0, 170, 0},
                                  {0, 170, 170},
                                  {170, 170, 0},
                                  {170, 170, 170}}};

namespace {

namespace layout = zav::bfnt_layout;
using layout::header_size;
using layout::magic;
using layout::palette_size;
using layout::transparent_colour_tag;
// The reader tests this bit and the writer stores it, so both agree on when a palette block is
// there.
constexpr uint8_t palette_attribute = layout::has_palette;

// Low byte first: 34h 12h gives 1234h. The span is not bounds-checked, so the caller must know
// that offset + 1 lies inside it.
uint16_t word_at(std::span<const uint8_t> bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The inverse of word_at; it overwrites two bytes that must already exist in out.
void put_word(std::vector<uint8_t>& out, std::size_t offset, uint16_t value) {
  out[offset] = static_cast<uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The offset counts from the start of the file, so a caller working within a block adds the
// block's own position.
[[noreturn]] void fail(const std::string& name, std::size_t offset, const std::string& fault) {
  throw Error(tr("%s: offset %s: %s", {name, std::to_string(offset), fault}));
}

// The transparent-colour search of the loader: the first record with tag 10h gives the colour;
// a next-record size of 0, or a chain that uses up the block, gives none. A record that the
// search would read beyond the block is a fault here, although the program tolerates some.
void read_extension(std::span<const uint8_t> block, uint16_t first_record_size,
                    const std::string& name, std::size_t block_offset, PatternFile& file,
                    FileDetails& details) {
  // In a 12-byte block with a first size of 6, a record of another tag whose last word is 6 leads
  // to offset 6 with 6 bytes remaining. If that record has no colour either, it uses up the block
  // and the search ends, whatever its last word says.
  std::size_t offset = 0;
  std::size_t size = first_record_size;
  std::size_t remaining = block.size();
  while (true) {
    // Must come before any access to the record: the tag, the colour and the next size are all
    // read without further bounds checks.
    if (size < layout::smallest_record || offset + size > block.size())
      fail(name, block_offset + offset,
           tr("extension record of %s bytes does not fit its block of %s bytes",
              {std::to_string(size), std::to_string(block.size())}));
    const uint8_t tag = block[offset];
    // Noted before the tag is judged, so the record that ends the search is listed too.
    details.records.push_back({offset, tag, size});
    if (tag == transparent_colour_tag) {
      if (size <= layout::transparent_colour_at)
        fail(name, block_offset + offset, tr("transparent-colour record shorter than 4 bytes"));
      // Only the low four bits count: 1Fh gives colour 15. The flag lets a stored colour 0 be told
      // from the default 0.
      file.transparent = block[offset + layout::transparent_colour_at] & 0x0F;
      details.transparent_record = true;
      return;
    }
    // The last two bytes of a record hold the size of the one after it.
    const std::size_t next = word_at(block, offset + size - 2);
    if (next == 0 || size >= remaining) return;
    remaining -= size;
    offset += size;
    size = next;
  }
}

}  // namespace

namespace {

// The header's checks; gives the bytes of one plane of a pattern.
std::size_t read_header(std::span<const uint8_t> bytes, const std::string& name, PatternFile& file,
                        FileDetails& details) {
  // Everything below indexes the header unchecked, so its length is settled first. A 10-byte file
  // is reported at offset 10, where it ends.
  if (bytes.size() < header_size)
    fail(name, bytes.size(), tr("file ends inside the 32-byte header"));
  if (!std::equal(magic.begin(), magic.end(), bytes.begin()))
    fail(name, 0, tr("not a BFNT file (the first five bytes are not \"BFNT\" and 1Ah)"));

  details.attributes = bytes[layout::field::attributes];
  const uint16_t dot_width = word_at(bytes, layout::field::dot_width);
  const uint16_t dot_height = word_at(bytes, layout::field::dot_height);
  file.first_number = word_at(bytes, layout::field::first_number);
  details.last_number = word_at(bytes, layout::field::last_number);
  details.extension_size = word_at(bytes, layout::field::extension_size);
  details.first_record_size = word_at(bytes, layout::field::first_record_size);
  if (dot_width < 8 || dot_width > max_dot_width || dot_width % 8 != 0)
    fail(name, layout::field::dot_width, tr("dot width %s is not a multiple of 8 from 8 to 2040", {std::to_string(dot_width)}));
  if (dot_height < 1 || dot_height > max_dot_height)
    fail(name, layout::field::dot_height, tr("dot height %s is not from 1 to 255", {std::to_string(dot_height)}));
  // Equal numbers are fine and mean one pattern. The callers subtract first from last, and this
  // check keeps that from going negative.
  if (details.last_number < file.first_number)
    fail(name, layout::field::last_number, tr("last pattern number %s is below the first, %s",
                          {std::to_string(details.last_number), std::to_string(file.first_number)}));
  file.width = dot_width;
  file.height = dot_height;
  // One bit per pixel: 16 x 16 gives 2 x 16 = 32 bytes. The four bits of a pixel make a whole
  // pattern four times that, 128 bytes.
  const std::size_t plane_bytes = static_cast<std::size_t>(dot_width / 8) * dot_height;
  if (plane_bytes > max_plane_bytes)
    fail(name, layout::field::dot_width, tr("patterns of %s x %s are too large (W x H above 13107)",
                         {std::to_string(dot_width), std::to_string(dot_height)}));
  return plane_bytes;
}

}  // namespace

// Only the header is looked at, so the result is a claim that the data may not live up to. One 8 x
// 8 pattern with a 6-byte extension and no palette gives 32 + 6 + 4 x 8 = 70.
std::size_t described_length(std::span<const uint8_t> header, const std::string& name) {
  PatternFile file;
  FileDetails details;
  const std::size_t plane_bytes = read_header(header, name, file, details);
  const std::size_t count = static_cast<std::size_t>(details.last_number - file.first_number) + 1;
  return header_size + details.extension_size +
         (details.attributes & palette_attribute ? palette_size : 0) + count * 4 * plane_bytes;
}

PatternFile read_pattern_file(std::span<const uint8_t> bytes, const std::string& name,
                              FileDetails* details_out) {
  FileDetails details;
  details.file_size = bytes.size();
  PatternFile file;
  const std::size_t plane_bytes = read_header(bytes, name, file, details);
  const uint16_t dot_width = static_cast<uint16_t>(file.width);
  const uint16_t dot_height = static_cast<uint16_t>(file.height);

  // From here offset marks the start of the next block and moves on only once a block has been
  // read; each block's length is checked before its bytes are touched.
  std::size_t offset = header_size;
  // Without an extension block the first record size is ignored and the transparent colour stays
  // 0.
  if (details.extension_size != 0) {
    if (bytes.size() < offset + details.extension_size)
      fail(name, bytes.size(), tr("file ends inside the extension block"));
    read_extension(bytes.subspan(offset, details.extension_size), details.first_record_size,
                   name, offset, file, details);
    offset += details.extension_size;
  }
  if (details.attributes & palette_attribute) {
    if (bytes.size() < offset + palette_size)
      fail(name, bytes.size(), tr("file ends inside the palette block"));
    Palette palette;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::size_t at = offset + 3 * i;
      palette[i] = {bytes[at + layout::palette_entry::red], bytes[at + layout::palette_entry::green],
                    bytes[at + layout::palette_entry::blue]};
    }
    file.palette = palette;
    offset += palette_size;
  }

  // Both ends are included: 32 to 34 is three patterns. The sum is done in size_t because 0 to
  // 65535 gives 65536, too many for 16 bits. It has to match described_length.
  const std::size_t count = static_cast<std::size_t>(details.last_number - file.first_number) + 1;
  const std::size_t pattern_bytes = 4 * plane_bytes;
  for (std::size_t p = 0; p < count; ++p) {
    // Checked pattern by pattern before the pixels are allocated, so a false count fails at the
    // first pattern that is cut short.
    if (bytes.size() < offset + pattern_bytes)
      fail(name, bytes.size(), tr("file ends inside pattern %s of %s",
                                  {std::to_string(p), std::to_string(count)}));
    Pixels pixels(static_cast<std::size_t>(dot_width) * dot_height);
    for (std::size_t i = 0; i < pattern_bytes; ++i) {
      // The byte 3Ch becomes the pixels 3 and 12. The width is a multiple of 8, so a line never
      // ends in the middle of a byte.
      pixels[2 * i] = bytes[offset + i] >> 4;
      pixels[2 * i + 1] = bytes[offset + i] & 0x0F;
    }
    file.patterns.push_back(std::move(pixels));
    offset += pattern_bytes;
  }
  // Extra bytes are counted, not refused.
  details.trailing_bytes = bytes.size() - offset;
  // Handed over only on success; after a throw the caller's details are unchanged.
  if (details_out) *details_out = std::move(details);
  return file;
}

PatternFile read_pattern_file_from(const ReadBytes& read, const std::string& name,
                                   FileDetails* details) {
  // Grows by at most a megabyte at a time, so that a header that claims more than the file
  // holds costs no more memory than the file.
  std::vector<uint8_t> bytes;
  // The length is a total, not an amount to add. With 32 bytes held and 3145728 wanted, the
  // requests end at 1048608, 2097184 and 3145728.
  const auto fill = [&](std::size_t length) {
    while (bytes.size() < length) {
      const std::size_t from = bytes.size();
      bytes.resize(std::min(length, from + (std::size_t{1} << 20)));
      const std::size_t n = read(std::span<uint8_t>(bytes).subspan(from));
      // Cuts off what a short read left unfilled. The loop then asks again, and only a read of 0
      // bytes stops it early.
      bytes.resize(from + n);
      if (n == 0) return;
    }
  };
  fill(header_size);
  // With an incomplete header there is nothing to measure, and the parse below reports the short
  // file.
  if (bytes.size() == header_size) fill(described_length(bytes, name));
  return read_pattern_file(std::span<const uint8_t>(bytes), name, details);
}

PatternFile load_pattern_file(const std::string& path, FileDetails* details) {
  const InputFile in(path);
  std::size_t offset = 0;
  PatternFile file = read_pattern_file_from(
      [&](std::span<uint8_t> out) {
        const std::size_t n = in.read_at(offset, out);
        offset += n;
        return n;
      },
      path, details);
  // The parse saw no more than the header describes, so its size and trailing count miss the rest
  // of the file. After a successful read, offset equals the described length, and what lies beyond
  // it is trailing.
  if (details) {
    details->file_size = in.size();
    details->trailing_bytes = in.size() - offset;
  }
  return file;
}

// The order matters: the limits on width and height keep the products below small enough for int,
// and the test for no patterns keeps the "- 1" in the number check from wrapping.
void check_pattern_file(const PatternFile& file, const std::string& name) {
  if (file.width < 8 || file.width > max_dot_width || file.width % 8 != 0)
    throw Error(name + ": pattern width " + std::to_string(file.width) +
                " is not a multiple of 8 from 8 to 2040");
  if (file.height < 1 || file.height > max_dot_height)
    throw Error(name + ": pattern height " + std::to_string(file.height) +
                " is not from 1 to 255");
  if (file.width / 8 * file.height > max_plane_bytes)
    throw Error(name + ": patterns of " + std::to_string(file.width) + " x " +
                std::to_string(file.height) + " are too large (W x H above 13107)");
  if (file.patterns.empty()) throw Error(name + ": no patterns");
  // The last number must fit 16 bits: one pattern at 65535 passes, two do not.
  if (file.first_number + file.patterns.size() - 1 > 0xFFFF)
    throw Error(name + ": pattern numbers run past 65535");
  if (file.transparent > 15) throw Error(name + ": transparent colour above 15");
  for (std::size_t p = 0; p < file.patterns.size(); ++p) {
    if (file.patterns[p].size() != static_cast<std::size_t>(file.width * file.height))
      throw Error(name + ": pattern " + std::to_string(p) + " has the wrong number of pixels");
    for (uint8_t c : file.patterns[p])
      if (c > 15) throw Error(name + ": pattern " + std::to_string(p) + " holds a colour above 15");
  }
}

std::vector<uint8_t> write_pattern_file(const PatternFile& file) {
  check_pattern_file(file, "pattern file");
  // One extension record: the transparent colour, tag 10h, colour in byte 3, no next record.
  constexpr std::size_t record_size = 6;
  const std::size_t pixels = static_cast<std::size_t>(file.width) * file.height;
  // The buffer starts as zeros, and the bytes not set below rely on that, among them the record's
  // next size, whose 0 ends the chain.
  std::vector<uint8_t> out(header_size + record_size + (file.palette ? palette_size : 0) +
                           file.patterns.size() * pixels / 2);
  std::copy(magic.begin(), magic.end(), out.begin());
  out[layout::field::attributes] = file.palette ? palette_attribute : 0;
  put_word(out, layout::field::dot_width, static_cast<uint16_t>(file.width));
  put_word(out, layout::field::dot_height, static_cast<uint16_t>(file.height));
  put_word(out, layout::field::first_number, file.first_number);
  put_word(out, layout::field::last_number,
           static_cast<uint16_t>(file.first_number + file.patterns.size() - 1));
  // Both sizes are the same because the single record fills the block.
  put_word(out, layout::field::extension_size, record_size);
  put_word(out, layout::field::first_record_size, record_size);
  std::size_t offset = header_size;
  out[offset] = transparent_colour_tag;
  out[offset + layout::transparent_colour_at] = file.transparent;
  offset += record_size;
  if (file.palette) {
    for (const Rgb& entry : *file.palette) {
      out[offset + layout::palette_entry::blue] = entry.blue;
      out[offset + layout::palette_entry::red] = entry.red;
      out[offset + layout::palette_entry::green] = entry.green;
      offset += 3;
    }
  }
  // Packs the left pixel into the high half, so 3 and 12 give 3Ch. Colours above 15 would spill
  // into the neighbour, and an odd pixel count would read past the end; check_pattern_file has
  // ruled out both.
  for (const Pixels& pattern : file.patterns)
    for (std::size_t i = 0; i < pixels; i += 2)
      out[offset++] = static_cast<uint8_t>(pattern[i] << 4 | pattern[i + 1]);
  return out;
}

void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
  // An empty string means success; any other text is the reason for the failure.
  const std::string problem = zav::files::write_output_file(path, bytes);
  if (!problem.empty()) throw Error("cannot write " + path + ": " + problem);
}

}  // namespace bfnt
