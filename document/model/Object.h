#pragma once
// Base of the document model: a process-unique id and one mutex that guards the iteration over
// an object's children (a track's measures, a measure's events; see Document.h for the thread
// rule). Every model object lives in a std::shared_ptr made by its class's static create.
//
// Thread safety: ids are taken from an atomic counter, so objects may be built on any thread.

#include <cstdint>
#include <memory>
#include <mutex>

namespace marqo {

class Object : public std::enable_shared_from_this<Object> {
  public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // The object of that id in the subtree rooted here, or null.
    virtual std::shared_ptr<Object> findById(uint64_t id) = 0;

    // Held while the children of a track (its measures) or of a measure (its events) are
    // iterated; for an event, while its chord name is written or read; for a document, while
    // its backing track, cover, song information or uuid are swapped or copied.
    mutable std::mutex mutex;
    // Identity within one run of the program; never written to files.
    const uint64_t id;

  protected:
    // The leaf form of findById: this object when the id matches, else null.
    std::shared_ptr<Object> findSelf(uint64_t wanted);

    // This object as its own class; throws std::bad_weak_ptr when it is not held by a shared_ptr.
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> sharedAs() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
};

}  // namespace marqo
