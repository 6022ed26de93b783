#pragma once
// The one process-wide store of shared rendering resources: atlases, meshes, shaders and
// materials found by a text key, plus weak references to every scene root. Factories look a key
// up and build and add only on a miss, so one resource serves every node and view. Every key
// begins with the GL context id in decimal and "|" (the program draws into one context and
// passes 0); resources read from assets carry the asset manager's id next.
//
// A periodic sweep, run inside every add, drops one map's resources that nobody but the cache
// holds: one map per 256 insertions, in the cycle atlases, shaders, materials, roots, meshes.
//
// Thread safety: every member function may be called from any thread; the maps, the root list
// and the two counts are guarded by `mutex_`. The resource id counter is atomic. Cached resources
// themselves are not synchronised: they make and use their GL objects on the GL thread only.
// The GL thread is the one that last called `releaseGlResources` (the rendering thread calls it
// after creating its context). A resource that an add drops (by the sweep or by replacing its
// key) on another thread may own GL objects, so it is queued and destroyed by the GL thread in
// `releaseQueuedGlResources`, never without the context. Before any thread has claimed the
// context, dropped resources die where they are dropped.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brisel {

class Atlas;
class Mesh;
class Shader;
class Material;
class Node;

class Cache {
  public:
    // Number of cached entries per kind, for the drawing statistics.
    struct Counts {
        size_t atlases = 0;
        size_t meshes = 0;
        size_t shaders = 0;
        size_t materials = 0;
        size_t roots = 0;
    };

    // A sweep runs on every insertion whose count is a multiple of this.
    static constexpr int kSweepInterval = 256;

    Cache() = default;
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The process-wide cache, made on first use (thread-safe).
    static std::shared_ptr<Cache>& instance();

    // A number unique within the run: the counter's current value, which then advances by one.
    // Asset managers, atlases and shaders take theirs when they are made.
    static std::uint64_t takeId();

    // Count the insertion and run the periodic sweep, then store under the key, replacing any
    // earlier entry of that key.
    void addAtlas(const std::string& key, std::shared_ptr<Atlas> atlas);
    void addMesh(const std::string& key, std::shared_ptr<Mesh> mesh);
    void addShader(const std::string& key, std::shared_ptr<Shader> shader);
    void addMaterial(const std::string& key, std::shared_ptr<Material> material);

    // Empty when the key is absent. Lookups do not count towards the sweep.
    std::shared_ptr<Atlas> getAtlas(const std::string& key) const;
    std::shared_ptr<Mesh> getMesh(const std::string& key) const;
    std::shared_ptr<Shader> getShader(const std::string& key) const;
    std::shared_ptr<Material> getMaterial(const std::string& key) const;

    // Appends a weak reference to a scene root (duplicates allowed; not counted as an insertion).
    void addRoot(const std::shared_ptr<Node>& root);

    // Called on the thread of a newly created GL context before it renders: every cached
    // resource forgets its GL objects (they belonged to the lost context) and rebuilds them
    // lazily. The calling thread becomes the GL thread.
    void releaseGlResources();
    // How many times releaseGlResources ran: GL objects kept outside the cache were made in
    // another context when it changed since they were made.
    uint64_t glGeneration() const { return glGeneration_.load(std::memory_order_acquire); }

    // Called by the GL thread, with its context current, once per frame: destroys the resources
    // that adds on other threads dropped.
    void releaseQueuedGlResources();

    Counts counts() const;
    // Resources waiting for the GL thread.
    size_t queuedForRelease() const;

  private:
    // Resources taken out of the maps, to be destroyed outside the lock.
    struct Dropped {
        std::vector<std::shared_ptr<Atlas>> atlases;
        std::vector<std::shared_ptr<Mesh>> meshes;
        std::vector<std::shared_ptr<Shader>> shaders;
        std::vector<std::shared_ptr<Material>> materials;

        void append(Dropped&& other);
        size_t size() const { return atlases.size() + meshes.size() + shaders.size() + materials.size(); }
    };

    template <class T>
    using Map = std::unordered_map<std::string, std::shared_ptr<T>>;

    template <class T>
    void add(Map<T>& map, std::vector<std::shared_ptr<T>> Dropped::*dropped, const std::string& key,
             std::shared_ptr<T> value);
    template <class T>
    std::shared_ptr<T> get(const Map<T>& map, const std::string& key) const;

    // Counts an insertion and sweeps when its turn has come. Needs `mutex_`.
    void countInsertionLocked(Dropped& dropped);
    // Makes the calling thread the GL thread and resets the GL names of the cached and queued
    // resources. Needs `mutex_`.
    void releaseResourcesLocked();
    // Destroys here or queues for the GL thread (see the thread contract). Without `mutex_`.
    void dispose(Dropped&& dropped);

    Map<Atlas> atlases_;
    Map<Mesh> meshes_;
    Map<Shader> shaders_;
    Map<Material> materials_;
    std::list<std::weak_ptr<Node>> roots_;
    mutable std::mutex mutex_;
    int32_t insertions_ = 0;
    int32_t sweepIndex_ = 0;
    std::thread::id glThread_;  // none until a thread claims the context
    std::atomic<uint64_t> glGeneration_{0};
    Dropped queued_;  // waiting for the GL thread
};

}  // namespace brisel
