#pragma once
// The cover tasks of the library databases. Decoding a cover may take as much memory as the
// picture holds pixels (an 8192 x 8192 PNG takes 256 MiB before it is scaled to 256 x 256), so
// the decodes of all covers share one process-wide budget: a task whose decode does not fit what
// is left steps aside (it does not wait: no worker is pinned while memory is short), and the task
// that next gives its share back posts the ones that stepped aside again. A cover larger than the
// whole budget runs alone.
//
// Thread safety: every function may be called from any thread.

#include <cstdint>
#include <memory>

namespace marqo {

class AppContext;
class CoverImg;
class LibraryDatabaseEntry;

class CoverQueue {
  public:
    // Posts the cover task of that entry to the worker pool (priority 1): it decodes the picture,
    // scales it to 256 x 256 and sets it on the entry.
    static void post(const std::shared_ptr<AppContext>& ctx,
                     const std::shared_ptr<LibraryDatabaseEntry>& entry,
                     const std::shared_ptr<CoverImg>& coverImg);

    // The memory the decode of that cover holds at its peak, read from its header (0 for a
    // picture that will not decode).
    static uint64_t decodeBytes(const CoverImg& coverImg);

  private:
    // `bytes`: the decode's share of the budget, or UINT64_MAX when not read yet.
    static void postRun(const std::shared_ptr<AppContext>& ctx,
                        const std::shared_ptr<LibraryDatabaseEntry>& entry,
                        const std::shared_ptr<CoverImg>& coverImg, uint64_t bytes);
    static void run(const std::shared_ptr<AppContext>& ctx,
                    const std::shared_ptr<LibraryDatabaseEntry>& entry,
                    const std::shared_ptr<CoverImg>& coverImg, uint64_t bytes);
};

}  // namespace marqo
