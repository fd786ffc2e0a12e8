/*
 * Encodes a picture to PNG in memory through WIC, and writes bytes to a file by way of a partial
 * file beside it. The functions report failure as text, and an empty string means success.
 * encode_png repacks the pixels, runs them through an encoder that writes to a memory stream, then
 * copies the stream's bytes out; file_target_problem checks a path without touching it, and
 * write_file does the writing.
 */
#include "win/wic_png.h"

#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include <cstdio>
#include <system_error>

#include "host/screen.h"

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
  // For calls that store a new pointer. It does not release one already held, so use it once per
  // object.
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

// Call it straight after the failed call, before another Windows call can change the last error.
std::string last_error_text(const char* step) {
  return hresult_text(step, HRESULT_FROM_WIN32(GetLastError()));
}

}  // namespace

std::string encode_png(std::span<const uint32_t> picture, std::vector<uint8_t>& png) {
  constexpr UINT width = host::picture_width;
  constexpr UINT height = host::picture_height;
  if (picture.size() < host::picture_pixels) return "picture size does not match its pixels";
  // Three bytes a pixel with no padding between rows: 0x00112233 becomes 33 22 11, and the top
  // byte is dropped.
  std::vector<uint8_t> bgr(host::picture_pixels * 3);
  for (std::size_t i = 0; i < host::picture_pixels; ++i) {
    // 24-bit BGR, the order WIC's pixel format names byte by byte.
    bgr[i * 3 + 0] = static_cast<uint8_t>(picture[i]);
    bgr[i * 3 + 1] = static_cast<uint8_t>(picture[i] >> 8);
    bgr[i * 3 + 2] = static_cast<uint8_t>(picture[i] >> 16);
  }

  Com<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
  if (FAILED(hr)) return hresult_text("the imaging component", hr);
  // The encoder writes into memory that the stream owns and frees.
  Com<IStream> stream;
  if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.out()))) {
    return hresult_text("a stream", hr);
  }
  // Locals are destroyed in reverse order, so the frame goes before its encoder and the encoder
  // before the stream it writes to.
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(hr = encoder->CreateNewFrame(frame.out(), nullptr)) ||
      FAILED(hr = frame->Initialize(nullptr)) || FAILED(hr = frame->SetSize(width, height)) ||
      FAILED(hr = frame->SetPixelFormat(&format))) {
    return hresult_text("the PNG encoder", hr);
  }
  // SetPixelFormat may put the nearest format it supports into format instead of failing. The rows
  // below are packed as BGR, so any other format has to stop here.
  if (format != GUID_WICPixelFormat24bppBGR) return hresult_text("the pixel format", E_FAIL);
  // The row stride is width * 3 bytes, 1920 for 640 pixels. The frame must be committed before the
  // encoder, and the PNG is complete only after both.
  if (FAILED(hr = frame->WritePixels(height, width * 3, static_cast<UINT>(bgr.size()), bgr.data())) ||
      FAILED(hr = frame->Commit()) || FAILED(hr = encoder->Commit())) {
    return hresult_text("encoding", hr);
  }
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  // The length comes from Stat because the memory block can be larger than the data in it.
  // STATFLAG_NONAME leaves out the name, which would have to be freed.
  if (FAILED(hr = stream->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(hr = GetHGlobalFromStream(stream.get(), &memory))) {
    return hresult_text("reading the encoded picture", hr);
  }
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
  if (bytes == nullptr) return last_error_text("reading the encoded picture");
  // Copied while locked, since the memory goes away with the stream.
  png.assign(bytes, bytes + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return {};
}

std::string file_target_problem(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // A path where nothing exists yet passes both checks and goes on to its folder.
  if (std::filesystem::is_directory(status)) return "it is a folder, not a regular file; left as it is";
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "it is not a regular file; left as it is";
  }
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::exists(folder, ec)) {
    return "its folder " + folder.string() + " cannot be used: there is no such folder";
  }
  if (!std::filesystem::is_directory(folder, ec)) return "its folder " + folder.string() + " is not a folder";
  return {};
}

std::string write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::filesystem::path partial = path;
  partial += L".partial";
  // CREATE_ALWAYS empties a partial file left from before, and share mode 0 keeps others from
  // opening it meanwhile.
  const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error_text("opening the file");
  DWORD written = 0;
  const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                               nullptr) && written == bytes.size();
  std::string error = whole ? std::string() : last_error_text("writing");
  // Closed before the move, since a file open without sharing cannot be renamed. A failed close
  // counts as a failed write, but does not replace an earlier error.
  if (!CloseHandle(file) && error.empty()) error = last_error_text("writing");
  if (error.empty() &&
      !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error_text("putting the file in place");
  }
  // The error text is already made, so a failure here cannot change what is reported.
  if (!error.empty()) DeleteFileW(partial.c_str());
  return error;
}

}  // namespace zav::win
