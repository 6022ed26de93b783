/*
 * Changes single fields of a document so that each change can be undone. Each setter reads the
 * field's current value and passes it, with the new value and a small write function, to
 * editDocument, which applies and records the edit inside one transaction. The write function is
 * wrapped by applyToDocument, so the same code can store either the old or the new value. The
 * value type given to both helpers must agree.
 */
#include "document/edit/DocumentEdits.h"

#include "document/edit/EditKind.h"
#include "document/edit/EditSteps.h"
#include "document/edit/TransactionScope.h"
#include "document/model/Document.h"

namespace marqo {

namespace {

// Runs one edit of a field of the document as its own transaction.
template <class T>
void editDocument(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Document>& document,
                  int32_t kind, T oldValue, T newValue, EditRecord::ApplyFunction apply) {
    // Leaves before the scope exists, so an empty document opens no transaction.
    if (!document) return;
    TransactionScope scope(history, document);
    applyAndRecord(*history, EditRecord(kind, document, EditValue<T>::make(std::move(oldValue)),
                                        EditValue<T>::make(std::move(newValue)), std::move(apply)));
    // Reached when applying and recording did not throw. An exception from the write function
    // leaves through here with the scope destroyed but not ended.
    scope.end();
}

// The apply function of a document field: casts the target and the value, else does nothing.
template <class T, class Write>
EditRecord::ApplyFunction applyToDocument(Write write) {
    // Captures the write function alone. The document arrives as the target on each call, so the
    // function itself keeps no document alive.
    return [write](const std::shared_ptr<Object>& target, const std::shared_ptr<EditValueBase>& value) {
        auto document = std::dynamic_pointer_cast<Document>(target);
        // T must be the type the edit's values were made with; a mismatch that yields null here
        // would drop the write silently.
        const T* v = editValueAs<T>(value);
        if (document && v) write(*document, *v);
    };
}

}  // namespace

void SetDocumentVersion::set(const std::shared_ptr<UndoRedo>& history,
                             const std::shared_ptr<Document>& document, unsigned long long version) {
    // Needed in addition to the check in editDocument, because the current value is read from the
    // document while the arguments are being built.
    if (!document) return;
    editDocument<unsigned long long>(
        history, document, editkind::kDocumentVersion, document->version.load(), version,
        applyToDocument<unsigned long long>([](Document& d, unsigned long long v) { d.version.store(v); }));
}

void SetDocumentVersion::bump(const std::shared_ptr<UndoRedo>& history,
                              const std::shared_ptr<Document>& document) {
    // The next line dereferences the document before set() can check it. At version 4 it passes 5,
    // and set() reads the 4 again as the old value.
    if (!document) return;
    set(history, document, document->version.load() + 1);
}

void SetPcmTrack::set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                      std::shared_ptr<PcmTrack> track) {
    if (!document) return;
    // Both values are shared pointers, so a replaced track stays alive as long as the record holds
    // it.
    editDocument<std::shared_ptr<PcmTrack>>(
        history, document, editkind::kPcmTrack, document->getPcmTrack(), std::move(track),
        applyToDocument<std::shared_ptr<PcmTrack>>(
            [](Document& d, const std::shared_ptr<PcmTrack>& v) { d.setPcmTrack(v); }));
}

void SetCoverImage::set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                        std::shared_ptr<CoverImg> cover) {
    if (!document) return;
    // Uses the same edit kind as SetDocInfo, so the kind alone does not tell which of the two
    // fields changed.
    editDocument<std::shared_ptr<CoverImg>>(
        history, document, editkind::kCoverAndDocInfo, document->getCoverImg(), std::move(cover),
        applyToDocument<std::shared_ptr<CoverImg>>(
            [](Document& d, const std::shared_ptr<CoverImg>& v) { d.setCoverImg(v); }));
}

void SetDocInfo::set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                     const DocInfo& info) {
    if (!document) return;
    // The old and new information are held by value, so the caller may change its own object
    // afterwards without affecting the record.
    editDocument<DocInfo>(history, document, editkind::kCoverAndDocInfo, document->getDocInfo(), info,
                          applyToDocument<DocInfo>([](Document& d, const DocInfo& v) { d.setDocInfo(v); }));
}

void SelectLyricLine::set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                          unsigned long long line) {
    if (!document) return;
    // There is no test for lyrics here; the exception comes from the document's own calls and
    // passes through to the caller.
    editDocument<unsigned long long>(
        history, document, editkind::kLyricLine, document->getSelectedLyricLine(), line,
        applyToDocument<unsigned long long>([](Document& d, unsigned long long v) { d.selectLyricLine(v); }));
}

}  // namespace marqo
