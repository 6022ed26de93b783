#include "engine/core/Cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Shader.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::standIn;

// A shader that pretends to have been built, and tells on which thread it died.
class FakeShader : public Shader {
  public:
    // diedOn may be null when a test does not care. Otherwise it has to outlive the shader, as the
    // destructor writes through it.
    explicit FakeShader(std::thread::id* diedOn = nullptr) : Shader("fake"), diedOn_(diedOn) {}
    ~FakeShader() override {
        if (diedOn_) *diedOn_ = std::this_thread::get_id();
        program_ = 0;  // never a real program: nothing for the base to delete
    }
    // Gives the shader a program name without any GL call, so a reset becomes visible.
    void pretendBuilt(unsigned name) { program_ = name; }
    void setupRender(const std::shared_ptr<RenderingState>&, const Matrix4f&) override {}
    void finishRender() override {}
    std::string vertexSource() override { return {}; }
    std::string fragmentSource() override { return {}; }

  private:
    std::thread::id* diedOn_;
};

// Adds `n` insertions that leave nothing behind for a sweep: new keys for a mesh the test keeps.
void insertHeld(Cache& cache, int n) {
    // The static pointer is a second owner beside the cache, so a sweep never drops these meshes.
    // The serial number runs on across tests and keeps every key new. Neither is guarded by a
    // lock, so this is called from one thread at a time.
    static const std::shared_ptr<Mesh> held = standIn<Mesh>();
    static int serial = 0;
    for (int i = 0; i < n; ++i) cache.addMesh("0|held" + std::to_string(++serial), held);
}

TEST(Cache, FindsByKeyAndReplacesUnderTheSameKey) {
    Cache cache;
    auto first = std::make_shared<FakeShader>(), second = std::make_shared<FakeShader>();
    EXPECT_EQ(cache.getShader("0|1|files:a.vert|a.frag"), nullptr);
    cache.addShader("0|1|files:a.vert|a.frag", first);
    EXPECT_EQ(cache.getShader("0|1|files:a.vert|a.frag"), first);
    EXPECT_EQ(cache.getShader("1|1|files:a.vert|a.frag"), nullptr);  // another context id

    // With the test's own pointer reset, the map is the last owner, and replacing the entry has to
    // destroy the first shader.
    std::weak_ptr<Shader> watchFirst = first;
    first.reset();
    cache.addShader("0|1|files:a.vert|a.frag", second);
    EXPECT_EQ(cache.getShader("0|1|files:a.vert|a.frag"), second);
    EXPECT_TRUE(watchFirst.expired());  // the map released the replaced shader
    EXPECT_EQ(cache.counts().shaders, 1u);
}

TEST(Cache, KindsHaveTheirOwnMaps) {
    Cache cache;
    cache.addAtlas("0|k", standIn<Atlas>());
    cache.addMaterial("0|k", standIn<Material>());
    // The key is in use for an atlas and a material, yet the other kinds do not find it.
    EXPECT_EQ(cache.getMesh("0|k"), nullptr);
    EXPECT_EQ(cache.getShader("0|k"), nullptr);
    const Cache::Counts counts = cache.counts();
    EXPECT_EQ(counts.atlases, 1u);
    EXPECT_EQ(counts.materials, 1u);
    EXPECT_EQ(counts.meshes, 0u);
}

TEST(Cache, FirstSweepComesWithThe256thInsertionAndTreatsAtlases) {
    Cache cache;
    std::weak_ptr<void> orphan, lastOrphan;
    cache.addAtlas("0|orphan", standIn<Atlas>(&orphan));  // insertion 1, held by nobody else
    insertHeld(cache, 254);                               // insertions 2..255
    EXPECT_FALSE(orphan.expired());
    EXPECT_EQ(cache.counts().atlases, 1u);

    cache.addAtlas("0|last", standIn<Atlas>(&lastOrphan));  // insertion 256: sweep, then insert
    EXPECT_TRUE(orphan.expired());
    // Nobody else holds this atlas either; it survives only because the sweep ran before it was
    // inserted.
    EXPECT_FALSE(lastOrphan.expired());
    EXPECT_EQ(cache.getAtlas("0|orphan"), nullptr);
    EXPECT_NE(cache.getAtlas("0|last").use_count(), 0);
}

