// The note reader of the score: one "Note" element, with its tie, vibrato, accent and the
// properties that carry fret, string, harmonic, hammer-on/pull-off, slides, bend and muting.

#include <algorithm>
#include <limits>
#include <string_view>

#include "foundation/base/Limits.h"
#include "import/gpdoc/GPXmlReader.h"
#include "import/gpdoc/GPXmlReaderValues.h"

namespace gpdoc {

using xmlvalues::isElement;

namespace {

// A harmonic made present by one of the harmonic properties starts as a natural one.
Harmonic& presentHarmonic(Note& note) {
    if (!note.harmonic) {
        Harmonic harmonic;
        harmonic.type = 1;
        note.harmonic = harmonic;
    }
    return *note.harmonic;
}

}  // namespace

Note GPXmlReader::readNote(const Element& element) {
    Note note;
    for (const Element& child : walk(element)) {
        if (child.kind != Element::kElement) continue;
        if (child.name == "Tie") {
            readTie(note, child);
        } else if (child.name == "Vibrato") {
            note.vibrato = true;
        } else if (child.name == "Accent") {
            const int32_t accent = intOf(child);
            if (accent >= 8)
                note.heavyAccent = true;
            else if (accent >= 1)
                note.accent = true;
        } else if (child.name == "Properties") {
            readNoteProperties(note, child);
        }
    }
    return note;
}

void GPXmlReader::readTie(Note& note, const Element& element) {
    // Only "destination" says the note continues the one before; "origin" is not read.
    const auto destination = element.attributes.find("destination");
    if (destination != element.attributes.end()) note.tied = destination->second == "true";
}

void GPXmlReader::readNoteProperties(Note& note, const Element& element) {
    bool bended = false;
    float originOffset = 0, originValue = 0, middleOffset1 = 0, middleOffset2 = 0, middleValue = 0;
    float destinationOffset = 0, destinationValue = 0;

    for (const Element& property : walk(element)) {
        // Every child counts as a property, and each must say what it holds.
        const auto nameAttribute = property.attributes.find("name");
        if (nameAttribute == property.attributes.end()) xmlvalues::missingKey();
        const std::string_view name = nameAttribute->second;

        if (name == "Fret") {
            for (const Element& child : walk(property)) {
                if (isElement(child, "Fret")) note.fret = intOf(child);
            }
        } else if (name == "String") {
            for (const Element& child : walk(property)) {
                if (!isElement(child, "String")) continue;
                // In the file's numbering (not reversed). A number no instrument has names no
                // string: the note keeps none, and the importer drops it.
                const int32_t string = intOf(child);
                if (string >= 0 && string < marqo::limits::kScoreMaxStrings) {
                    note.string = string;
                } else {
                    note.string.reset();
                    ++stringsDropped_;
                }
            }
        } else if (name == "Harmonic") {
            if (isEnabled(property)) presentHarmonic(note);
        } else if (name == "HarmonicFret") {
            readHarmonicFret(note, property);
        } else if (name == "HarmonicType") {
            readHarmonicType(note, property);
        } else if (name == "HopoOrigin") {
            note.hopoOrigin = isEnabled(property);
        } else if (name == "HopoDestination") {
            note.hopoDestination = isEnabled(property);
        } else if (name == "Slide") {
            readSlideFlags(note, property);
        } else if (name == "Bended") {
            bended = isEnabled(property);
        } else if (name == "BendOriginOffset") {
            originOffset = floatValue(property);
        } else if (name == "BendOriginValue") {
            originValue = floatValue(property);
        } else if (name == "BendMiddleOffset1") {
            middleOffset1 = floatValue(property);
        } else if (name == "BendMiddleOffset2") {
            middleOffset2 = floatValue(property);
        } else if (name == "BendMiddleValue") {
            middleValue = floatValue(property);
        } else if (name == "BendDestinationOffset") {
            destinationOffset = floatValue(property);
        } else if (name == "BendDestinationValue") {
            destinationValue = floatValue(property);
        } else if (name == "PalmMuted") {
            note.palmMute = isEnabled(property);
        } else if (name == "Muted") {
            note.dead = isEnabled(property);
        }
    }

    // The four points of the bend curve, as the score gives them (no scaling).
    if (bended) {
        Bend bend;
        bend.points = {{originOffset, originValue, false},
                       {middleOffset1, middleValue, false},
                       {middleOffset2, middleValue, false},
                       {destinationOffset, destinationValue, false}};
        chargeBytes(bend.points.size() * sizeof(BendPoint));
        note.bend = std::move(bend);
    }
}

void GPXmlReader::readSlideFlags(Note& note, const Element& property) {
    for (const Element& child : walk(property)) {
        if (isElement(child, "Flags")) setSlideFlags(note, intOf(child));
    }
}

void GPXmlReader::readHarmonicFret(Note& note, const Element& property) {
    Harmonic& harmonic = presentHarmonic(note);  // whether or not the property is enabled
    for (const Element& child : walk(property)) {
        if (isElement(child, "HFret")) harmonic.fret = xmlvalues::toDouble(text(child));
    }
}

void GPXmlReader::readHarmonicType(Note& note, const Element& property) {
    Harmonic& harmonic = presentHarmonic(note);
    for (const Element& child : walk(property)) {
        if (!isElement(child, "HType")) continue;
        const std::string& type = text(child);
        if (type == "Natural")
            harmonic.type = 1;
        else if (type == "Artificial")
            harmonic.type = 2;
        else if (type == "Pinch")
            harmonic.type = 4;
        else if (type == "Semi")
            harmonic.type = 5;
        else if (type == "Feedback")
            harmonic.type = 6;
    }
}

bool GPXmlReader::isEnabled(const Element& property) {
    const auto& children = walk(property);
    return std::any_of(children.begin(), children.end(),
                       [](const Element& child) { return isElement(child, "Enable"); });
}

float GPXmlReader::floatValue(const Element& property) {
    for (const Element& child : walk(property)) {
        if (!isElement(child, "Float")) continue;
        // Clamped into float's range: a value beyond it is no bend any file describes.
        const double value = xmlvalues::toDouble(text(child));
        constexpr double kMax = std::numeric_limits<float>::max();
        return static_cast<float>(std::clamp(value, -kMax, kMax));
    }
    return 0;
}

}  // namespace gpdoc
