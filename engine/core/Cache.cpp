/*
 * Shares atlases, meshes, shaders and materials by string key and tracks scene roots weakly, all
 * under one mutex. Insertions drive a periodic sweep that takes out entries of one kind held by
 * nobody else. What leaves a map is collected in a Dropped and goes to `dispose`, which lets it
 * die outside the lock or queues it for the GL thread. `releaseGlResources` makes its calling
 * thread the GL thread and has resources forget their handles after a lost context;
 * `releaseQueuedGlResources` later empties the queue on that thread.
 */
#include "engine/core/Cache.h"

#include "engine/assets/ResourceId.h"
#include "engine/core/Shader.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/Node.h"

namespace brisel {
namespace {

// A use count of 1 means the map is the sole owner. The caller holds the cache's lock, so `get`
// cannot hand out another copy between the test and the erase. Entries are moved to `out` because
// destroying them here would run destructors under the lock.
template <class T>
void sweepMap(std::unordered_map<std::string, std::shared_ptr<T>>& map,
              std::vector<std::shared_ptr<T>>& out) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.use_count() == 1) {
            out.push_back(std::move(it->second));
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

template <class T>
void appendAll(std::vector<T>& to, std::vector<T>& from) {
    for (auto& item : from) to.push_back(std::move(item));
    from.clear();
}

}  // namespace

Cache::~Cache() = default;

// Returns the pointer by reference, so assigning to the result replaces the shared cache for later
// callers.
std::shared_ptr<Cache>& Cache::instance() {
    static std::shared_ptr<Cache> cache = std::make_shared<Cache>();
    return cache;
}

std::uint64_t Cache::takeId() {
    return takeResourceId();
}

void Cache::Dropped::append(Dropped&& other) {
    appendAll(atlases, other.atlases);
    appendAll(meshes, other.meshes);
    appendAll(shaders, other.shaders);
    appendAll(materials, other.materials);
}

// The sweep runs before the insertion, so the new entry cannot be swept by its own call. On a
// duplicate key the new value wins and the old one leaves through `dropped`. `try_emplace` gets a
// copy, which leaves `value` intact for that replacement. `dispose` takes the mutex itself and
// therefore has to follow the locked block.
template <class T>
void Cache::add(Map<T>& map, std::vector<std::shared_ptr<T>> Dropped::*droppedOfKind, const std::string& key,
                std::shared_ptr<T> value) {
    Dropped dropped;
    {
        std::lock_guard lock(mutex_);
        countInsertionLocked(dropped);
        auto [it, inserted] = map.try_emplace(key, value);
        if (!inserted) {
            (dropped.*droppedOfKind).push_back(std::move(it->second));
            it->second = std::move(value);
        }
    }
    dispose(std::move(dropped));
}

// The copy is made under the lock, so a later sweep sees a second owner and spares the entry. A
// missing key gives null.
template <class T>
std::shared_ptr<T> Cache::get(const Map<T>& map, const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

void Cache::addAtlas(const std::string& key, std::shared_ptr<Atlas> atlas) {
    add(atlases_, &Dropped::atlases, key, std::move(atlas));
}
void Cache::addMesh(const std::string& key, std::shared_ptr<Mesh> mesh) {
    add(meshes_, &Dropped::meshes, key, std::move(mesh));
}
void Cache::addShader(const std::string& key, std::shared_ptr<Shader> shader) {
    add(shaders_, &Dropped::shaders, key, std::move(shader));
}
void Cache::addMaterial(const std::string& key, std::shared_ptr<Material> material) {
    add(materials_, &Dropped::materials, key, std::move(material));
}

std::shared_ptr<Atlas> Cache::getAtlas(const std::string& key) const {
    return get(atlases_, key);
}
std::shared_ptr<Mesh> Cache::getMesh(const std::string& key) const {
    return get(meshes_, key);
}
std::shared_ptr<Shader> Cache::getShader(const std::string& key) const {
    return get(shaders_, key);
}
std::shared_ptr<Material> Cache::getMaterial(const std::string& key) const {
    return get(materials_, key);
}

void Cache::addRoot(const std::shared_ptr<Node>& root) {
    std::lock_guard lock(mutex_);
    roots_.push_back(root);
}

// Needs the lock held. Each kSweepInterval-th insertion, replacements included, cleans one kind,
// which keeps a single call short: index 1 takes atlases, 2 shaders, 3 materials, 4 roots, and 5 %
// 5 = 0 falls to the meshes.
void Cache::countInsertionLocked(Dropped& dropped) {
    ++insertions_;
    if (insertions_ % kSweepInterval != 0) return;
    ++sweepIndex_;
    switch (sweepIndex_ % 5) {
        case 1:
            sweepMap(atlases_, dropped.atlases);
            break;
        case 2:
            sweepMap(shaders_, dropped.shaders);
            break;
        case 3:
            sweepMap(materials_, dropped.materials);
            break;
        case 4:
            // Only weak pointers go here, so no node is destroyed under the lock and nothing needs
            // to pass through `dropped`.
            roots_.remove_if([](const std::weak_ptr<Node>& root) { return root.expired(); });
            break;
        default:
            sweepMap(meshes_, dropped.meshes);
            break;
    }
}

// `dropped` refers to the caller's object: whatever is not moved to the queue is destroyed when
// the caller lets go of it. A default thread id means that no thread has claimed the context yet.
void Cache::dispose(Dropped&& dropped) {
    if (dropped.size() == 0) return;
    {
        std::lock_guard lock(mutex_);
        if (glThread_ != std::thread::id() && glThread_ != std::this_thread::get_id()) {
            queued_.append(std::move(dropped));
            return;
        }
    }
    // On the GL thread, or before any thread claimed the context: `dropped` dies here, outside
    // the lock, since a destructor may reach the cache again.
}

void Cache::releaseGlResources() {
    glGeneration_.fetch_add(1, std::memory_order_acq_rel);
    std::vector<std::shared_ptr<Node>> liveRoots;
    {
        std::lock_guard lock(mutex_);
        releaseResourcesLocked();
        for (const auto& root : roots_)
            if (auto node = root.lock()) liveRoots.push_back(std::move(node));
    }
    // The scene trees last, outside the lock: a tree whose last other owner lets go meanwhile is
    // destroyed here, and nodes never reach the cache's maps.
    for (const auto& root : liveRoots) root->releaseGlResources();
}

void Cache::releaseResourcesLocked() {
    // From here on, resources dropped on other threads are queued, and only this thread can empty
    // the queue.
    glThread_ = std::this_thread::get_id();
    // In this order: atlases, meshes, shaders, then the scene trees of the live roots (materials
    // own no GL objects). Resources queued for release belonged to the lost context too, so they
    // forget their objects in the same way before the next frame destroys them.
    for (auto& [key, atlas] : atlases_)
        if (atlas) atlas->releaseTexBuffer();
    for (auto& atlas : queued_.atlases)
        if (atlas) atlas->releaseTexBuffer();
    for (auto& [key, mesh] : meshes_)
        if (mesh) mesh->resetGlHandles();
    for (auto& mesh : queued_.meshes)
        if (mesh) mesh->resetGlHandles();
    for (auto& [key, shader] : shaders_) shader->resetGlHandles();
    for (auto& shader : queued_.shaders) shader->resetGlHandles();
}

// The queue is moved into a local declared outside the locked block, so the resources are
// destroyed after the mutex is released. On another thread the call returns and leaves the queue
// as it is.
void Cache::releaseQueuedGlResources() {
    Dropped queued;
    {
        std::lock_guard lock(mutex_);
        if (glThread_ != std::this_thread::get_id()) return;
        queued = std::move(queued_);
        queued_ = Dropped();
    }
}

// Roots whose node is already gone are still counted until a sweep reaches them.
Cache::Counts Cache::counts() const {
    std::lock_guard lock(mutex_);
    return {atlases_.size(), meshes_.size(), shaders_.size(), materials_.size(), roots_.size()};
}

size_t Cache::queuedForRelease() const {
    std::lock_guard lock(mutex_);
    return queued_.size();
}

}  // namespace brisel
