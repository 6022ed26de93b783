/*
 * Checks the list that holds one wrapper for each open document. Documents are told apart by
 * object, the one added last is current, and removing it makes the one before it current again.
 * Views are put into a wrapper's slots through the list. The last test shares a wrapper between
 * two threads to show that removal only drops the list's own reference.
 */
#include "app/core/DocumentList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/context/NoDocumentException.h"
#include "audio/PlaybackPosController.h"
#include "document/model/Document.h"

namespace marqo {
namespace {

TEST(DocumentList, AnEmptyListHasNoCurrentDocument) {
    DocumentList list;
    EXPECT_TRUE(list.isEmpty());
    // There is no null result to test for: callers either ask isEmpty first or handle the
    // exception.
    EXPECT_THROW(list.current(), NoDocumentException);
}

TEST(DocumentList, FindOrAddComparesDocumentObjectsNotUuids) {
    DocumentList list;
    auto first = Document::create();
    auto twin = Document::create();
    // With equal uuids only the identity of the object can tell the two apart, as after a reimport
    // that keeps the uuid.
    twin->uuid = first->uuid;
    auto wrapper = list.findOrAdd(first);
    EXPECT_EQ(list.findOrAdd(first), wrapper);
    auto twinWrapper = list.findOrAdd(twin);
    EXPECT_NE(twinWrapper, wrapper);
    EXPECT_EQ(twinWrapper->document, twin);
    EXPECT_FALSE(list.isEmpty());
}

TEST(DocumentList, TheCurrentDocumentIsTheOneAddedLast) {
    DocumentList list;
    auto first = Document::create();
    auto second = Document::create();
    list.findOrAdd(first);
    list.findOrAdd(second);
    EXPECT_EQ(list.current()->document, second);
    list.findOrAdd(first);  // found again: the order stays
    EXPECT_EQ(list.current()->document, second);
    list.remove(second);
    EXPECT_EQ(list.current()->document, first);
    list.remove(second);  // not in the list: nothing changes
    EXPECT_EQ(list.current()->document, first);
    list.remove(first);
    EXPECT_TRUE(list.isEmpty());
}

TEST(DocumentList, SetViewFillsTheSlotOfTheDocumentsWrapperOnly) {
    DocumentList list;
    auto document = Document::create();
    auto wrapper = list.findOrAdd(document);
    // A view type is only declared here; any object stands for one in the slot.
    auto view = std::shared_ptr<ViewGL>(reinterpret_cast<ViewGL*>(new int(3)),
                                        [](ViewGL* p) { delete reinterpret_cast<int*>(p); });
    list.setView(document, DocumentWrapper::kOverview, view);
    EXPECT_EQ(wrapper->views[DocumentWrapper::kOverview], view);
    // A document that is not in the list is passed over, and the view does not end up in another
    // document's wrapper.
    list.setView(Document::create(), DocumentWrapper::kMarqo3dView, view);
    EXPECT_EQ(wrapper->views[DocumentWrapper::kMarqo3dView], nullptr);
    list.setView(document, DocumentWrapper::kOverview, nullptr);
    // The local pointer is the only owner left, so neither the cleared slot nor the call for the
    // unknown document kept a reference.
    EXPECT_EQ(view.use_count(), 1);
}

TEST(DocumentListThread, AWrapperHeldByAnotherThreadOutlivesItsRemoval) {
    DocumentList list;
    auto document = Document::create();
    list.findOrAdd(document);
    std::atomic<bool> taken{false};
    std::atomic<bool> removed{false};
    std::weak_ptr<DocumentWrapper> watch;
    std::thread reader([&] {
        std::shared_ptr<DocumentWrapper> wrapper = list.current();
        // Written before the flag is set, so the main thread may read it once it has seen the
        // flag.
        watch = wrapper;
        taken = true;
        while (!removed) std::this_thread::yield();
        // Still whole after the UI thread removed it.
        EXPECT_EQ(wrapper->document, document);
        EXPECT_FALSE(wrapper->isRepeatEnabled());
        EXPECT_EQ(wrapper->playbackPos->position(), 0);
    });
    while (!taken) std::this_thread::yield();
    list.remove(document);
    EXPECT_TRUE(list.isEmpty());
    // The reader cannot leave its loop until the other flag is set, so it surely still holds the
    // wrapper here.
    EXPECT_FALSE(watch.expired());
    removed = true;
    reader.join();
    // Checked only after the join, when the reader's reference, the last one, is gone.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace marqo
