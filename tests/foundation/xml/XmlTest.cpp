/*
 * Pins down how a lenient XML reader turns text or a file into a tree of nodes. Most checks parse
 * a short text into a document node and compare a one-line picture of the tree, for well-formed
 * and malformed input alike. Others cover the check on the last character, the nesting limit, deep
 * copies and the line endings and paths handled by load(). Cut-off and mutated documents are read
 * without expected results, to show that reading ends.
 */
#include "foundation/xml/Xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/base/Limits.h"
#include "foundation/base/TextConversion.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace nimbxml {
namespace {

// A compact one-line picture of a tree: element a(attr=v)[children], declaration ?name,
// CDATA {content}, text "content".
std::string dump(const xml& node) {
    std::string out;
    switch (node.kind) {
        case xml::kElement:
            out = node.name;
            break;
        case xml::kDeclaration:
            out = "?" + node.name;
            break;
        case xml::kCData:
            return "{" + node.name + "}";
        case xml::kText:
            return "\"" + node.name + "\"";
        // The document node lands here: it adds no label, so its picture is just the bracketed
        // list of its children.
        default:
            break;
    }
    if (!node.attributes.empty()) {
        out += "(";
        bool first = true;
        for (const auto& [k, v] : node.attributes) {
            out += (first ? "" : ",") + k + "=" + v;
            first = false;
        }
        out += ")";
    }
    if (!node.children.empty()) {
        out += "[";
        bool first = true;
        for (const xml& child : node.children) {
            out += (first ? "" : " ") + dump(child);
            first = false;
        }
        out += "]";
    }
    return out;
}

// Ignores the result of parse(), so malformed texts can be judged by the tree they leave.
std::string parsed(const std::string& text) {
    xml root(xml::kDocument);
    root.parse(text);
    return dump(root);
}

// The document has two children, not three: the comment leaves no node, and the declaration stands
// beside the element, not around it.
TEST(Xml, ReadsDeclarationElementsTextAndSkipsComments) {
    xml root(xml::kDocument);
    ASSERT_TRUE(
        root.parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- note -->\n<a b=\"1\">hi<c/></a>"));
    ASSERT_EQ(root.children.size(), 2u);
    const xml& decl = root.children.front();
    EXPECT_EQ(decl.kind, xml::kDeclaration);
    EXPECT_EQ(decl.name, "xml");
    EXPECT_EQ(decl.attributes.at("version"), "1.0");
    EXPECT_EQ(decl.attributes.at("encoding"), "utf-8");
    EXPECT_TRUE(decl.children.empty());
    const xml& a = root.children.back();
    EXPECT_EQ(a.kind, xml::kElement);
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.attributes.at("b"), "1");
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(a.children.front().kind, xml::kText);
    EXPECT_EQ(a.children.front().name, "hi");
    EXPECT_EQ(a.children.back().kind, xml::kElement);
    EXPECT_EQ(a.children.back().name, "c");
}

struct Case {
    const char* what;
    std::string text;
    std::string tree;
};

class XmlTree : public testing::TestWithParam<Case> {};

using marqo::testing::caseName;

TEST_P(XmlTree, Reads) {
    EXPECT_EQ(parsed(GetParam().text), GetParam().tree) << GetParam().what;
}

