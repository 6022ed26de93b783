#pragma once
// A small, lenient XML reader: elements, attributes, text, CDATA sections and declarations
// become a tree of `nimbxml::xml` nodes; comments are skipped. It does not validate: entity
// references stay undecoded, end-tag names are not checked and document type declarations
// read as elements. It reads the score of zipped Guitar Pro files and the SVG icons.
//
// Reading never goes beyond the end of the text and always ends; text that is not
// well-formed gives whatever tree was built up to that point. Nesting deeper than
// marqo::limits::kXmlMaxDepth throws `nimbxml::NestingTooDeep` and leaves the node unchanged.
//
// Thread safety: a node is a plain value; distinct nodes may be used from distinct threads.

#include <list>
#include <map>
#include <stdexcept>
#include <string>

namespace nimbxml {

// Elements nest deeper than the reader allows.
class NestingTooDeep : public std::runtime_error {
  public:
    NestingTooDeep() : std::runtime_error("nimbxml::NestingTooDeep") {}
};

// One node of the tree; the document root is a node of kind `kDocument` made by the caller.
class xml {
  public:
    static constexpr int kDocument = 0;
    static constexpr int kElement = 1;
    static constexpr int kDeclaration = 2;  // "<?name ... ?>", a processing instruction too
    static constexpr int kCData = 3;
    static constexpr int kText = 4;

    // kind | name holds
    // 0    | empty
    // 1    | the element name
    // 2    | the declaration's name (such as xml)
    // 3    | the section's content, byte for byte
    // 4    | the text, byte for byte (leading blanks dropped, trailing ones kept)
    int kind;
    std::string name;
    // Attribute name -> value exactly as written between its double quotes; a name written
    // twice keeps its last value.
    std::map<std::string, std::string> attributes;
    // Child nodes in document order, owned by value.
    std::list<xml> children;

    explicit xml(int kind) : kind(kind) {}

    // Reads `text` into this node's children (appended). Returns false, reading nothing, when
    // the text is shorter than two bytes or its last byte that is not a blank is not ">";
    // otherwise true, also for text that is not well-formed. Throws NestingTooDeep (children
    // unchanged) when elements nest deeper than the limit.
    bool parse(const std::string& text);

    // Reads the file as text (CR LF line ends become LF, every line ends with LF) and parses
    // it. Returns false when the file cannot be opened or is larger than
    // marqo::limits::kXmlMaxFileBytes, else the result of parse().
    bool load(const std::wstring& path);
};

}  // namespace nimbxml
