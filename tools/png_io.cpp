#include "png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "input_file.h"

namespace bfnt {

namespace {

// libpng reports faults by longjmp; the message is kept here for the Error thrown afterwards.
struct PngContext {
  std::vector<uint8_t>* out = nullptr;  // writing: the encoded file
  const InputFile* in = nullptr;        // reading
  std::size_t read_offset = 0;
  char message[256] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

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
  if (!ok) throw Error(path + ": cannot encode PNG: " + context.message);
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
  if (!ok) throw Error(path + ": cannot encode PNG: " + context.message);
  write_file_atomically(path, encoded);
}

ColourImage read_colour_png(const std::string& path) {
  const InputFile in(path);
  const std::vector<uint8_t> signature = in.read_at(0, 8);
  if (signature.size() < 8 || png_sig_cmp(signature.data(), 0, 8) != 0)
    throw Error(path + ": not a PNG file");
  if (in.size() > max_png_bytes)
    throw Error(path + ": " + std::to_string(in.size()) + " bytes is more than a PNG sheet of " +
                std::to_string(max_side) + " x " + std::to_string(max_side) + " needs");

  ColourImage image;
  std::vector<uint8_t> data;
  std::vector<png_bytep> rows;
  PngContext context;
  context.in = &in;
  enum class Fault { none, libpng, too_large, too_large_for_file, bad_index };
  // Written between setjmp and a possible longjmp: volatile keeps their values across it.
  volatile Fault fault = Fault::none;
  volatile long bad_at = 0;
  volatile png_uint_32 claimed_width = 0, claimed_height = 0;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw Error(path + ": out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    fault = Fault::libpng;
  } else {
    png_set_read_fn(png, &context, on_read);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    claimed_width = width;
    claimed_height = height;
    const std::size_t stored_row_bytes = png_get_rowbytes(png, info) + 1;  // with its filter byte
    if (width > max_side || height > max_side) {
      fault = Fault::too_large;
    } else if (stored_row_bytes * height > in.size() * max_deflate_ratio) {
      fault = Fault::too_large_for_file;  // before any allocation the header would drive
    } else {
      // Indexed: one index a byte, the colours looked up below. Anything else: libpng turns it
      // into 8-bit RGBA (grey to RGB, a tRNS colour to alpha 0, no alpha to opaque).
      if (indexed) {
        png_set_packing(png);
      } else {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      }
      png_set_interlace_handling(png);
      png_read_update_info(png, info);
      image.width = static_cast<int>(width);
      image.height = static_cast<int>(height);
      const std::size_t row_bytes = png_get_rowbytes(png, info);
      data.resize(row_bytes * height);
      for (png_uint_32 y = 0; y < height; ++y) rows.push_back(data.data() + y * row_bytes);
      png_read_image(png, rows.data());
      png_read_end(png, info);  // text after the image data lands in the same info

      png_colorp colours = nullptr;
      int count = 0;
      if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i)
          image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
      png_textp texts = nullptr;
      int text_count = 0;
      png_get_text(png, info, &texts, &text_count);
      for (int i = 0; i < text_count; ++i)
        image.text[texts[i].key] = texts[i].text ? std::string(texts[i].text) : std::string();

      const std::size_t pixels = static_cast<std::size_t>(width) * height;
      image.pixels.resize(pixels);
      if (indexed) {
        png_bytep alpha = nullptr;
        int alpha_count = 0;
        png_get_tRNS(png, info, &alpha, &alpha_count, nullptr);
        image.indices.resize(pixels);
        for (png_uint_32 y = 0; y < height; ++y)
          for (png_uint_32 x = 0; x < width; ++x) {
            const uint8_t i = data[y * row_bytes + x];
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            image.indices[at] = i;
            if (i >= image.palette.size()) {
              if (fault == Fault::none) {
                fault = Fault::bad_index;
                bad_at = static_cast<long>(at);
              }
              continue;
            }
            Rgba& c = image.pixels[at];
            c = {image.palette[i].red, image.palette[i].green, image.palette[i].blue, 255};
            if (i < alpha_count) c.alpha = alpha[i];
          }
      } else {
        for (std::size_t at = 0; at < pixels; ++at) {
          const uint8_t* p = data.data() + at / width * row_bytes + at % width * 4;
          image.pixels[at] = {p[0], p[1], p[2], p[3]};
        }
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  switch (fault) {
    case Fault::none: break;
    case Fault::libpng: throw Error(path + ": bad PNG: " + context.message);
    case Fault::too_large:
      throw Error(path + ": picture of " + std::to_string(claimed_width) + " x " +
                  std::to_string(claimed_height) + " is too large (at most " +
                  std::to_string(max_side) + " x " + std::to_string(max_side) + ")");
    case Fault::too_large_for_file:
      throw Error(path + ": its header claims " + std::to_string(claimed_width) + " x " +
                  std::to_string(claimed_height) + " pixels, more than its " +
                  std::to_string(in.size()) + " bytes can hold");
    case Fault::bad_index:
      throw Error(path + ": pixel (" + std::to_string(bad_at % image.width) + ", " +
                  std::to_string(bad_at / image.width) + ") has colour index " +
                  std::to_string(image.indices[static_cast<std::size_t>(bad_at)]) +
                  ", past the palette's " + std::to_string(image.palette.size()) + " entries");
  }
  return image;
}

}  // namespace bfnt
