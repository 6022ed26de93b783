#pragma once
// The waveform shapes (the meshes of a slice's row, see PcmDispSegment) the overview's bands share,
// under a text key. The cache holds them weakly: a shape lives as long as some segment node draws
// it. One lookup in 1000 first sweeps the entries whose shape is gone.
//
// Thread safety: every operation takes `mutex`; all callers run on the rendering thread.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brisel {
class Mesh;
}

namespace marqo {

class PcmTextureCache {
  public:
    // Lookups between two sweeps.
    static constexpr int kPurgeEvery = 1000;

    // The live shape of that key; empty when absent or expired.
    std::shared_ptr<brisel::Mesh> find(const std::string& key);
    // Replaces any entry of that key.
    void insert(const std::string& key, const std::shared_ptr<brisel::Mesh>& shape);
    void clear();
    // Entries, expired ones not yet swept included (for tests).
    size_t size();

  private:
    std::mutex mutex;
    int lookups = 0;
    std::unordered_map<std::string, std::weak_ptr<brisel::Mesh>> entries;
};

}  // namespace marqo