TEST(Cache, SweepsOneMapPerTurnInItsCycle) {
    Cache cache;
    std::weak_ptr<void> atlas, shader, material, mesh, heldAtlas;
    auto keptAtlas = standIn<Atlas>(&heldAtlas);  // still used, e.g. by a material
    cache.addAtlas("0|a", standIn<Atlas>(&atlas));
    cache.addAtlas("0|held", keptAtlas);
    cache.addShader("0|s", std::make_shared<FakeShader>());
    // The temporary pointer from the lookup is gone after this statement, so the cache alone owns
    // the shader.
    shader = std::weak_ptr<Shader>(cache.getShader("0|s"));
    cache.addMaterial("0|m", standIn<Material>(&material));
    cache.addMesh("0|n", standIn<Mesh>(&mesh));
    {
        // The node dies at the end of this block, so the cache must not keep roots alive. Its
        // entry still counts until the roots are swept, hence 2 before that turn and 1 after.
        auto root = standIn<Node>();
        cache.addRoot(root);
    }
    const auto liveRoot = standIn<Node>();
    cache.addRoot(liveRoot);

    struct Turn {
        const char* name;
        bool atlas, shader, material, roots, mesh;  // swept by this turn or before
    };
    const Turn turns[] = {
        {"atlases", true, false, false, false, false}, {"shaders", true, true, false, false, false},
        {"materials", true, true, true, false, false}, {"roots", true, true, true, true, false},
        {"meshes", true, true, true, true, true},
    };
    // Two atlases, one shader, one material and one mesh; adding a root does not count as an
    // insertion.
    int insertions = 5;
    for (const Turn& turn : turns) {
        // Fills up to the next sweep exactly: 256 - 5 = 251 insertions in the first turn and 256
        // in each later one. One more or less would move the checks off their turn.
        insertHeld(cache, Cache::kSweepInterval - insertions % Cache::kSweepInterval);
        insertions = 0;
        EXPECT_EQ(atlas.expired(), turn.atlas) << turn.name;
        EXPECT_EQ(shader.expired(), turn.shader) << turn.name;
        EXPECT_EQ(material.expired(), turn.material) << turn.name;
        EXPECT_EQ(cache.counts().roots, turn.roots ? 1u : 2u) << turn.name;
        EXPECT_EQ(mesh.expired(), turn.mesh) << turn.name;
    }
    EXPECT_EQ(cache.getAtlas("0|held"), keptAtlas);  // held by someone: survives every sweep
}

TEST(Cache, ReleaseGlResourcesResetsShadersAndSkipsDeadRoots) {
    Cache cache;
    auto shader = std::make_shared<FakeShader>();
    shader->pretendBuilt(7);
    cache.addShader("0|s", shader);
    cache.addRoot(standIn<Node>());  // destroyed at once
    cache.releaseGlResources();
    // The program name set above is gone, and the reset does not mark the shader as failed.
    EXPECT_EQ(shader->program(), 0u);
    EXPECT_FALSE(shader->failed());
}

TEST(Cache, IdsNeverRepeatAcrossThreads) {
    std::vector<std::vector<std::uint64_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto& ids : taken)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 1000; ++i) ids.push_back(Cache::takeId());
        });
    for (auto& t : threads) t.join();
    std::set<std::uint64_t> all;
    for (const auto& ids : taken) {
        // Within one thread the ids must also rise, not merely differ.
        for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
        all.insert(ids.begin(), ids.end());
    }
    // The set drops duplicates, so 4 times 1000 ids survive only if no two threads got the same
    // one.
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_GT(*all.begin(), 0u);

    const AssetManager first(L"a"), second(L"b");
    EXPECT_GT(second.id(), first.id());
}

