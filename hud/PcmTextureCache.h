#pragma once
// The waveform textures (the lit pixels of a slice's row, see PcmDispSegment) the overview's bands
// share, under a text key. The cache holds them weakly: a texture lives as long as some segment
// node draws it. One lookup in 1000 first sweeps the entries whose texture is gone.
//
// Thread safety: every operation takes `mutex`; all callers run on the rendering thread.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brisel {
class Texture;
}

namespace marqo {

class PcmTextureCache {
  public:
    // Lookups between two sweeps.
    static constexpr int kPurgeEvery = 1000;

    // The live texture of that key; empty when absent or expired.
    std::shared_ptr<brisel::Texture> find(const std::string& key);
    // Replaces any entry of that key.
    void insert(const std::string& key, const std::shared_ptr<brisel::Texture>& texture);
    void clear();
    // Entries, expired ones not yet swept included (for tests).
    size_t size();

  private:
    std::mutex mutex;
    int lookups = 0;
    std::unordered_map<std::string, std::weak_ptr<brisel::Texture>> entries;
};

}  // namespace marqo
