#include "png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "input_file.h"
#include "tool_messages.h"

namespace bfnt {

namespace {

// libpng reports faults by longjmp; the message is kept here for the Error thrown afterwards.
struct PngContext {
  std::vector<uint8_t>* out = nullptr;  // writing: the encoded file
  const InputFile* in = nullptr;        // reading
  std::size_t read_offset = 0;
  char message[256] = {};
  // What libpng passed over with a warning (a text chunk it could not take, say), and where.
  struct Warning {
    std::string message;
    std::size_t offset;  // the end of what had been read then
  };
  std::vector<Warning> warnings;
};

void on_error(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}
void on_warning(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  try {
    context->warnings.push_back({message, context->read_offset});
  } catch (...) {
    // out of memory: the warning is lost, as libpng would lose it
  }
}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  context->out->insert(context->out->end(), data, data + length);
}
void on_flush(png_structp) {}

// The largest sheet: 16384 x 16384 pixels.
constexpr png_uint_32 max_side = 16384;
// Such a picture of 16-bit RGBA stored without compression, with room for its chunks: no
// sheet is larger.
constexpr std::size_t max_raw_png = std::size_t{max_side} * (std::size_t{max_side} * 8 + 1);
constexpr std::size_t max_png_bytes = max_raw_png + max_raw_png / 64 + (std::size_t{1} << 20);
// Deflate gives at most 1032 bytes for one: a picture's rows cannot come from fewer bytes.
constexpr std::size_t max_deflate_ratio = 1032;

void on_read(png_structp png, png_bytep data, png_size_t length) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  std::size_t n = 0;
  bool failed = false;
  try {
    n = context->in->read_at(context->read_offset, std::span<uint8_t>(data, length));
  } catch (const Error&) {
    failed = true;  // libpng gives up by longjmp, which must not leave a handler
  }
  if (failed) png_error(png, "read failed");
  if (n != length) png_error(png, "file ends early");
  context->read_offset += length;
}

// Encodes rows (already in the PNG's pixel layout) with the header and chunks set by `setup`.
// Returns false with the message in context when libpng gave up.
template <typename Setup>
bool encode(PngContext& context, const std::vector<png_bytep>& rows, Setup setup) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(context.message, sizeof context.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &context, on_write, on_flush);
  setup(png, info);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void write_rgb_png(const std::string& path, const RgbImage& image) {
  std::vector<uint8_t> data(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    data[3 * i] = static_cast<uint8_t>(image.pixels[i] >> 16);
    data[3 * i + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
    data[3 * i + 2] = static_cast<uint8_t>(image.pixels[i]);
  }
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y)
    rows.push_back(data.data() + static_cast<std::size_t>(y) * image.width * 3);
  std::vector<uint8_t> encoded;
  PngContext context;
  context.out = &encoded;
  const bool ok = encode(context, rows, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  });
  if (!ok) throw Error(tr("%s: cannot encode PNG: %s", {path, context.message}));
  write_file_atomically(path, encoded);
}

void write_indexed_png(const std::string& path, const IndexedImage& image) {
  std::vector<png_bytep> rows;
  std::vector<uint8_t> data = image.pixels;
  for (int y = 0; y < image.height; ++y)
    rows.push_back(data.data() + static_cast<std::size_t>(y) * image.width);
  std::vector<png_color> colours;
  for (const Rgb& c : image.palette) colours.push_back({c.red, c.green, c.blue});
  std::vector<png_text> texts;
  for (const auto& [key, value] : image.text) {
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(key.c_str());
    t.text = const_cast<char*>(value.c_str());
    t.text_length = value.size();
    texts.push_back(t);
  }
  std::vector<uint8_t> encoded;
  PngContext context;
  context.out = &encoded;
  const bool ok = encode(context, rows, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  });
  if (!ok) throw Error(tr("%s: cannot encode PNG: %s", {path, context.message}));
  write_file_atomically(path, encoded);
}

