#pragma once
// A stable text dump of a document made by the tablature importer: song information, tracks
// with their tunings, measure headers with their lengths, the events with their notes, the
// sections and the lyric lines. One item per line, nothing that changes from run to run (no
// ids, no uuid), so that two dumps of the same import are equal byte for byte and a change in
// the import shows as a diff.

#include "document/model/Document.h"

#include <string>

namespace marqo {

std::string dumpDocument(Document& document);

}  // namespace marqo
