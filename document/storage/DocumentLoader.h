#pragma once
// Turns a ".svd" container back into a live document: opens the zip, checks the two version
// numbers, imports the stored Guitar Pro file again, decodes the backing track, takes the cover
// and then lays the adjustments of "doc.json" (offsets, measure lengths and end locks, the lyric
// line, edited song information) over the freshly imported song. Reimport uses the same
// adjustment steps to carry a document's adjustments over to a new import of its tablature.
// Progress (percent and a short text) goes to the InProgressState the caller gives.
//
// A container is hostile input: every entry is read up to a size cap, a "uuid" that is not in
// canonical form is not taken, and a cover named like an entry the writer adds itself is
// refused.
//
// Thread safety: a loader is made on the stack of one task (a worker of the scheduler), used for
// one operation and dropped. Its document is not shared with any other thread until it is
// returned, so it takes no model lock. Reimport reads the old document through its guarded
// getters while it stays open.

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/context/InProgressState.h"
#include "document/model/CoverImg.h"
#include "document/model/Document.h"
#include "foundation/config/Config.h"
#include "foundation/json/Json.h"

namespace marqo {

class DocumentLoader {
  public:
    // The container has no entry "index.json" (also a missing, unreadable or non-zip file).
    class InvalidFileFormat : public std::exception {
      public:
        const char* what() const noexcept override { return "Invalid file format"; }
    };
    // index.json lacks "version", "doc" or "tab", or a version is not 1.
    class InvalidDocumentVersion : public std::exception {
      public:
        const char* what() const noexcept override { return "Invalid document version"; }
    };
    // The tablature entry, or the file given to reimport, has an extension the importer does not
    // read.
    class UnsupportedTablature : public std::exception {
      public:
        const char* what() const noexcept override { return "Unsupported tablature file"; }
    };

    // Loads the container at `path`, records it in the library and returns the document.
    // Failures are exceptions: the classes above, the JSON and zip layers' errors and those of
    // the Guitar Pro readers.
    std::shared_ptr<Document> load(Config& config, InProgressState& progress,
                                   const std::filesystem::path& path);
    std::shared_ptr<Document> loadContainer(Config& config, InProgressState& progress,
                                            const std::filesystem::path& path);

    // A new document imported from `tabPath` that keeps `old`'s uuid, backing track, cover, path
    // and adjustments, one version ahead of `old` (so it counts as modified). `config` is not used.
    std::shared_ptr<Document> reimport(const std::shared_ptr<Document>& old, Config& config,
                                       InProgressState& progress, const std::filesystem::path& tabPath);

    // What readIndexAndCover checks of the cover's bytes: that they decode as the type the index
    // names, or only that the type is "png" or "jpeg", for a caller that decodes them anyway.
    enum class CoverCheck { Decode, TypeOnly };

    // Stores a copy of the container's parsed index.json in `index` and returns its cover, or an
    // empty pointer. Does not import the song.
    static std::shared_ptr<CoverImg> readIndexAndCover(const std::filesystem::path& path,
                                                       nimbjson::json& index,
                                                       CoverCheck check = CoverCheck::Decode);

    // Each lays one group of doc.json's members over the loader's document; a member that is
    // missing or of the wrong kind leaves its part as the import made it. None throws.
    void applyOffsets(const nimbjson::json& doc);
    void applyMeasureHeaders(const nimbjson::json& doc);
    void applyDocInfo(const nimbjson::json& doc);

    virtual ~DocumentLoader() = default;

  protected:
    // Publishes one progress step; tests override it to see every step in order.
    virtual void reportProgress(InProgressState& progress, int percent, const std::string& text);

  private:
    // The three groups above, then the document is prepared for sharing; load and reimport end so.
    void applyAdjustments(const nimbjson::json& doc);

    std::shared_ptr<Document> document_;
};

}  // namespace marqo
