/*
 * Keeps one list of wrappers, matched by document pointer, and takes the mutex once per operation.
 * A document enters through findOrAdd, and only then can setView fill its slots.
 */
#include "app/core/DocumentList.h"

#include <utility>

#include "app/context/NoDocumentException.h"

namespace marqo {

std::shared_ptr<DocumentWrapper> DocumentList::findOrAdd(const std::shared_ptr<Document>& document) {
    std::lock_guard lock(mutex);
    for (const auto& wrapper : wrappers) {
        if (wrapper->document == document) return wrapper;
    }
    wrappers.push_back(std::make_shared<DocumentWrapper>(document));
    return wrappers.back();
}

void DocumentList::setView(const std::shared_ptr<Document>& document, int index,
                           std::shared_ptr<ViewGL> view) {
    std::shared_ptr<ViewGL> previous;  // released after the mutex
    // Locked after `previous` is declared: locals die in reverse order, so the mutex is free
    // before the old view is released.
    std::lock_guard lock(mutex);
    for (const auto& wrapper : wrappers) {
        if (wrapper->document == document) {
            previous = std::exchange(wrapper->views.at(index), std::move(view));
            return;
        }
    }
}

bool DocumentList::isEmpty() {
    std::lock_guard lock(mutex);
    return wrappers.empty();
}

std::shared_ptr<DocumentWrapper> DocumentList::current() {
    std::lock_guard lock(mutex);
    if (wrappers.empty()) throw NoDocumentException();
    return wrappers.back();
}

void DocumentList::remove(const std::shared_ptr<Document>& document) {
    std::list<std::shared_ptr<DocumentWrapper>> removed;  // released after the mutex
    std::lock_guard lock(mutex);
    for (auto it = wrappers.begin(); it != wrappers.end();) {
        // Taken before the splice, which moves the node into `removed`; stepping on from `it`
        // afterwards would walk that list instead.
        auto next = std::next(it);
        if ((*it)->document == document) removed.splice(removed.end(), wrappers, it);
        it = next;
    }
}

}  // namespace marqo
