#pragma once
// Undoable changes of the document's own fields: its version, backing track, cover, song
// information and selected lyric line. Each call is one transaction of the given history,
// ended with the document; an empty document changes nothing. The history must not be empty.
//
// Thread safety: as UndoRedo. The backing track, cover and song information are swapped under
// the document's mutex, the version and the lyric line are atomics (the model's thread rule).

#include <memory>

#include "document/edit/UndoRedo.h"
#include "document/model/CoverImg.h"
#include "document/model/DocInfo.h"
#include "document/model/PcmTrack.h"

namespace marqo {

class Document;

class SetDocumentVersion {
  public:
    // Called by the history when a step ends.
    static void set(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Document>& document,
                    unsigned long long version);
    // set() with the document's version + 1.
    static void bump(const std::shared_ptr<UndoRedo>& history, const std::shared_ptr<Document>& document);
};

class SetPcmTrack {
  public:
    // The track may be empty (removes the backing track); undo puts back the same object.
    static void set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                    std::shared_ptr<PcmTrack> track);
};

class SetCoverImage {
  public:
    // The cover may be empty (removes the cover).
    static void set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                    std::shared_ptr<CoverImg> cover);
};

class SetDocInfo {
  public:
    static void set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                    const DocInfo& info);
};

class SelectLyricLine {
  public:
    // Throws NoLyricInDocumentException for a document without lyrics; the history stays
    // usable and nothing is recorded.
    static void set(const std::shared_ptr<UndoRedo>& history, std::shared_ptr<Document> document,
                    unsigned long long line);
};

}  // namespace marqo