namespace {

// What reading a PNG gives, kept outside the function that calls setjmp: after a longjmp the
// locals of that function that changed are undefined, an object it reaches by reference is not.
// Nothing between setjmp and libpng's calls owns memory of its own: the rows live here.
struct PngRows {
  enum class Fault { none, too_large, too_large_for_file };
  Fault fault = Fault::none;
  png_uint_32 width = 0, height = 0;
  bool indexed = false;
  bool wide = false;  // 16 bits a sample, big-endian, as the file stores them
  std::size_t row_bytes = 0;
  std::vector<uint8_t> data;
  std::vector<png_bytep> rows;
};

// The header, then, unless it claims too much, the rows: indexed pictures one index a byte,
// any other as RGBA of its own depth (grey to RGB, a tRNS colour to alpha 0, no alpha to
// opaque). Everything it changes is in `out`.
void read_rows(png_structp png, png_infop info, std::size_t file_size, PngRows& out) {
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  out.wide = png_get_bit_depth(png, info) == 16;
  const std::size_t stored_row_bytes = png_get_rowbytes(png, info) + 1;  // with its filter byte
  if (out.width > max_side || out.height > max_side) {
    out.fault = PngRows::Fault::too_large;
    return;
  }
  if (stored_row_bytes * out.height > file_size * max_deflate_ratio) {
    out.fault = PngRows::Fault::too_large_for_file;  // before any allocation the header would drive
    return;
  }
  if (out.indexed) {
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, out.wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out.row_bytes = png_get_rowbytes(png, info);
  out.data.resize(out.row_bytes * out.height);
  out.rows.resize(out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) out.rows[y] = out.data.data() + y * out.row_bytes;
  png_read_image(png, out.rows.data());
  png_read_end(png, info);  // text after the image data lands in the same info
}

// Runs read_rows under libpng's error return; false when libpng gave up (the message is in the
// context). Its own variables are set before setjmp and never after.
bool read_rows_guarded(png_structp png, png_infop info, std::size_t file_size, PngRows& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  read_rows(png, info, file_size, out);
  return true;
}

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The chunk of the file that ends at `end`, in words: "the tEXt chunk \"bfnt-first\" at byte
// 33" (text chunks by their key), for a fault that libpng found when it had read it.
std::string chunk_ending_at(const InputFile& in, std::size_t end) {
  std::size_t at = 8;
  while (at + 12 <= end) {
    const std::vector<uint8_t> header = in.read_at(at, 8);
    if (header.size() < 8) break;
    const std::size_t next = at + 12 + be32(header, 0);
    if (next == end) {
      const std::string type(header.begin() + 4, header.end());
      std::string words = "the " + type + " chunk";
      if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
        const std::vector<uint8_t> key = in.read_at(at + 8, std::min<std::size_t>(79, next - 12 - at));
        const auto nul = std::find(key.begin(), key.end(), uint8_t{0});
        words += " \"" + std::string(key.begin(), nul) + "\"";
      }
      return words + " at byte " + std::to_string(at);
    }
    at = next;
  }
  return "a chunk";
}

// The 16-bit sample at p is an 8-bit value times 257, as a paint program widens 8 bits.
bool exact_wide(const uint8_t* p) { return p[0] == p[1]; }

std::string hex_samples(const uint8_t* p, int samples, int bytes) {
  std::string out = "#";
  char digits[8];
  for (int i = 0; i < samples * bytes; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", p[i]);
    out += digits;
  }
  return out;
}

// The palette and text chunks, and every pixel as colours; throws Error naming the place of a
// pixel that has no colour: an index past the palette, or 16-bit samples that are no 8-bit
// colour.
void take_pixels(png_structp png, png_infop info, const PngRows& rows, const std::string& path,
                 ColourImage& image) {
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count))
    for (int i = 0; i < count; ++i)
      image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  png_textp texts = nullptr;
  int text_count = 0;
  png_get_text(png, info, &texts, &text_count);
  for (int i = 0; i < text_count; ++i)
    image.text.emplace(texts[i].key, texts[i].text ? std::string(texts[i].text) : std::string());

  image.width = static_cast<int>(rows.width);
  image.height = static_cast<int>(rows.height);
  const std::size_t pixels = static_cast<std::size_t>(rows.width) * rows.height;
  image.pixels.resize(pixels);
  const auto place = [&](std::size_t at) {
    return tr("%s: pixel (%s, %s)",
              {path, std::to_string(at % rows.width), std::to_string(at / rows.width)});
  };
  if (!rows.indexed) {
    const int bytes = rows.wide ? 2 : 1;
    for (std::size_t at = 0; at < pixels; ++at) {
      const uint8_t* p = rows.data.data() + at / rows.width * rows.row_bytes + at % rows.width * 4 * bytes;
      if (rows.wide && !(exact_wide(p) && exact_wide(p + 2) && exact_wide(p + 4) && exact_wide(p + 6)))
        throw Error(tr("%s has the 16-bit colour %s (alpha %s), which is none of the 8-bit "
                       "colours times 257: save the sheet at 8 bits, or widen its colours exactly",
                       {place(at), hex_samples(p, 3, 2), hex_samples(p + 6, 1, 2).substr(1)}));
      image.pixels[at] = {p[0], p[bytes], p[2 * bytes], p[3 * bytes]};
    }
    return;
  }
  png_bytep alpha = nullptr;
  int alpha_count = 0;
  png_get_tRNS(png, info, &alpha, &alpha_count, nullptr);
  image.indices.resize(pixels);
  for (std::size_t at = 0; at < pixels; ++at) {
    const uint8_t i = rows.data[at / rows.width * rows.row_bytes + at % rows.width];
    if (i >= image.palette.size())
      throw Error(tr("%s has colour index %s, past the palette's %s entries",
                     {place(at), std::to_string(i), std::to_string(image.palette.size())}));
    image.indices[at] = i;
    Rgba& c = image.pixels[at];
    c = {image.palette[i].red, image.palette[i].green, image.palette[i].blue, 255};
    if (i < alpha_count) c.alpha = alpha[i];
  }
}

}  // namespace

