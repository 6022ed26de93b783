#include "foundation/xml/Xml.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"

namespace nimbxml {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A name (of an element, a declaration or an attribute) runs up to one of these bytes, so a
// prefix such as "svg:" stays part of the name.
bool endsName(char c) {
    return isBlank(c) || c == '>' || c == '=' || c == '/' || c == '?';
}

// Reads a text into a node's children without recursion: each open element or declaration
// is one frame on an explicit stack, bounded by marqo::limits::kXmlMaxDepth. Every step
// either consumes at least one byte or closes a frame, so reading always ends.
class Reader {
  public:
    Reader(std::string_view text, xml& root) : text_(text) { stack_.push_back({&root, false}); }

    void run() {
        while (!stack_.empty()) {
            skipBlanks();
            if (pos_ >= text_.size()) return;  // an element still open at the end is accepted
            if (stack_.back().inTag)
                readTagToken();
            else
                readContentToken();
        }
    }

  private:
    struct Frame {
        xml* node;
        bool inTag;  // after the name, among the attributes; else between tags
    };

    bool startsWith(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    }

    void advance(size_t count) { pos_ = std::min(text_.size(), pos_ + count); }

    std::string_view takeName() {
        size_t start = pos_;
        while (pos_ < text_.size() && !endsName(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    void readContentToken() {
        xml& node = *stack_.back().node;
        if (text_[pos_] != '<') {
            // Text up to the next "<" (or the end); leading blanks were skipped, trailing
            // ones stay. Entity references are kept as written.
            size_t end = text_.find('<', pos_);
            if (end == std::string_view::npos) end = text_.size();
            node.children.emplace_back(xml::kText).name.assign(text_.substr(pos_, end - pos_));
            pos_ = end;
        } else if (startsWith("<?")) {
            open(xml::kDeclaration, 2);
        } else if (startsWith("<!--")) {
            // Searched from the byte after "<"; an unterminated comment runs to the end.
            size_t end = text_.find("-->", pos_ + 1);
            pos_ = end == std::string_view::npos ? text_.size() : end + 3;
        } else if (startsWith("<![CDATA[")) {
            // An unterminated section keeps the rest of the text as its content.
            size_t start = pos_ + 9;
            size_t end = text_.find("]]>", start);
            size_t stop = end == std::string_view::npos ? text_.size() : end;
            node.children.emplace_back(xml::kCData).name.assign(text_.substr(start, stop - start));
            pos_ = end == std::string_view::npos ? text_.size() : end + 3;
        } else if (startsWith("</")) {
            // Closes the node being read whatever the name says: "</", blanks, as many bytes
            // as the node's own name, blanks and the ">". At document level it ends the parse.
            advance(2);
            skipBlanks();
            advance(node.name.size());
            skipBlanks();
            advance(1);
            stack_.pop_back();
        } else {
            open(xml::kElement, 1);
        }
    }

    // Starts a child element or declaration at "<" or "<?" and reads its name.
    void open(int kind, size_t markerLength) {
        if (stack_.size() > static_cast<size_t>(marqo::limits::kXmlMaxDepth)) throw NestingTooDeep();
        xml& child = stack_.back().node->children.emplace_back(kind);
        advance(markerLength);
        skipBlanks();
        child.name.assign(takeName());
        stack_.push_back({&child, true});
    }

    void readTagToken() {
        Frame& frame = stack_.back();
        char c = text_[pos_];
        if (c == '>') {
            ++pos_;
            frame.inTag = false;  // the element's children follow
        } else if (c == '/' && startsWith("/>")) {
            pos_ += 2;
            stack_.pop_back();
        } else if (c == '?') {
            advance(2);  // "?" and the byte after it, normally ">"
            stack_.pop_back();
        } else if (c == '/') {
            ++pos_;  // a "/" not followed by ">" is skipped
        } else {
            readAttribute(*frame.node);
        }
    }

    // name blanks "=" blanks '"' value '"'. When the "=" or the opening quote is missing,
    // nothing is stored and reading goes on from there; an unterminated value ends the parse.
    void readAttribute(xml& node) {
        std::string_view name = takeName();
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != '=') return;
        ++pos_;
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != '"') return;
        ++pos_;
        size_t end = text_.find('"', pos_);
        if (end == std::string_view::npos) {
            pos_ = text_.size();
            return;
        }
        node.attributes.insert_or_assign(std::string(name), std::string(text_.substr(pos_, end - pos_)));
        pos_ = end + 1;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::vector<Frame> stack_;
};

// What reading a file in text mode gives: every CR LF becomes LF, and the lines are joined
// with LF with one LF after the last line.
std::string textModeLines(const std::string& raw) {
    std::string out;
    out.reserve(raw.size() + 1);
    size_t pos = 0;
    while (pos < raw.size()) {
        size_t cr = raw.find("\r\n", pos);
        if (cr == std::string::npos) {
            out.append(raw, pos, std::string::npos);
            break;
        }
        out.append(raw, pos, cr - pos);
        pos = cr + 1;  // the LF is copied with the next chunk
    }
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
    return out;
}

}  // namespace

bool xml::parse(const std::string& text) {
    if (text.size() < 2) return false;
    size_t last = text.find_last_not_of(" \t\n\r");
    if (last == std::string::npos || text[last] != '>') return false;
    // Read into a scratch node so that a NestingTooDeep leaves this node as it was.
    xml scratch(kind);
    Reader(text, scratch).run();
    children.splice(children.end(), scratch.children);
    return true;
}

bool xml::load(const std::wstring& path) {
    std::filesystem::path file(marqo::utf8FromWide(path));
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    if (size > marqo::limits::kXmlMaxFileBytes) {
        marqo::logWarning("nimbxml::xml::load file too large " + marqo::quotePathForLog(file.string()));
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::string raw(static_cast<size_t>(size), '\0');
    in.read(raw.data(), size);
    raw.resize(static_cast<size_t>(in.gcount()));
    return parse(textModeLines(raw));
}

}  // namespace nimbxml
