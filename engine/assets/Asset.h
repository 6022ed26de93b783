#pragma once
// One opened asset file: read whole or field by field.
//
// Thread safety: an asset is used by one thread at a time; distinct assets are independent.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace brisel {

class Asset {
  public:
    virtual ~Asset() = default;
    // Reads up to `n` bytes from where the previous read ended; returns the bytes delivered
    // (fewer at the end of the data).
    virtual size_t read(char* buffer, size_t n) = 0;
    // The rest of the content (all of it on first use).
    virtual std::string readAll() = 0;
    // The content length in bytes, measured when the asset was opened.
    virtual size_t size() const = 0;
};

// The asset read from a file of the asset folder.
class Win32Asset : public Asset {
  public:
    // Opens `path` for reading from the start; throws FileNotFound with that path on failure.
    Win32Asset(const std::filesystem::path& path, size_t size);

    size_t read(char* buffer, size_t n) override;
    std::string readAll() override;
    size_t size() const override { return size_; }

  private:
    std::ifstream stream_;
    std::filesystem::path path_;
    size_t size_;
};

}  // namespace brisel