ColourImage read_colour_png(const std::string& path) {
  const InputFile in(path);
  const std::vector<uint8_t> signature = in.read_at(0, 8);
  if (signature.size() < 8 || png_sig_cmp(signature.data(), 0, 8) != 0)
    throw Error(tr("%s: not a PNG file", {path}));
  if (in.size() > max_png_bytes)
    throw Error(tr("%s: %s bytes is more than a PNG sheet of %s x %s needs",
                   {path, std::to_string(in.size()), std::to_string(max_side), std::to_string(max_side)}));

  PngContext context;
  context.in = &in;
  ReadStruct read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
  read.info = read.png ? png_create_info_struct(read.png) : nullptr;
  if (!read.info) throw Error(tr("%s: out of memory", {path}));
  png_set_read_fn(read.png, &context, on_read);
  // A damaged chunk stops the read, whatever it holds: left to itself libpng would drop a
  // damaged text chunk, and with it a setting, without a word.
  png_set_crc_action(read.png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
  PngRows rows;
  if (!read_rows_guarded(read.png, read.info, in.size(), rows)) {
    const std::string message = context.message;
    if (message.ends_with("CRC error"))
      throw Error(tr("%s: bad PNG: %s is damaged (its CRC does not match)",
                     {path, chunk_ending_at(in, context.read_offset)}));
    throw Error(tr("%s: bad PNG: %s", {path, message}));
  }
  // A setting that libpng passed over would be missed later as if it were not there.
  for (const PngContext::Warning& w : context.warnings) {
    const std::string chunk = chunk_ending_at(in, w.offset);
    if (chunk.find(" \"bfnt-") == std::string::npos) continue;
    if (w.message.ends_with("truncated"))  // its text is longer than libpng takes
      throw Error(tr("%s: bad PNG: %s is too large: libpng reads at most %s bytes of a text "
                     "chunk, and passed it over",
                     {path, chunk, std::to_string(png_get_chunk_malloc_max(read.png))}));
    throw Error(tr("%s: bad PNG: %s could not be read (%s)", {path, chunk, w.message}));
  }
  switch (rows.fault) {
    case PngRows::Fault::none: break;
    case PngRows::Fault::too_large:
      throw Error(tr("%s: picture of %s x %s is too large (at most %s x %s)",
                     {path, std::to_string(rows.width), std::to_string(rows.height),
                      std::to_string(max_side), std::to_string(max_side)}));
    case PngRows::Fault::too_large_for_file:
      throw Error(tr("%s: its header claims %s x %s pixels, more than its %s bytes can hold",
                     {path, std::to_string(rows.width), std::to_string(rows.height),
                      std::to_string(in.size())}));
  }
  ColourImage image;
  take_pixels(read.png, read.info, rows, path, image);
  return image;
}

}  // namespace bfnt
