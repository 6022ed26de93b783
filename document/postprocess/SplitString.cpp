/*
 * Cuts a text by searching for the next delimiter from a moving start index.
 */
#include "document/postprocess/SplitString.h"

namespace marqo {

std::vector<std::string> splitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find(delimiter, begin);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(begin));
            break;
        }
        pieces.push_back(text.substr(begin, end - begin));
        // For "a," this gives 2, the text's size, so the loop ends without an empty piece.
        begin = end + 1;
    }
    return pieces;
}

}  // namespace marqo
