/*
 * Writes a picture as a PNG through a chain of WIC objects: the factory makes a stream on a
 * temporary file, an encoder on that stream, and one frame that takes the pixels. Only a fully
 * committed file is renamed over the target, so a failed run leaves an earlier picture there as it
 * was. The Com wrapper releases each object on every return path. png_screenshot packs the path
 * into a sink that calls write_png later, and screenshot_target_problem can be asked beforehand.
 */
#include "win/wic_png.h"

#include <windows.h>
#include <wincodec.h>

#include <vector>

#include "host/picture_scaling.h"

namespace zav::win {

namespace {

// A COM pointer that releases itself.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // For calls that store a new reference. Use it on an empty pointer only: a reference already
  // held would be overwritten without a Release.
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

std::string hresult_text(const char* step, HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, "%s failed (0x%08lX)", step, static_cast<unsigned long>(hr));
  return text;
}

}  // namespace

bool write_png(const std::filesystem::path& path, std::span<const uint32_t> picture,
               std::string& error) {
  constexpr UINT width = host::picture_width;
  constexpr UINT height = host::picture_height;
  std::vector<uint8_t> rgb(std::size_t(width) * height * 3);
  // The low byte of a pixel is blue and the top byte is dropped: 0x00112233 is stored as 33 22 11.
  // The picture must hold at least width * height pixels.
  for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
    // 24-bit BGR, the order WIC's pixel format names byte by byte.
    rgb[i * 3 + 0] = static_cast<uint8_t>(picture[i]);
    rgb[i * 3 + 1] = static_cast<uint8_t>(picture[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(picture[i] >> 16);
  }
  std::filesystem::path partial = path;
  partial += L".partial";

  const auto fail = [&](const char* step, HRESULT hr) {
    error = "cannot write " + path.string() + ": " + hresult_text(step, hr);
    return false;
  };
  // The inner block exists to release the WIC objects, and with them the open file, before the
  // rename below.
  bool written = false;
  {
    Com<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr)) return fail("the imaging component", hr);
    Com<IWICStream> stream;
    if (FAILED(hr = factory->CreateStream(stream.out()))) return fail("a stream", hr);
    if (FAILED(hr = stream->InitializeFromFilename(partial.c_str(), GENERIC_WRITE))) {
      return fail("opening the file", hr);
    }
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
        FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(hr = encoder->CreateNewFrame(frame.out(), nullptr)) ||
        FAILED(hr = frame->Initialize(nullptr)) || FAILED(hr = frame->SetSize(width, height)) ||
        FAILED(hr = frame->SetPixelFormat(&format))) {
      DeleteFileW(partial.c_str());
      return fail("the PNG encoder", hr);
    }
    // SetPixelFormat writes back the format the encoder will really use. With another one,
    // WritePixels would misread the BGR bytes.
    if (format != GUID_WICPixelFormat24bppBGR) {
      DeleteFileW(partial.c_str());
      return fail("the pixel format", E_FAIL);
    }
    // A row is width * 3 bytes with no padding. The frame has to be committed before the encoder
    // that contains it.
    if (FAILED(hr = frame->WritePixels(height, width * 3, static_cast<UINT>(rgb.size()), rgb.data())) ||
        FAILED(hr = frame->Commit()) || FAILED(hr = encoder->Commit())) {
      DeleteFileW(partial.c_str());
      return fail("writing", hr);
    }
    written = true;
  }  // the stream is closed here
  if (written && !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(partial.c_str());
    return fail("putting the file in place", HRESULT_FROM_WIN32(GetLastError()));
  }
  return true;
}

std::string screenshot_target_problem(const std::filesystem::path& path) {
  // The error_code overloads report a failed query as false instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  // A bare file name such as shot.png has no parent, so the current folder is tested.
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, ec)) return "there is no folder " + folder.string();
  return {};
}

host::ScreenshotSink png_screenshot(const std::filesystem::path& path) {
  // The path is captured by value because the sink outlives this call.
  return [path](std::span<const uint32_t> picture, std::string& error) {
    return write_png(path, picture, error);
  };
}

}  // namespace zav::win
