/*
 * Grows a document as a grid of tracks and measures, answers time and lookup queries over it, and
 * completes its lazy state before sharing. Both add functions extend the grid, one by a measure in
 * each track, the other by a whole track. Begin times run forward from tabBegOffsetMs by adding
 * header lengths, and the duration and position queries build on them. prepareForSharing ends the
 * building, because it writes caches without a lock. Afterwards the backing track, cover, song
 * information and uuid go through get and set pairs under the document's mutex.
 */
#include "document/model/Document.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/model/TimeMath.h"
#include "document/model/Uuid.h"

namespace marqo {

namespace {

// The note at the end of each note's tie chain in one direction, remembered for every note
// passed on the way, so that all the chains of a document cost one walk each.
class ChainEnds {
  public:
    explicit ChainEnds(std::weak_ptr<Note> Note::*step) : step_(step) {}

    // Walks until it meets a note with a known answer or one without a link in this direction,
    // then records that end for each note passed. For a chain A, B, C followed backwards from C,
    // all three map to A, and a later question about B is a single lookup. The note must not be
    // null and the chain must not loop.
    std::shared_ptr<Note> of(const std::shared_ptr<Note>& note) {
        std::vector<const Note*> path;
        std::shared_ptr<Note> current = note;
        std::shared_ptr<Note> end;
        while (!end) {
            if (auto known = ends_.find(current.get()); known != ends_.end()) {
                end = known->second;
            } else if (auto next = ((*current).*step_).lock()) {
                path.push_back(current.get());
                current = std::move(next);
            } else {
                end = current;
                path.push_back(current.get());
            }
        }
        for (const Note* passed : path) ends_.emplace(passed, end);
        return end;
    }

