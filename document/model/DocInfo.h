#pragma once
// The song information of a document: title, artist and the other texts of the tablature
// file's header, as UTF-8. A plain value, copied into and out of the document.

#include <string>

namespace marqo {

struct DocInfo {
    // The information was given (edited, or loaded from a stored "docInfo"); only then is it
    // stored in the container.
    bool isSet = false;
    std::string title;
    std::string subtitle;
    std::string artist;
    std::string album;
    std::string words;
    std::string music;
    std::string wordsAndMusic;
    std::string copyright;
    std::string tabber;
    std::string instructions;
    std::string notices;

    // Equal when the set flag and all eleven texts agree byte for byte, compared in declared
    // order.
    bool operator==(const DocInfo& other) const = default;
};

}  // namespace marqo
