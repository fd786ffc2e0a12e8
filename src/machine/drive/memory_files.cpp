// Drive A: on files held in memory: a flat root, read from a copy the machine keeps.
#include <algorithm>
#include <cstring>

#include "machine/firmware/dos_files.h"
#include "machine/drive/drive_files.h"

namespace zav::machine {
namespace {

class MemoryReader final : public DriveFile {
 public:
  explicit MemoryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    const std::size_t n = std::min(out.size(), bytes_.size() - position_);
    // An empty file or an empty read may come with null pointers, which memcpy must not see.
    if (n > 0) std::memcpy(out.data(), bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  uint64_t size() const override { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

DriveLookup open_memory_file(std::span<const MemoryFile> files, const std::vector<std::string>& names) {
  if (names.size() != 1) return {nullptr, dos_error::path_not_found};
  const auto found = std::find_if(files.begin(), files.end(), [&](const MemoryFile& file) {
    return ascii_upper(file.name) == names.front();
  });
  if (found == files.end()) return {nullptr, dos_error::file_not_found};
  return {std::make_unique<MemoryReader>(found->bytes), 0};
}

}  // namespace zav::machine
