#pragma once
// Writing a document into a ".svd" container: a zip archive holding, in this order,
// "doc.json" (what the document adds to the imported tablature: offsets, measure lengths and
// end locks, the lyric line, edited song information), "tab.<type>" (the imported Guitar Pro
// file, byte for byte), the backing track, the cover picture and "index.json" (the entries and
// the song's title, artist and album for the library).
//
// The document model cannot depend on the zip, JSON and configuration targets, so these are
// free functions rather than members of Document.
//
// Thread safety: saveDocument runs on the UI thread, which owns the document's path; it reads
// the backing track, cover, song information and uuid through the document's guarded getters,
// so other threads may read the document meanwhile. registerInLibrary may also run on the
// loader's worker: the configuration guards itself.

#include <filesystem>
#include <memory>

#include "document/model/DocInfo.h"
#include "document/model/Document.h"
#include "foundation/config/Config.h"
#include "foundation/json/Json.h"

namespace marqo {

// Writes the whole container to `path` (through "<path>.tmp", replaced only when it was written
// completely), then stores `path` as the document's path, records it in the library and marks
// the document saved; returns true. Every failure is an exception and changes none of these:
// the previous file stays as it was and the document stays modified.
bool saveDocument(Document& document, Config& config, const std::filesystem::path& path);

// The doc.json object of the document. Reads the document only.
nimbjson::json documentToJson(const Document& document);

// The "docInfo" object: the eleven texts under their field names, with all their bytes.
nimbjson::json docInfoToJson(const DocInfo& info);

// Records the document in the configuration: moves it to the front of the recent documents with
// its path, stores its title, artist and album and a "timestamp" of now (seconds since 1970).
// Failures are logged here and never passed on: a document that was saved or loaded stays so.
void registerInLibrary(Document& document, Config& config);

}  // namespace marqo
