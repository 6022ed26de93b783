#pragma once
// Reads the two Guitar Pro formats that keep the song as the XML score "score.gpif" inside a
// container: GPX (a BCFS sector file system, usually BCFZ-compressed as a whole) and zipped GP
// (a zip archive with the score at "Content/score.gpif"). The score goes to GPXmlReader.
//
// Errors: UnrecognizedFileFormat for a container that cannot be understood or holds no score;
// CorruptFile for one that breaks its own structure or the size limits; ziparch exceptions
// (FileNotFound for a zip without the score) and the score reader's errors pass through.
//
// Thread safety: a reader is used by one thread (the importing worker) alone.

#include <filesystem>
#include <memory>
#include <vector>

#include "import/gpdoc/GPDocument.h"

namespace gpdoc {

class GPContainerReader {
  public:
    // Reads the caller's buffer, which must stay alive while the reader is used.
    explicit GPContainerReader(const std::vector<char>& data);
    // Loads the whole file; FileNotFound when it cannot be opened or read.
    explicit GPContainerReader(const std::filesystem::path& path);

    // data_ may refer to this reader's own owned_: a copy would read the original's bytes.
    GPContainerReader(const GPContainerReader&) = delete;
    GPContainerReader& operator=(const GPContainerReader&) = delete;

    std::shared_ptr<GPDocument> readGpx();
    std::shared_ptr<GPDocument> readGp7();

    // The score's bytes, without reading them (the steps before the score reader).
    std::vector<char> gpxScore() const;
    std::vector<char> gp7Score() const;

  private:
    std::vector<char> owned_;
    const std::vector<char>& data_;
};

}  // namespace gpdoc
