#pragma once
// The open documents in the order they were added; the current document is the one added last.
// Wrappers are shared: a wrapper taken by another thread (the HUD keeps the current one for a
// frame) stays valid after the UI thread removed it, until that holder lets go.
//
// Thread safety: every operation may be called from any thread and holds `mutex` (not
// recursive) for its duration only; no operation calls another while holding it. Wrappers
// removed by `remove` are released after the mutex, so their destructors (views, controllers)
// never run under it.

#include <list>
#include <memory>
#include <mutex>

#include "app/core/DocumentWrapper.h"

namespace marqo {

class Document;
class ViewGL;

class DocumentList {
  public:
    // The wrapper of this very document object (not compared by uuid), added at the back when
    // there is none.
    std::shared_ptr<DocumentWrapper> findOrAdd(const std::shared_ptr<Document>& document);
    // Puts the view into slot `index` (0 to 3) of the document's wrapper; nothing when the
    // document is not in the list.
    void setView(const std::shared_ptr<Document>& document, int index, std::shared_ptr<ViewGL> view);
    bool isEmpty();
    // The wrapper added last; NoDocumentException when the list is empty.
    std::shared_ptr<DocumentWrapper> current();
    // Unlinks every wrapper of this document object.
    void remove(const std::shared_ptr<Document>& document);

  private:
    std::mutex mutex;
    std::list<std::shared_ptr<DocumentWrapper>> wrappers;
};

}  // namespace marqo