// An end tag closes the innermost open element whatever name it carries, so the one for c ends b.
// A doctype has no end tag and stays open, which makes the svg element its child. Text loses its
// leading blanks but keeps trailing ones, and entity references pass through as written.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, XmlTree,
    testing::Values(
        Case{"text keeps trailing blanks, loses leading ones", "<a>  \t hi there \n </a>",
             "[a[\"hi there \n \"]]"},
        Case{"entity reference in an attribute stays undecoded", "<a b=\"&lt;\"/>", "[a(b=&lt;)]"},
        Case{"entity reference in text stays undecoded", "<a>x &amp; y</a>", "[a[\"x &amp; y\"]]"},
        Case{"CDATA byte for byte, markup inside", "<a><![CDATA[ <b> ]] x ]]></a>", "[a[{ <b> ]] x }]]"},
        Case{"blank-only text makes no node", "<a> \n\t </a>", "[a]"},
        Case{"prefixed names stay whole", "<svg:svg xlink:href=\"#x\"/>", "[svg:svg(xlink:href=#x)]"},
        Case{"attribute written twice keeps the last value", "<a k=\"1\" k=\"2\"/>", "[a(k=2)]"},
        Case{"blanks around = and in tags", "< a  k = \"v\"  / >", "[a(k=v)]"},
        Case{"single quotes are not accepted", "<a k='v' m=\"w\"/>", "[a(m=w)]"},
        Case{"attribute without value stores nothing", "<a k m=\"w\">x</a>", "[a(m=w)[\"x\"]]"},
        Case{"end-tag name is not checked", "<a><b>x</c></a>", "[a[b[\"x\"]]]"},
        Case{"doctype reads as an element", "<!DOCTYPE svg><svg/>", "[!DOCTYPE[svg]]"},
        Case{"processing instruction inside an element", "<a><?pi x=\"1\"?><b/></a>", "[a[?pi(x=1) b]]"},
        Case{"end tag at document level ends the parse", "<a/></x><b/>", "[a]"},
        Case{"empty CDATA", "<a><![CDATA[]]></a>", "[a[{}]]"},
        Case{"greater-than inside an attribute value", "<a k=\"x>y\"/>", "[a(k=x>y)]"}),
    caseName<Case>);

// The texts here all end in a greater-than sign, since parse() would refuse them otherwise. In the
// longer end-tag case the skip is two characters, the length of the open name a, and one more,
// which leaves "c>d" to be read as text. After the element abcdef the same skip would run past the
// end of the text, so it has to stop there.
INSTANTIATE_TEST_SUITE_P(
    Malformed, XmlTree,
    testing::Values(Case{"unterminated comment runs to the end", "<a/><!-- x <b/> >", "[a]"},
                    Case{"unterminated CDATA keeps the rest", "<a><![CDATA[xy >", "[a[{xy >}]]"},
                    Case{"unterminated attribute value ends reading", "<a k=\"v><b/>", "[a]"},
                    Case{"stray slash in a tag is skipped", "<a / k=\"1\"/>", "[a(k=1)]"},
                    Case{"question mark inside an element tag closes it", "<a ?x<b/>", "[a b]"},
                    Case{"element open at the end is accepted", "<a><b>", "[a[b]]"},
                    Case{"longer end-tag name eats into what follows", "<r><a></abc>d</r>", "[r[a \"c>d\"]]"},
                    Case{"empty name", "<>x</>", "[[\"x\"]]"},
                    Case{"end tag past the end of the text", "<abcdef></>", "[abcdef]"},
                    Case{"question mark as the last byte", "<a><?>", "[a[?]]"},
                    Case{"text with no further <", "<a>b>", "[a[\"b>\"]]"}),
    caseName<Case>);

TEST(Xml, RejectsTextNotEndingInGreaterThanAndReadsNothing) {
    // A lone greater-than sign is refused too, although its last character is right.
    for (const char* text : {"", ">", "<a/>x", "<a>text", "   ", "<a/", "<![CDATA[x]]"}) {
        xml root(xml::kDocument);
        EXPECT_FALSE(root.parse(text)) << text;
        EXPECT_TRUE(root.children.empty()) << text;
    }
    xml root(xml::kDocument);
    EXPECT_TRUE(root.parse("<a/> \r\n\t")) << "trailing blanks are allowed";
}

TEST(Xml, ParseAppendsToExistingChildren) {
    xml root(xml::kDocument);
    root.parse("<a/>");
    root.parse("<b/>");
    EXPECT_EQ(dump(root), "[a b]");
}

// Changes the original after copying, in a grandchild and in an attribute; a shared node would
// carry the change into the copy.
TEST(Xml, CopyIsDeepAndIndependent) {
    xml root(xml::kDocument);
    root.parse("<a k=\"1\"><b>t</b></a>");
    xml copy = root;
    root.children.front().children.front().name = "changed";
    root.children.front().attributes["k"] = "2";
    EXPECT_EQ(dump(copy), "[a(k=1)[b[\"t\"]]]");
}

std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(Xml, NestingUpToTheLimitIsRead) {
    xml root(xml::kDocument);
    ASSERT_TRUE(root.parse(nested(marqo::limits::kXmlMaxDepth)));
    int depth = 0;
    // Steps from the root to each first child; the document node itself is not counted, so the
    // limit is a number of nested elements.
    for (const xml* node = &root; !node->children.empty(); node = &node->children.front()) ++depth;
    EXPECT_EQ(depth, marqo::limits::kXmlMaxDepth);
}

