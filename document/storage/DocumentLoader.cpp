#include "document/storage/DocumentLoader.h"

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "audio/AudioLoader.h"
#include "audio/WavReader.h"
#include "document/storage/ContainerNames.h"
#include "document/storage/CoverImgLoader.h"
#include "document/storage/DocumentWriter.h"
#include "document/zip/DocZipContainerFile.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/base/ShownText.h"
#include "foundation/json/Parser.h"
#include "import/tab/TabImporter.h"

namespace marqo {
namespace {

nimbjson::json readJsonEntry(DocZipContainerFile& container, const std::string& name) {
    const std::vector<uint8_t> bytes = container.readEntry(name, limits::kZipMaxJsonEntryBytes);
    const std::string text(bytes.begin(), bytes.end());
    return nimbjson::Parser(text).parse();
}

// The cover named by the index, when it has both "cover" and "cover-type"; empty otherwise.
struct CoverRef {
    std::string name;
    std::string type;
};

CoverRef coverOf(const nimbjson::json& index) {
    if (!index.has("cover") || !index.has("cover-type")) return {};
    return {index.at("cover").asString(), index.at("cover-type").asString()};
}

// A cover entry named like one of the writer's own entries would make the document impossible to
// save again (or read the wrong entry): such a cover is not taken.
std::shared_ptr<CoverImg> readCover(DocZipContainerFile& container, const CoverRef& ref,
                                    DocumentLoader::CoverCheck check = DocumentLoader::CoverCheck::Decode) {
    if (svd::isReservedEntryName(ref.name)) {
        logWarning("Document cover \"" + ref.name + "\" names a reserved entry; the cover is not loaded");
        return {};
    }
    std::vector<uint8_t> bytes = container.readEntry(ref.name, limits::kZipMaxImageEntryBytes);
    if (check == DocumentLoader::CoverCheck::Decode)
        return CoverImgLoader::fromBytes(bytes, ref.type, ref.name);
    // The check decodes the whole picture: a caller that decodes it anyway is spared the first pass.
    if (ref.type == "png") return CoverImg::create(std::move(bytes), ref.name, CoverImg::kPng);
    if (ref.type == "jpeg") return CoverImg::create(std::move(bytes), ref.name, CoverImg::kJpeg);
    return {};
}

// A read-only stream buffer over bytes held elsewhere: the WAV reader walks the entry in place
// instead of through a copy as large as the entry. Seeking stays inside the bytes, as a string
// buffer's does.
class ByteViewBuf : public std::streambuf {
  public:
    explicit ByteViewBuf(const std::vector<uint8_t>& bytes) {
        // The get area is only read: no put-back writes into it (pbackfail is not overridden).
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

  protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        const off_type size = egptr() - eback();
        off_type base = size;
        if (dir == std::ios_base::beg) base = 0;
        if (dir == std::ios_base::cur) base = gptr() - eback();
        if (!(which & std::ios_base::in) || off < -base || off > size - base) return pos_type(off_type(-1));
        setg(eback(), eback() + base + off, egptr());
        return pos_type(base + off);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

std::shared_ptr<PcmTrack> decodeWav(const std::vector<uint8_t>& bytes) {
    ByteViewBuf buffer(bytes);
    std::istream in(&buffer);
    std::shared_ptr<PcmTrack> track = WavReader::read(in, bytes.size(), std::filesystem::path());
    // A WAV without samples cannot be placed on the timeline.
    if (track && track->samples.empty()) return {};
    return track;
}

bool isInteger(const nimbjson::json& value) {
    return value.type() == nimbjson::Type::Integer;
}

}  // namespace

void DocumentLoader::reportProgress(InProgressState& progress, int percent, const std::string& text) {
    progress.set(percent, text);
}

std::shared_ptr<Document> DocumentLoader::load(Config& config, InProgressState& progress,
                                               const std::filesystem::path& path) {
    return loadContainer(config, progress, path);
}

std::shared_ptr<Document> DocumentLoader::loadContainer(Config& config, InProgressState& progress,
                                                        const std::filesystem::path& path) {
    reportProgress(progress, 20, "Unpacking...");
    DocZipContainerFile container = DocZipContainerFile::forReading(path);
    if (!container.hasEntry(svd::kIndexEntry)) throw InvalidFileFormat();

    reportProgress(progress, 30, "Reading index...");
    const nimbjson::json index = readJsonEntry(container, svd::kIndexEntry);
    if (!index.has("version") || index.at("version").asInt() != svd::kContainerVersion) {
        throw InvalidDocumentVersion();
    }
    if (!index.has("doc")) throw InvalidDocumentVersion();
    const std::string docEntry = index.at("doc").asString();
    if (!index.has("tab")) throw InvalidDocumentVersion();
    const std::string tabEntry = index.at("tab").asString();

    std::string backTrackEntry;
    std::string backTrackType;
    if (index.has("backTrack")) {
        backTrackEntry = index.at("backTrack").asString();
        backTrackType = "mp3";
    }
    if (index.has("backTrack-type")) backTrackType = index.at("backTrack-type").asString();
    const CoverRef cover = coverOf(index);

    nimbjson::json doc = readJsonEntry(container, docEntry);
    // A missing or non-numeric "fileVersion" is a JSON type error; "fileType" is not looked at.
    if (doc["fileVersion"].asInt() != svd::kContainerVersion) throw InvalidDocumentVersion();

    reportProgress(progress, 40, "Reading tabulature...");
    {
        const std::vector<uint8_t> tabBytes = container.readEntry(tabEntry, limits::kZipMaxTabEntryBytes);
        // The importer picks the reader by the entry name's extension: "tab.gp5", "tab.gpx", "tab.gp".
        document_ = TabImporter().importFromMemory(std::filesystem::path(tabEntry), tabBytes);
    }
    if (!document_) throw UnsupportedTablature();

    if (doc.has("uuid")) {
        const std::string uuid = doc.at("uuid").asString();
        if (Config::isDocumentUuid(uuid)) {
            document_->uuid = uuid;
        } else {
            logWarning("Document uuid \"" + uuid + "\" is not in canonical form; a new one is used");
        }
    }

    if (doc.has("lyricLine") && document_->lyrics) {
        document_->selectLyricLine(static_cast<uint64_t>(static_cast<int64_t>(doc.at("lyricLine").asInt())));
    }

    if (!backTrackEntry.empty()) {
        reportProgress(progress, 70, "Reading backing track...");
        if (backTrackType == "mp3") {
            std::vector<uint8_t> bytes = container.readEntry(backTrackEntry, limits::kZipMaxAudioEntryBytes);
            // Without a cover entry, the picture of the MP3's tag becomes the cover.
            if (cover.name.empty()) document_->setCoverImg(CoverImgLoader::fromMp3Tag(bytes));
            // The track takes the bytes over: a four-minute song's MP3 is not copied.
            document_->setPcmTrack(
                AudioLoader::loadFromMemory(FileTypeRecognizer::FileType::Mp3, std::move(bytes)));
        } else if (backTrackType == "wav") {
            // Written for a backing track that did not come from MP3.
            const std::vector<uint8_t> bytes =
                container.readEntry(backTrackEntry, limits::kZipMaxAudioEntryBytes);
            document_->setPcmTrack(decodeWav(bytes));
        }
        // The document loads without a backing track that does not decode; the line says which.
        if ((backTrackType == "mp3" || backTrackType == "wav") && !document_->getPcmTrack()) {
            logWarning("Backing track " + quotePathForLog(backTrackEntry) +
                       " does not decode; the document is loaded without it");
        }
    }

    if (!cover.name.empty()) {
        reportProgress(progress, 80, "Reading cover image...");
        document_->setCoverImg(readCover(container, cover));
    }

    reportProgress(progress, 90, "Adjustments...");
    applyAdjustments(doc);

    reportProgress(progress, 99, "Saving to library...");
    document_->path = path;
    registerInLibrary(*document_, config);

    reportProgress(progress, 100, "Loading Done.");
    return document_;
}

std::shared_ptr<Document> DocumentLoader::reimport(const std::shared_ptr<Document>& old, Config& /*config*/,
                                                   InProgressState& progress,
                                                   const std::filesystem::path& tabPath) {
    reportProgress(progress, 0, "Reimporting...");
    const nimbjson::json doc = documentToJson(*old);

    document_ = TabImporter().importFromFile(tabPath);
    if (!document_) throw UnsupportedTablature();

    document_->uuid = old->getUuid();
    document_->setPcmTrack(old->getPcmTrack());
    document_->setCoverImg(old->getCoverImg());
    document_->path = old->path;
    document_->version = old->version.load() + 1;

    reportProgress(progress, 80, "Adjustments...");
    applyAdjustments(doc);

    reportProgress(progress, 100, "Done");
    return document_;
}

std::shared_ptr<CoverImg> DocumentLoader::readIndexAndCover(const std::filesystem::path& path,
                                                            nimbjson::json& index, CoverCheck check) {
    DocZipContainerFile container = DocZipContainerFile::forReading(path);
    if (!container.hasEntry(svd::kIndexEntry)) throw InvalidFileFormat();
    index = readJsonEntry(container, svd::kIndexEntry);
    const CoverRef cover = coverOf(index);
    if (cover.name.empty()) return {};
    return readCover(container, cover, check);
}

void DocumentLoader::applyAdjustments(const nimbjson::json& doc) {
    applyOffsets(doc);
    applyMeasureHeaders(doc);
    applyDocInfo(doc);
    document_->prepareForSharing();
}

void DocumentLoader::applyOffsets(const nimbjson::json& doc) {
    try {
        const nimbjson::json& value = doc.at("pcmTrackOffsetSamples");
        const std::shared_ptr<PcmTrack> track = document_->getPcmTrack();
        if (isInteger(value) && track) track->offsetFrames = value.asInt();
    } catch (const std::exception&) {
        // A missing or unusable offset leaves the track where it is.
    }
    try {
        const nimbjson::json& value = doc.at("tabBegOffsetMs");
        if (isInteger(value)) {
            document_->tabBegOffsetMs = static_cast<int64_t>(value.asInt());
            document_->updateMeasureHeaderTimes(0);
        }
    } catch (const std::exception&) {
        // Likewise for the tablature.
    }
}

void DocumentLoader::applyMeasureHeaders(const nimbjson::json& doc) {
    try {
        if (!doc.has("measureHeaders")) return;
        const nimbjson::json& headers = doc.at("measureHeaders");
        if (headers.type() != nimbjson::Type::Array) return;
        // Elements are matched to headers by position; extra elements are ignored and headers
        // past the array keep their imported values.
        const size_t n = std::min(headers.size(), document_->measureHeaders.size());
        bool lengthChanged = false;
        for (size_t i = 0; i < n; ++i) {
            const nimbjson::json& element = headers.at(i);
            if (element.type() != nimbjson::Type::Object) continue;
            MeasureHeader& header = *document_->measureHeaders[i];
            try {
                const nimbjson::json& len = element.at("lenMs");
                if (isInteger(len)) {
                    // Stored directly; the begin times are recomputed once below.
                    header.lenMs = static_cast<int64_t>(len.asInt());
                    lengthChanged = true;
                }
            } catch (const std::exception&) {
            }
            try {
                const nimbjson::json& lock = element.at("endLockMs");
                if (isInteger(lock)) header.endLockMs = static_cast<int64_t>(lock.asInt());
            } catch (const std::exception&) {
            }
        }
        if (lengthChanged) document_->updateMeasureHeaderTimes(0);
    } catch (const std::exception&) {
        // A damaged list keeps what was applied so far.
    }
}

void DocumentLoader::applyDocInfo(const nimbjson::json& doc) {
    if (!doc.has("docInfo")) return;
    try {
        const nimbjson::json& json = doc.at("docInfo");
        DocInfo info;
        info.isSet = true;
        // Shown in the song information dialog and handed to the library: bounded here.
        const auto text = [&json](const char* key) {
            return shownText(json.at(key).asStringRef(), "song text");
        };
        const auto longText = [&json](const char* key) {
            return shownText(json.at(key).asStringRef(), "song text", limits::kShownLongTextMaxChars);
        };
        info.title = text("title");
        info.subtitle = text("subtitle");
        info.artist = text("artist");
        info.album = text("album");
        info.words = text("words");
        info.music = text("music");
        info.wordsAndMusic = text("wordsAndMusic");
        info.copyright = text("copyright");
        info.tabber = text("tabber");
        info.instructions = longText("instructions");
        info.notices = longText("notices");
        document_->setDocInfo(info);
    } catch (const std::exception&) {
        // One missing or non-string text: the song information of the import stays.
    }
}

}  // namespace marqo
