#include "document/storage/DocumentWriter.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/storage/ContainerNames.h"
#include "document/storage/WavBytes.h"
#include "document/zip/DocZipContainerFile.h"
#include "foundation/base/Log.h"
#include "foundation/json/Writer.h"

namespace marqo {
namespace {

// Both JSON entries are written with an indentation step of 2.
constexpr size_t kJsonIndent = 2;

std::string coverTypeText(int32_t type) {
    return type == CoverImg::kPng ? "png" : "jpeg";
}

// The entry name a cover is stored under: its own, unless that would collide with an entry the
// writer adds itself (then the name a tag's picture of that type gets).
std::string coverEntryName(const CoverImg& cover) {
    const std::string name = cover.name.substr(0, cover.name.find('\0'));
    if (!name.empty() && !svd::isReservedEntryName(name)) return name;
    logWarning("Cover name \"" + name +
               "\" is reserved in a document; the cover is stored under its type's name");
    return cover.type == CoverImg::kPng ? "cover.png" : "cover.jpg";
}

}  // namespace

nimbjson::json docInfoToJson(const DocInfo& info) {
    nimbjson::json out(nimbjson::Type::Object);
    out["title"].assignString(info.title);
    out["subtitle"].assignString(info.subtitle);
    out["artist"].assignString(info.artist);
    out["album"].assignString(info.album);
    out["words"].assignString(info.words);
    out["music"].assignString(info.music);
    out["wordsAndMusic"].assignString(info.wordsAndMusic);
    out["copyright"].assignString(info.copyright);
    out["tabber"].assignString(info.tabber);
    out["instructions"].assignString(info.instructions);
    out["notices"].assignString(info.notices);
    return out;
}

nimbjson::json documentToJson(const Document& document) {
    nimbjson::json out(nimbjson::Type::Object);
    out["fileType"] = "StrumvaneJsonDocument";
    out["fileVersion"] = svd::kContainerVersion;
    out["uuid"] = document.getUuid();
    if (const std::shared_ptr<PcmTrack> track = document.getPcmTrack()) {
        out["pcmTrackOffsetSamples"] = int(track->offsetFrames.load());
    }
    out["tabBegOffsetMs"] = static_cast<long long>(document.tabBegOffsetMs.load());
    out["durationQuarter"] = svd::kDurationQuarter;
    if (document.lyrics) {
        // The low 32 bits of the selected line.
        out["lyricLine"] = static_cast<int>(static_cast<uint32_t>(document.getSelectedLyricLine()));
    }
    nimbjson::json headers(nimbjson::Type::Array);
    for (const std::shared_ptr<MeasureHeader>& header : document.measureHeaders) {
        nimbjson::json element(nimbjson::Type::Object);
        element["lenMs"] = static_cast<long long>(header->lenMs.load());
        const int64_t endLockMs = header->endLockMs.load();
        if (endLockMs > 0) element["endLockMs"] = static_cast<long long>(endLockMs);
        headers.push_back(std::move(element));
    }
    out["measureHeaders"] = std::move(headers);
    const DocInfo info = document.getDocInfo();
    if (info.isSet) out["docInfo"] = docInfoToJson(info);
    return out;
}

bool saveDocument(Document& document, Config& config, const std::filesystem::path& path) {
    if (document.tabFileType.empty()) {
        // Such a container could not be loaded again: refuse before the old file is touched.
        throw std::runtime_error("document holds no tablature file to store");
    }

    DocZipContainerFile container = DocZipContainerFile::forWriting();
    nimbjson::json index(nimbjson::Type::Object);
    const std::string uuid = document.getUuid();
    index["version"] = svd::kContainerVersion;
    index["uuid"] = uuid;
    index["doc"] = svd::kDocEntry;

    // The archive compresses every entry only when it is saved: the texts and byte buffers below
    // must stay alive and unchanged until then.
    const std::string docText = nimbjson::Writer(documentToJson(document)).toString(kJsonIndent);
    container.addTextEntry(svd::kDocEntry, docText);

    const std::string tabEntry = svd::kTabEntryPrefix + document.tabFileType;
    index["tab"] = tabEntry;
    container.addBinaryEntry(tabEntry, document.tabFileData);

    // A backing track is stored with the MP3 bytes it was decoded from; one that has none (read
    // from a WAV file) is stored as WAV made from its samples, so that it loads back.
    const std::shared_ptr<PcmTrack> track = document.getPcmTrack();
    std::vector<uint8_t> wavBytes;
    if (track && !track->mp3Data.empty()) {
        container.addBinaryEntry(svd::kMp3BackTrackEntry, track->mp3Data);
        index["backTrack"] = svd::kMp3BackTrackEntry;
        index["backTrack-type"] = "mp3";
    } else if (track && !track->samples.empty()) {
        wavBytes = encodeWav16(*track);
        container.addBinaryEntry(svd::kWavBackTrackEntry, wavBytes);
        index["backTrack"] = svd::kWavBackTrackEntry;
        index["backTrack-type"] = "wav";
    } else if (track) {
        logWarning("The backing track holds no audio; it is not stored");
    }

    const DocInfo info = document.getDocInfo();
    index["title"].assignString(info.title);
    index["artist"].assignString(info.artist);
    index["album"].assignString(info.album);

    const std::shared_ptr<CoverImg> cover = document.getCoverImg();
    if (cover) {
        const std::string coverEntry = coverEntryName(*cover);
        index["cover"] = coverEntry;
        index["cover-type"] = coverTypeText(cover->type);
        container.addBinaryEntry(coverEntry, cover->data);
    }

    const std::string indexText = nimbjson::Writer(index).toString(kJsonIndent);
    container.addTextEntry(svd::kIndexEntry, indexText);

    container.save(path);

    document.path = path;
    registerInLibrary(document, config);
    document.savedVersion = document.version.load();
    return true;
}

void registerInLibrary(Document& document, Config& config) {
    const std::string uuid = document.getUuid();
    try {
        config.addRecentDocument(uuid, document.path);
        const DocInfo info = document.getDocInfo();
        config.setDocumentText(uuid, "title", info.title);
        config.setDocumentText(uuid, "artist", info.artist);
        config.setDocumentText(uuid, "album", info.album);
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        config.setDocumentInt64(uuid, "timestamp",
                                std::chrono::duration_cast<std::chrono::seconds>(now).count());
    } catch (...) {
        logCaughtException("Cannot record the document in the library");
    }
}

}  // namespace marqo