TEST(Cache, ConcurrentAddsAndLookupsKeepEveryKey) {
    Cache cache;
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    // Sized before the threads start, since each holds a reference to its own element. The
    // materials kept here have a second owner, so sweeps must leave them alone.
    std::vector<std::vector<std::shared_ptr<Material>>> keptByThread(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&cache, &found, &kept = keptByThread[t], t] {
            // 4 times 600 makes 2400 insertions and so nine sweeps; the third and the eighth treat
            // the materials while other threads are adding and looking up.
            for (int i = 0; i < 600; ++i) {
                const std::string key = "0|" + std::to_string(t) + "|" + std::to_string(i);
                kept.push_back(standIn<Material>());
                cache.addMaterial(key, kept.back());
                if (cache.getMaterial(key) == kept.back()) ++found;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(found.load(), 2400);
    EXPECT_EQ(cache.counts().materials, 2400u);  // all were held during every sweep
}

TEST(Cache, InstanceIsOneObjectForConcurrentFirstCalls) {
    std::vector<Cache*> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = Cache::instance().get(); });
    for (auto& t : threads) t.join();
    // Each thread wrote its own slot, so one differing pointer would reveal a second instance.
    for (Cache* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}

// A sweep on a worker must not destroy a shader there: it waits for the GL thread.
TEST(Cache, ThreadThatSweepsHandsGlResourcesToTheGlThread) {
    Cache cache;
    cache.releaseGlResources();  // this thread owns the context from now on
    std::thread::id diedOn;
    cache.addShader("0|orphan", std::make_shared<FakeShader>(&diedOn));
    std::thread worker([&cache] {
        // The orphan was insertion 1, so 511 more reach 512, the second sweep.
        insertHeld(cache, Cache::kSweepInterval * 2 - 1);  // the second sweep treats shaders
    });
    worker.join();
    EXPECT_EQ(cache.getShader("0|orphan"), nullptr);
    // A default thread id stands for no thread, so the destructor has not run yet, although the
    // map no longer has the shader.
    EXPECT_EQ(diedOn, std::thread::id());
    EXPECT_EQ(cache.queuedForRelease(), 1u);

    cache.releaseQueuedGlResources();
    EXPECT_EQ(diedOn, std::this_thread::get_id());
    EXPECT_EQ(cache.queuedForRelease(), 0u);
}

TEST(Cache, ThreadReplacingAShaderQueuesTheOldOneAndOnlyTheGlThreadFreesIt) {
    Cache cache;
    // Makes the test's thread the GL thread; without this the replaced shader would die on the
    // worker.
    cache.releaseGlResources();
    std::thread::id diedOn;
    cache.addShader("0|s", std::make_shared<FakeShader>(&diedOn));
    std::thread worker([&cache] {
        cache.addShader("0|s", std::make_shared<FakeShader>());
        cache.releaseQueuedGlResources();  // not the GL thread: does nothing
    });
    worker.join();
    // The worker's own attempt to empty the queue must have freed nothing.
    EXPECT_EQ(diedOn, std::thread::id());
    cache.releaseQueuedGlResources();
    EXPECT_EQ(diedOn, std::this_thread::get_id());
}

TEST(Cache, WithoutAGlThreadDroppedResourcesDieWhereDropped) {
    Cache cache;
    std::thread::id diedOn;
    cache.addShader("0|s", std::make_shared<FakeShader>(&diedOn));
    // No thread was marked as the GL thread in this cache, so there is nobody to wait for and the
    // replaced shader dies within this call.
    cache.addShader("0|s", std::make_shared<FakeShader>());
    EXPECT_EQ(diedOn, std::this_thread::get_id());
    EXPECT_EQ(cache.queuedForRelease(), 0u);
}

}  // namespace
}  // namespace brisel