TEST(Xml, DeeperNestingThrowsAndLeavesTheNodeUnchanged) {
    // Tries one level too many and a depth far beyond. Neither may leave part of the new tree
    // behind: the child parsed earlier is all that remains.
    for (int depth : {marqo::limits::kXmlMaxDepth + 1, 100000}) {
        xml root(xml::kDocument);
        root.parse("<keep/>");
        EXPECT_THROW(root.parse(nested(depth)), NestingTooDeep) << depth;
        EXPECT_EQ(dump(root), "[keep]");
    }
    // Unclosed start tags and declarations count the same way.
    std::string opens;
    // A declaration without its closing question mark stays open like an unclosed element, so the
    // two kinds nest in turn and each adds a level.
    for (int i = 0; i < 100000; ++i) opens += (i % 2) ? "<a>" : "<?p>";
    xml root(xml::kDocument);
    EXPECT_THROW(root.parse(opens), NestingTooDeep);
}

const std::string kScore =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF>\n<GPVersion>7</GPVersion>\n<Score>\n"
    "<Title><![CDATA[Song & more]]></Title>\n<!-- c -->\n<Notes>\n<Note id=\"0\">\n"
    "<Properties><Property name=\"Fret\"><Fret>3</Fret></Property><Enable />\n</Properties>\n"
    "</Note>\n</Notes>\n</Score>\n</GPIF>\n";

// Every cut-off prefix and a run of byte mutations of a score-like document: reading ends
// and stays inside the text (the sanitizer builds check the latter).
TEST(Xml, TruncatedAndMutatedDocumentsAreReadBounded) {
    for (size_t n = 0; n <= kScore.size(); ++n) {
        std::string prefix = kScore.substr(0, n);
        xml root(xml::kDocument);
        root.parse(prefix);
        // A prefix that doesn't end in a greater-than sign is refused at once; adding one sends
        // the reader through the cut-off markup.
        root.parse(prefix + ">");
    }
    // The fixed seed repeats the same mutations in every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    const std::string alphabet = "<>/?=\"!-[]CDATA \n";
    for (int round = 0; round < 2000; ++round) {
        std::string text = kScore;
        for (int m = 0; m < 4; ++m) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 8);
                    break;
                default:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
            // The next mutation takes a remainder by the text's size, which must not be zero.
            if (text.empty()) text = ">";
        }
        xml root(xml::kDocument);
        root.parse(text + ">");
    }
}

class XmlFile : public testing::Test {
  protected:
    marqo::testing::TempDir dir{"sv_xml"};
    // Binary mode keeps CR LF as given on any platform. The temporary stream closes at the end of
    // its statement, so the file is complete before load() opens it.
    std::wstring write(const std::string& name, const std::string& bytes) {
        std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return marqo::wideFromUtf8(p.string());
    }
};

// Only the pair is converted: the lone CR between c and d stays. The line break between the two
// elements is blank text and makes no node.
TEST_F(XmlFile, LoadTurnsCrLfIntoLf) {
    xml root(xml::kDocument);
    ASSERT_TRUE(root.load(write("crlf.xml", "<a>x\r\ny\r\n</a>\r\n<b>c\rd</b>")));
    EXPECT_EQ(dump(root), "[a[\"x\ny\n\"] b[\"c\rd\"]]");
}

// An empty file, an absent one and a directory all give false rather than an exception, and the
// node gains no children.
TEST_F(XmlFile, LoadOfAnEmptyOrMissingFileFails) {
    xml root(xml::kDocument);
    EXPECT_FALSE(root.load(write("empty.xml", "")));
    EXPECT_FALSE(root.load(marqo::wideFromUtf8((dir / "missing.xml").string())));
    EXPECT_FALSE(root.load(marqo::wideFromUtf8(dir.path().string())));
    EXPECT_TRUE(root.children.empty());
}

// The name holds a space, a two-byte and a three-byte UTF-8 character, so the wide path has to
// lead back to the same file without loss.
TEST_F(XmlFile, LoadReadsANonAsciiPath) {
    xml root(xml::kDocument);
    EXPECT_TRUE(root.load(write("n\xc3\xa4me \xe2\x99\xab.svg", "<svg:svg/>")));
    EXPECT_EQ(dump(root), "[svg:svg]");
}

}  // namespace
}  // namespace nimbxml