  private:
    std::weak_ptr<Note> Note::*step_;
    // Keys are plain addresses that keep no note alive, so this object must not outlive the notes
    // it was asked about.
    std::unordered_map<const Note*, std::shared_ptr<Note>> ends_;
};

}  // namespace

std::shared_ptr<Document> Document::create() {
    auto document = std::make_shared<Document>();
    // Written without the mutex because no other thread knows the document yet.
    document->uuid = makeRandomUuid();
    return document;
}

uint64_t Document::addMeasureHeader() {
    auto self = sharedAs<Document>();
    // The size before the append is the new index: with two headers present, the third gets index
    // 2, and the measure added to each track lands at that same position.
    const uint64_t index = measureHeaders.size();
    auto header = MeasureHeader::create(self, index);
    measureHeaders.push_back(header);
    for (const auto& track : tracks) track->measures.push_back(Measure::create(header, track));
    return index;
}

std::shared_ptr<Track> Document::addTrack() {
    // Passing all present headers gives a late track as many measures as the earlier ones, which
    // addMeasureHeader relies on to keep indexes aligned.
    auto track = Track::create(sharedAs<Document>(), measureHeaders);
    tracks.push_back(track);
    return track;
}

std::shared_ptr<Object> Document::findById(uint64_t wanted) {
    if (wanted == id) return shared_from_this();
    // The returned pointer keeps the backing track alive while it is searched outside the lock,
    // even if setPcmTrack replaces it meanwhile.
    if (auto track = getPcmTrack()) {
        if (auto found = track->findById(wanted)) return found;
    }
    for (const auto& track : tracks) {
        if (auto found = track->findById(wanted)) return found;
    }
    for (const auto& header : measureHeaders) {
        if (auto found = header->findById(wanted)) return found;
    }
    return nullptr;
}

void Document::forEachTrack(const std::function<void(const std::shared_ptr<Track>&)>& f) {
    // Checked up front so that an empty function also throws when there are no tracks to call it
    // for.
    if (!f) throw std::bad_function_call();
    for (const auto& track : tracks) f(track);
}

int64_t Document::getDurationMs() {
    // Without headers the tablature ends where it begins.
    int64_t end = measureHeaders.empty() ? tabBegOffsetMs.load(std::memory_order_relaxed)
                                         : measureHeaders.back()->getEndMs();
    if (auto track = getPcmTrack()) end = std::max(end, track->getEndMs());
    return end;
}

int64_t Document::getMeasureHeaderIndexAt(int64_t ms) {
    const auto count = static_cast<int64_t>(measureHeaders.size());
    for (int64_t i = 0; i < count; ++i) {
        auto& header = *measureHeaders[static_cast<size_t>(i)];
        const int64_t begin = header.getBeginMs();
        // The end is exclusive: with headers at 0 to 2000 and 2000 to 4000 ms, 2000 gives index 1,
        // and 5000 matches neither and falls through to the last index.
        if (ms < begin || ms < timemath::addSaturated(begin, header.lenMs.load(std::memory_order_relaxed))) {
            return i;
        }
    }
    return count - 1;
}

int64_t Document::updateMeasureHeaderTimes(int32_t fromIndex) {
    const size_t count = measureHeaders.size();
    // A value past the end is clamped to the count, so unless trailing begins are empty nothing is
    // written and the last header's end is returned. With fromIndex 3 and headers 1 and 2 still
    // empty, the walk back below stops at 1 and filling starts from the end of header 0.
    size_t from = fromIndex < 1 ? 0 : std::min(static_cast<size_t>(fromIndex), count);
    // Earlier headers whose begin is still empty are filled first; walking back to the last
    // filled one replaces a recursion as deep as the song.
    while (from > 0 &&
           measureHeaders[from - 1]->beginMs.load(std::memory_order_acquire) == MeasureHeader::kNoBeginMs) {
        --from;
    }
    int64_t start = tabBegOffsetMs.load(std::memory_order_relaxed);
    if (from > 0) {
        const auto& previous = *measureHeaders[from - 1];
        start = timemath::addSaturated(previous.beginMs.load(std::memory_order_acquire),
                                       previous.lenMs.load(std::memory_order_relaxed));
    }
    // With an offset of 500 and lengths of 2000 and 1500, the begins become 500 and 2500 and the
    // result is 4000.
    for (size_t i = from; i < count; ++i) {
        auto& header = *measureHeaders[i];
        header.beginMs.store(start, std::memory_order_release);
        start = timemath::addSaturated(start, header.lenMs.load(std::memory_order_relaxed));
    }
    return start;
}

int32_t Document::indexOfTrack(const std::shared_ptr<Track>& track) const {
    auto it = std::find(tracks.begin(), tracks.end(), track);
    return it == tracks.end() ? -1 : static_cast<int32_t>(it - tracks.begin());
}

uint64_t Document::getSelectedLyricLine() const {
    return lyrics ? lyrics->selectedLine.load(std::memory_order_relaxed) : 0;
}

bool Document::hasLyricLine(uint64_t index) const {
    return lyrics && index < lyrics->lines.size() && lyrics->lines[index] != nullptr;
}

void Document::selectLyricLine(uint64_t index) {
    if (!lyrics) throw NoLyricInDocumentException();
    lyrics->selectedLine.store(index, std::memory_order_relaxed);
}

void Document::generateNewUuid() {
    // Made before the lock is taken, so a throwing random source leaves the old uuid in place and
    // the mutex is held only for the move.
    std::string fresh = makeRandomUuid();
    std::lock_guard lock(mutex);
    uuid = std::move(fresh);
}

void Document::prepareForSharing() {
    // Begin times come first because the tie caches below are chosen by comparing event times,
    // which are read through the headers.
    updateMeasureHeaderTimes(0);
    for (const auto& track : tracks) {
        for (const auto& measure : track->measures) {
            for (const auto& event : measure->events) {
                // The result is dropped on purpose: the call resolves a pending slide link while
                // one thread still owns the document.
                for (const auto& note : event->notes) note->hasSlideTarget();
            }
        }
    }
    // Each note's tie origin and last note, every chain walked once: asked note by note, each
    // walks its whole chain, and a file may tie one note on through the whole song.
    ChainEnds origins(&Note::tiePrevious);
    ChainEnds lasts(&Note::tieNext);
    // Both maps refer to the local ChainEnds objects, so they may be used only within this
    // function; the fill functions call them without storing them.
    const Event::NoteMap originOf = [&](const std::shared_ptr<Note>& note) { return origins.of(note); };
    const Event::NoteMap lastOf = [&](const std::shared_ptr<Note>& note) { return lasts.of(note); };
    for (const auto& track : tracks) {
        for (const auto& measure : track->measures) {
            for (const auto& event : measure->events) {
                // Filled caches are left alone: calling this again writes nothing readers see.
                if (!event->tieOriginCache.lock()) event->fillTieOriginCache(originOf);
                if (!event->tieEndCache.lock()) event->fillTieEndCache(lastOf);
                for (const auto& note : event->notes) {
                    // In document order the note a tie continues has its answer already.
                    if (!note->tieVibrato) note->tieVibrato = note->hasVibrato();
                }
            }
        }
    }
}

std::shared_ptr<PcmTrack> Document::getPcmTrack() const {
    std::lock_guard lock(mutex);
    return pcmTrack;
}

void Document::setPcmTrack(std::shared_ptr<PcmTrack> track) {
    std::lock_guard lock(mutex);
    pcmTrack.swap(track);
    // The previous track is released here, outside the lock.
}

std::shared_ptr<CoverImg> Document::getCoverImg() const {
    std::lock_guard lock(mutex);
    return cover;
}

void Document::setCoverImg(std::shared_ptr<CoverImg> newCover) {
    std::lock_guard lock(mutex);
    // The old cover moves into the parameter, which outlives the lock guard, so its reference is
    // dropped with the mutex free.
    cover.swap(newCover);
}

DocInfo Document::getDocInfo() const {
    std::lock_guard lock(mutex);
    // The copy is finished before the lock is released, so the flag and all texts come from the
    // same setDocInfo call.
    return docInfo;
}

void Document::setDocInfo(const DocInfo& info) {
    // Copying the texts before locking keeps allocation outside the mutex. Since copy is declared
    // before the lock, the old texts swapped into it are also freed after the unlock.
    DocInfo copy = info;
    std::lock_guard lock(mutex);
    std::swap(docInfo, copy);
}

std::string Document::getUuid() const {
    std::lock_guard lock(mutex);
    return uuid;
}

void Document::setUuid(std::string value) {
    std::lock_guard lock(mutex);
    uuid = std::move(value);
}

}  // namespace marqo
