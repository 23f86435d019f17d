/*
 * Fixes the behaviour of CXMLParser: which texts parse and with what error, how the main and child
 * positions move, how text and attributes are read, and how edits change the document. The parser
 * keeps the text together with an index of its elements, and navigation goes by that index. An
 * edit has to adjust both, so the editing tests parse the result again and compare the two
 * indexes. Tables hold one document for each rule, and separate tests cover sequences of calls
 * where a position carries over from one step to the next.
 */
#include "foundation/XMLParser.h"

#include "fuzz/xmlparser_body.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// --- Setting a document -------------------------------------------------------

struct ParseCase {
    const char* name;
    const char* doc;
    bool parses;
    const char* error;  // when it does not parse
    const char* root;   // tag name of the root when it does
};

// The accepted rows show that markup inside comments, CDATA and bracketed declarations does not
// count as tags, and that text before the root is skipped. In the failing rows the error names the
// innermost open element: "<r><a>text" complains about a, not r.
const ParseCase kParseCases[] = {
    {"emptyText", "", false, "", ""},
    {"instructionAndCommentBeforeRoot", "<?xml version=\"1.0\"?>\r\n<!-- made by hand -->\r\n<root/>", true, "",
     "root"},
    {"declarationWithBracketsHoldingGreaterThan",
     "<!DOCTYPE doc [<!ENTITY e \"x>y\"> <!ELEMENT doc ANY>]><doc></doc>", true, "", "doc"},
    {"cdataHoldingTags", "<r><![CDATA[<not/> </r> & ]]></r>", true, "", "r"},
    {"commentHoldingTags", "<r><!-- <a> </r> --></r>", true, "", "r"},
    {"whiteSpaceInsideTags", "< r >\n</ r\t>", true, "", "r"},
    {"textBeforeRootSkipped", "some text <r/>", true, "", "r"},
    {"noElement", "just text", false, "Element tag not found", ""},
    {"onlyAnInstruction", "<?xml version=\"1.0\"?>\r\n", false, "Element tag not found", ""},
    {"endTagBeforeAnyElement", "</r>", false, "Element tag not found", ""},
    {"abruptEndAfterLessThan", "<r><", false, "Abrupt end within tag", ""},
    {"abruptEndAfterBlanks", "<r>< \r\n", false, "Abrupt end within tag", ""},
    {"tagStartsWithQuote", "<'r'/>", false, "Tag starts with quote", ""},
    {"tagWithoutName", "<></>>", false, "Tag name not found", ""},
    {"tagNameIsADelimiter", "<r>< =x></r>", false, "Tag name not found", ""},
    {"openComment", "<r><!-- never closed </r>", false, "Invalid node", ""},
    {"openInstruction", "<?xml version=\"1.0\"", false, "Invalid node", ""},
    {"openCdata", "<r><![CDATA[ x </r>", false, "Invalid node", ""},
    {"openDeclaration", "<!DOCTYPE r [ <!ELEMENT r ANY> ><r/>", false, "Invalid node", ""},
    {"startTagWithoutEnd", "<r x=\"1\"", false, "End of tag not found", ""},
    {"emptyElementWithTwoSlashes", "<r x='s'//>", false, "Empty element tag not completed", ""},
    {"missingEndTagNamesInnermost", "<r><a>text", false, "End tag of a element not found", ""},
    {"mismatchedEndTag", "<r><a></b></r>", false, "End tag does not correspond to a", ""},
    {"endTagWithoutName", "<r></>", false, "End tag does not correspond to r", ""},
    {"endTagNotCompleted", "<r></r x>", false, "End tag not completed for element r", ""},
    {"endTagCutShort", "<r></r", false, "End tag not completed for element r", ""},
};

class XMLParserParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XMLParserParse, GivesResultAndError)
{
    const ParseCase& c = GetParam();
    CXMLParser parser;
    EXPECT_EQ(parser.SetDoc(c.doc), c.parses);
    EXPECT_EQ(parser.IsWellFormed(), c.parses);
    EXPECT_EQ(parser.GetError(), c.error);
    // The text is kept as given even when it does not parse.
    EXPECT_EQ(parser.GetDoc(), c.doc);
    // A failed parse leaves no element to find, so the result equals that of the parse and the tag
    // name stays empty.
    EXPECT_EQ(parser.FindElem(), c.parses);
    EXPECT_EQ(parser.GetTagName(), c.root);
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLParserParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XMLParser, NullTextIsAnEmptyDocument)
{
    // Begins with a good document to show that null replaces it instead of being ignored.
    CXMLParser parser("<r/>");
    EXPECT_FALSE(parser.SetDoc(nullptr));
    EXPECT_EQ(parser.GetDoc(), "");
    EXPECT_FALSE(parser.IsWellFormed());
}

TEST(XMLParser, SuccessfulParseClearsTheLastErrorAndTheOldIndex)
{
    // The constructor parses too, and it leaves its error to be read afterwards.
    CXMLParser parser("<r><a>");
    EXPECT_FALSE(parser.GetError().empty());
    ASSERT_TRUE(parser.SetDoc("<s><b/></s>"));
    EXPECT_EQ(parser.GetError(), "");
    ASSERT_TRUE(parser.FindElem("s"));
    ASSERT_TRUE(parser.FindChildElem());
    EXPECT_EQ(parser.GetChildTagName(), "b");
    // A failed parse leaves nothing of the previous index to walk.
    EXPECT_FALSE(parser.SetDoc("<t>"));
    EXPECT_FALSE(parser.FindElem());
    EXPECT_EQ(parser.GetTagName(), "");
}

TEST(XMLParser, SecondRootIsNotIndexed)
{
    // Text after the root does not make the document fail, but b cannot be reached. The
    // unsuccessful searches also leave the main position on a.
    CXMLParser parser("<a><x/></a>\r\n<b/>");
    ASSERT_TRUE(parser.IsWellFormed());
    ASSERT_TRUE(parser.FindElem());
    EXPECT_EQ(parser.GetTagName(), "a");
    EXPECT_FALSE(parser.FindElem());
    EXPECT_FALSE(parser.FindElem("b"));
    EXPECT_EQ(parser.GetTagName(), "a");
}

// Nesting far deeper than any call stack would take.
TEST(XMLParser, DeepNestingParsesAndWalksToTheBottom)
{
    constexpr int kDepth = 200000;
    std::string doc;
    for (int i = 0; i < kDepth; ++i)
        doc += "<a>";
    doc += "<leaf>bottom</leaf>";
    for (int i = 0; i < kDepth; ++i)
        doc += "</a>";
    CXMLParser parser;
    ASSERT_TRUE(parser.SetDoc(doc));
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_TRUE(parser.FindElem("a"));
        ASSERT_TRUE(parser.IntoElem());
    }
    ASSERT_TRUE(parser.FindElem("leaf"));
    EXPECT_EQ(parser.GetData(), "bottom");

    // Cuts off the last "</a>", four characters, which leaves the outermost element open. The
    // error is thus found only after all inner levels have been closed.
    doc.resize(doc.size() - 4);
    EXPECT_FALSE(parser.SetDoc(doc));
    EXPECT_EQ(parser.GetError(), "End tag of a element not found");
}

// --- Walking ------------------------------------------------------------------

const char kCatalog[] =
    "<catalog>\r\n"
    "  <book id=\"1\"><title>One</title><note/></book>\r\n"
    "  <magazine id=\"2\"/>\r\n"
    "  <book id=\"3\"><title>Three</title></book>\r\n"
    "</catalog>\r\n";

TEST(XMLParser, FindElemGoesOnFromTheMainElement)
{
    CXMLParser parser(kCatalog);
    ASSERT_TRUE(parser.FindElem("catalog"));
    ASSERT_TRUE(parser.IntoElem());
    ASSERT_TRUE(parser.FindElem("book"));
    EXPECT_EQ(parser.GetAttrib("id"), "1");
    // The search starts behind the present main element, so it passes the magazine and reaches the
    // second book.
    ASSERT_TRUE(parser.FindElem("book"));
    EXPECT_EQ(parser.GetAttrib("id"), "3");
    // A search without result does not move the position, and book 3 can still be read.
    EXPECT_FALSE(parser.FindElem("book"));
    EXPECT_EQ(parser.GetAttrib("id"), "3");
    // Goes back to before the first sibling but stays inside the catalog, so the next element is
    // book 1 and not the root.
    parser.ResetMainPos();
    ASSERT_TRUE(parser.FindElem());
    EXPECT_EQ(parser.GetAttrib("id"), "1");
    // An empty name matches any element, just like no name.
    ASSERT_TRUE(parser.FindElem(""));
    EXPECT_EQ(parser.GetTagName(), "magazine");
}

// A searched name and whether it finds the element book.
struct NameCase {
    const char* name;
    const char* searched;
    bool found;
};

// The tag name must be matched in full and in the same case. The searched text may go on after it
// only if a delimiter follows, such as a blank, "=", "/" or "[": "book/title" finds book, while
// "book.2" does not, since the dot could belong to a name.
const NameCase kNameCases[] = {
    {"sameName", "book", true},
    {"prefixOfTagName", "boo", false},
    {"longerThanTagName", "books", false},
    {"goesOnWithBlank", "book x", true},
    {"goesOnWithEquals", "book=1", true},
    {"goesOnWithSlash", "book/title", true},
    {"goesOnWithBracket", "book[2]", true},
    {"goesOnWithOtherCharacter", "book.2", false},
    {"caseDiffers", "Book", false},
};

class XMLParserNameMatch : public ::testing::TestWithParam<NameCase> {};

TEST_P(XMLParserNameMatch, FindsByTheStartOfTheName)
{
    // The magazine stands first, so a hit has to come from comparing names and not from taking the
    // first child.
    CXMLParser parser("<r><magazine/><book/></r>");
    ASSERT_TRUE(parser.FindElem());
    ASSERT_TRUE(parser.IntoElem());
    EXPECT_EQ(parser.FindElem(GetParam().searched), GetParam().found);
    // After IntoElem there is no main element, and a failed search leaves it that way, hence the
    // empty name.
    EXPECT_EQ(parser.GetTagName(), GetParam().found ? "book" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLParserNameMatch, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XMLParser, ChildPositionWalksTheMainElementsChildren)
{
    CXMLParser parser(kCatalog);
    // Without a main position the first element becomes the main one.
    ASSERT_TRUE(parser.FindChildElem("book"));
    EXPECT_EQ(parser.GetTagName(), "catalog");
    EXPECT_EQ(parser.GetChildAttrib("id"), "1");
    ASSERT_TRUE(parser.FindChildElem("book"));
    EXPECT_EQ(parser.GetChildAttrib("id"), "3");
    // The second book is the last child, so even a search without a name finds nothing more.
    EXPECT_FALSE(parser.FindChildElem());
    parser.ResetChildPos();
    // After the reset the walk begins again at the first child, which is a book.
    ASSERT_TRUE(parser.FindChildElem());
    EXPECT_EQ(parser.GetChildTagName(), "book");

    // Into the catalog: the child becomes the main element.
    ASSERT_TRUE(parser.IntoElem());
    EXPECT_EQ(parser.GetAttrib("id"), "1");
    ASSERT_TRUE(parser.FindChildElem("title"));
    EXPECT_EQ(parser.GetChildData(), "One");
    ASSERT_TRUE(parser.IntoElem());
    EXPECT_EQ(parser.GetTagName(), "title");
    EXPECT_EQ(parser.GetData(), "One");

    // And out again: the parent is the main element, the old main the child.
    ASSERT_TRUE(parser.OutOfElem());
    EXPECT_EQ(parser.GetAttrib("id"), "1");
    EXPECT_EQ(parser.GetChildTagName(), "title");
    ASSERT_TRUE(parser.OutOfElem());
    EXPECT_EQ(parser.GetTagName(), "catalog");
    EXPECT_EQ(parser.GetChildAttrib("id"), "1");
    // The root has no parent to go out to.
    EXPECT_FALSE(parser.OutOfElem());
}

TEST(XMLParser, IntoElemWithoutChildLeavesNoMainElement)
{
    CXMLParser parser(kCatalog);
    // A fresh parser has no main element, so there is nothing to go into.
    EXPECT_FALSE(parser.IntoElem());
    ASSERT_TRUE(parser.FindElem());
    // Succeeds although no child was chosen: the position is now inside the catalog, before its
    // first child. Reading gives empty strings until FindElem picks an element, and a further
    // IntoElem or SetAttrib is refused.
    ASSERT_TRUE(parser.IntoElem());
    EXPECT_EQ(parser.GetTagName(), "");
    EXPECT_EQ(parser.GetAttrib("id"), "");
    EXPECT_FALSE(parser.IntoElem());
    EXPECT_FALSE(parser.SetAttrib("x", "1"));
    ASSERT_TRUE(parser.FindElem("magazine"));
    // Drops the parent as well, unlike ResetMainPos, so the next search starts at the root again.
    parser.ResetPos();
    EXPECT_FALSE(parser.OutOfElem());
    ASSERT_TRUE(parser.FindElem());
    EXPECT_EQ(parser.GetTagName(), "catalog");
}

TEST(XMLParser, CopyKeepsPositionsAndIsIndependent)
{
    CXMLParser parser(kCatalog);
    ASSERT_TRUE(parser.FindElem());
    ASSERT_TRUE(parser.FindChildElem("magazine"));
    CXMLParser copy(parser);
    EXPECT_EQ(copy.GetChildAttrib("id"), "2");
    // Edits only the copy; the original's text must stay as it was.
    ASSERT_TRUE(copy.AddChildElem("new"));
    EXPECT_EQ(parser.GetDoc(), kCatalog);
    CXMLParser assigned;
    assigned = parser;
    // Goes on from the magazine, the child position taken over from the source, and so reaches
    // book 3 rather than book 1.
    ASSERT_TRUE(assigned.FindChildElem());
    EXPECT_EQ(assigned.GetChildAttrib("id"), "3");
}

// --- Element text and attributes ---------------------------------------------------

struct DataCase {
    const char* name;
    const char* doc;
    const char* data;
};

// Only the five predefined entities are decoded, and only once: "&amp;lt;" gives "&lt;". A CDATA
// section, if only white space stands before it, is returned unchanged and the text behind it is
// dropped. An element with child elements has no text of its own here, and a comment is returned
// as text.
const DataCase kDataCases[] = {
    {"plainText", "<a>some text</a>", "some text"},
    {"whiteSpaceKept", "<a> x \r\n</a>", " x \r\n"},
    {"fiveEntitiesDecoded", "<a>&lt;&amp;&gt;&apos;&quot;</a>", "<&>'\""},
    {"otherAmpersandsStay", "<a>&nbsp;&#65; & &amp</a>", "&nbsp;&#65; & &amp"},
    {"decodedOnce", "<a>&amp;lt;</a>", "&lt;"},
    {"elementWithChildren", "<a>text<b/></a>", ""},
    {"emptyElement", "<a/>", ""},
    {"emptyContent", "<a></a>", ""},
    {"cdataUnchanged", "<a><![CDATA[x &amp; <y>]]></a>", "x &amp; <y>"},
    {"cdataAfterWhiteSpace", "<a>\r\n  <![CDATA[&]]>tail</a>", "&"},
    {"emptyCdata", "<a><![CDATA[]]></a>", ""},
    {"commentIsText", "<a><!--c-->t</a>", "<!--c-->t"},
    {"utf8Text", "<\xC3\xBC>gr\xC3\xB6\xC3\x9F" "e</\xC3\xBC>", "gr\xC3\xB6\xC3\x9F" "e"},
};

class XMLParserData : public ::testing::TestWithParam<DataCase> {};

TEST_P(XMLParserData, ReadsTheElementText)
{
    CXMLParser parser;
    // The wrapping r makes the element a child first and the main element after IntoElem, so both
    // ways of reading are checked on the same text.
    ASSERT_TRUE(parser.SetDoc(std::string("<r>") + GetParam().doc + "</r>"));
    ASSERT_TRUE(parser.FindChildElem());
    EXPECT_EQ(parser.GetChildData(), GetParam().data);
    ASSERT_TRUE(parser.IntoElem());
    EXPECT_EQ(parser.GetData(), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLParserData, ::testing::ValuesIn(kDataCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A start tag, the attribute asked for and its decoded value.
struct AttribCase {
    const char* name;
    const char* tag;
    const char* attribute;
    const char* value;
};

// Names are matched only where a name can stand: in x="id" id="5" the value id is passed over. A
// missing attribute, one without a value and one with an empty value all give an empty string, so
// the caller cannot tell them apart by GetAttrib.
const AttribCase kAttribCases[] = {
    {"doubleQuoted", "<a id=\"7\">", "id", "7"},
    {"singleQuoted", "<a id='7'>", "id", "7"},
    {"blanksAroundEquals", "<a id = \"7\" >", "id", "7"},
    {"unquoted", "<a id=7>", "id", "7"},
    {"entitiesDecoded", "<a t=\"&quot;&apos;&lt;&amp;&gt;\">", "t", "\"'<&>"},
    {"otherQuoteInside", "<a t=\"it's\">", "t", "it's"},
    {"secondAttribute", "<a x=\"1\" id=\"2\">", "id", "2"},
    {"valueLikeNameSkipped", "<a x=\"id\" id=\"5\">", "id", "5"},
    {"unquotedValueLikeNameSkipped", "<a x=id id=5>", "id", "5"},
    {"prefixNotMatched", "<a identity=\"1\">", "id", ""},
    {"missing", "<a x=\"1\">", "id", ""},
    {"withoutValue", "<a id>", "id", ""},
    {"emptyElement", "<a id=\"7\"/>", "id", "7"},
    {"emptyValue", "<a id=\"\">", "id", ""},
    {"emptyName", "<a id=\"7\">", "", ""},
};

class XMLParserAttrib : public ::testing::TestWithParam<AttribCase> {};

TEST_P(XMLParserAttrib, ReadsTheValue)
{
    const AttribCase& c = GetParam();
    std::string doc = c.tag;
    // An end tag is added only where the row's tag is not an empty element, as otherwise the text
    // would not parse. Each tag in the table is longer than two characters, which the subtraction
    // needs.
    if (doc.compare(doc.size() - 2, 2, "/>") != 0)
        doc += "</a>";
    CXMLParser parser;
    ASSERT_TRUE(parser.SetDoc(doc));
    ASSERT_TRUE(parser.FindElem());
    EXPECT_EQ(parser.GetAttrib(c.attribute), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLParserAttrib, ::testing::ValuesIn(kAttribCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Adding -------------------------------------------------------------------------

// The kept index must be the one a fresh parse of the edited text gives.
void ExpectIndexIsFresh(const CXMLParser& parser)
{
    CXMLParser again(parser.GetDoc());
    // Ends only this helper when it fails; the calling test goes on.
    ASSERT_TRUE(again.IsWellFormed()) << again.GetError();
    EXPECT_TRUE(xmlparserfuzz::SameIndex(parser, again)) << parser.GetDoc();
    EXPECT_GT(xmlparserfuzz::CheckIndex(parser), 0);
}

TEST(XMLParserAdd, BuildsADocumentFromNothing)
{
    CXMLParser parser;
    ASSERT_TRUE(parser.AddElem("root"));
    // An element written without text is an empty one, and a line break follows each added
    // element.
    EXPECT_EQ(parser.GetDoc(), "<root/>\r\n");
    EXPECT_TRUE(parser.IsWellFormed());
    // A document has one root, and with root as main element a sibling would be a second.
    EXPECT_FALSE(parser.AddElem("second"));
    ASSERT_TRUE(parser.AddChildElem("a", "1 < 2"));
    // The empty root is opened into a start and an end tag to take its first child, and the "<" of
    // the text is stored as an entity.
    EXPECT_EQ(parser.GetDoc(), "<root>\r\n<a>1 &lt; 2</a>\r\n</root>\r\n");
    ASSERT_TRUE(parser.AddChildElem("b"));
    EXPECT_EQ(parser.GetDoc(), "<root>\r\n<a>1 &lt; 2</a>\r\n<b/>\r\n</root>\r\n");
    // Adding made b the child position, so it becomes the main element here without a search.
    ASSERT_TRUE(parser.IntoElem());
    EXPECT_EQ(parser.GetTagName(), "b");
    ASSERT_TRUE(parser.AddChildElem("c", "x"));
    EXPECT_EQ(parser.GetDoc(), "<root>\r\n<a>1 &lt; 2</a>\r\n<b>\r\n<c>x</c>\r\n</b>\r\n</root>\r\n");
    EXPECT_EQ(parser.GetChildData(), "x");
    ExpectIndexIsFresh(parser);

    // The walk from the top sees what was added, in order.
    parser.ResetPos();
    ASSERT_TRUE(parser.FindElem("root"));
    ASSERT_TRUE(parser.FindChildElem());
    EXPECT_EQ(parser.GetChildData(), "1 < 2");
    ASSERT_TRUE(parser.FindChildElem());
    EXPECT_EQ(parser.GetChildTagName(), "b");
    EXPECT_FALSE(parser.FindChildElem());
}

// A document, the place to add at, and the whole text expected after an element b has been added.
struct AddCase {
    const char* name;
    const char* doc;
    const char* path;   // tag names walked to the main element, "" for none
    bool child;         // AddChildElem rather than AddElem
    const char* data;
    const char* result;
};

// The new element goes behind the main one, or behind the last child if there is no main element.
// A line break already standing there is passed first, but other text is not: "<a/>tail" becomes
// "<a/><b/>", a line break, then "tail". Adjacent tags or an empty element get a break before the
// new element too. In text the quotes stay as they are; only "<", ">" and "&" are encoded.
const AddCase kAddCases[] = {
    {"afterMainBeforeNextSibling", "<r>\r\n<a/>\r\n<c/>\r\n</r>", "r/a", false, nullptr,
     "<r>\r\n<a/>\r\n<b/>\r\n<c/>\r\n</r>"},
    {"afterLastChildBeforeEndTag", "<r>\r\n  <a/>\r\n</r>", "r", true, "", "<r>\r\n  <a/>\r\n<b/>\r\n</r>"},
    {"withoutMainAfterLastChild", "<r><a/><c/></r>", "r/", false, "d", "<r><a/><c/><b>d</b>\r\n</r>"},
    {"textAfterMainKept", "<r><a/>tail<c/></r>", "r/a", false, nullptr, "<r><a/><b/>\r\ntail<c/></r>"},
    {"intoAdjacentTags", "<r></r>", "r", true, nullptr, "<r>\r\n<b/>\r\n</r>"},
    {"intoElementWithText", "<r>text</r>", "r", true, nullptr, "<r>text<b/>\r\n</r>"},
    {"intoEmptyElement", "<r><a x=\"1\"/></r>", "r/a", true, "v", "<r><a x=\"1\">\r\n<b>v</b>\r\n</a></r>"},
    {"intoEmptyElementFromInside", "<r><a/></r>", "r/a/", false, nullptr, "<r><a>\r\n<b/>\r\n</a></r>"},
    {"dataEncodedQuotesKept", "<r/>", "r", true, "<&>'\"", "<r>\r\n<b>&lt;&amp;&gt;'\"</b>\r\n</r>"},
    {"rootAfterProlog", "<?xml version=\"1.0\"?>", "", false, nullptr,
     "<?xml version=\"1.0\"?><b/>\r\n"},
};

class XMLParserAddElem : public ::testing::TestWithParam<AddCase> {};

TEST_P(XMLParserAddElem, InsertsTheElementText)
{
    const AddCase& c = GetParam();
    CXMLParser parser;
    // The result is not asserted, because the row with only an instruction has no element and
    // fails to parse. Its text is kept all the same, and AddElem can give it a root.
    parser.SetDoc(c.doc);
    // "r/a" walks to a as main element; a trailing "/" walks into it.
    std::string path = c.path;
    // For "r/a/" the loop finds r and goes in, finds a and goes in, and ends with an empty path
    // and no main element. For "r/a" it stops at the break with a as main. An empty path takes no
    // step.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        ASSERT_TRUE(parser.FindElem(path.substr(0, slash).c_str())) << path;
        if (slash == std::string::npos)
            break;
        ASSERT_TRUE(parser.IntoElem());
        path.erase(0, slash + 1);
    }
    // The added element becomes the child or the main position, according to the call, which the
    // checks below rely on.
    ASSERT_TRUE(c.child ? parser.AddChildElem("b", c.data) : parser.AddElem("b", c.data));
    EXPECT_EQ(parser.GetDoc(), c.result);
    EXPECT_EQ(c.child ? parser.GetChildTagName() : parser.GetTagName(), "b");
    EXPECT_EQ(c.child ? parser.GetChildData() : parser.GetData(), c.data ? c.data : "");
    ExpectIndexIsFresh(parser);
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLParserAddElem, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XMLParserAdd, RefusesWithoutMainAndNamesThatAreNotOneToken)
{
    CXMLParser parser("<r/>");
    EXPECT_FALSE(parser.AddChildElem("a"));
    ASSERT_TRUE(parser.FindElem());
    // The cast gives the list a common element type, which a bare nullptr among string literals
    // would not. The names are null, empty, or contain a character that would end or break a tag
    // name.
    for (const char* name : {static_cast<const char*>(nullptr), "", "a b", "a>", "a/", "<a", "'a", "a=1", "?"}) {
        EXPECT_FALSE(parser.AddChildElem(name)) << (name ? name : "null");
        EXPECT_FALSE(parser.SetAttrib(name, "1")) << (name ? name : "null");
    }
    // A refused call must leave the text untouched.
    EXPECT_EQ(parser.GetDoc(), "<r/>");
}

TEST(XMLParserAdd, KeepsLaterPositionsRight)
{
    CXMLParser parser(kCatalog);
    ASSERT_TRUE(parser.FindElem());
    ASSERT_TRUE(parser.FindChildElem("book"));
    ASSERT_TRUE(parser.IntoElem());
    // Inserted in the first book, so the text positions of everything behind it move. The later
    // steps reach the second book through the index and would read the wrong place if those
    // positions were not shifted.
    ASSERT_TRUE(parser.AddChildElem("author", "Someone"));
    // The author was added behind the note and is now the child position, so a search from there
    // would not find the note.
    parser.ResetChildPos();
    ASSERT_TRUE(parser.FindChildElem("note"));
    // A second shift, this time from a longer tag, before the walk goes on to the second book.
    ASSERT_TRUE(parser.SetChildAttrib("seen", "yes"));
    ASSERT_TRUE(parser.FindElem("book"));
    EXPECT_EQ(parser.GetAttrib("id"), "3");
    ASSERT_TRUE(parser.SetAttrib("id", "three"));
    ASSERT_TRUE(parser.FindChildElem("title"));
    EXPECT_EQ(parser.GetChildData(), "Three");
    ExpectIndexIsFresh(parser);
}

// --- Setting attributes ------------------------------------------------------------

struct SetAttribCase {
    const char* name;
    const char* doc;
    const char* attribute;
    const char* value;
    const char* result;
};

// A new attribute goes behind the others, before the slash of an empty element, in double quotes.
// An existing value keeps its kind of quotes, and an unquoted one gets double quotes. All five
// special characters are encoded, quotes included, since either kind could end the value; in
// element text the quotes stay.
const SetAttribCase kSetAttribCases[] = {
    {"addedToStartTag", "<a>t</a>", "id", "1", "<a id=\"1\">t</a>"},
    {"addedBeforeSlashOfEmpty", "<a/>", "id", "1", "<a id=\"1\"/>"},
    {"addedAfterOthers", "<a x='0'/>", "id", "1", "<a x='0' id=\"1\"/>"},
    {"doubleQuotedReplaced", "<a id=\"old\" x=\"0\">t</a>", "id", "new", "<a id=\"new\" x=\"0\">t</a>"},
    {"singleQuotedReplacedInPlace", "<a id='old'/>", "id", "it's", "<a id='it&apos;s'/>"},
    {"unquotedReplacedWithQuotes", "<a id=old>t</a>", "id", "new", "<a id=\"new\">t</a>"},
    {"quoteStoredAsEntity", "<a/>", "q", "say \"hi\"", "<a q=\"say &quot;hi&quot;\"/>"},
    {"allFiveEncoded", "<a/>", "q", "<&>'\"", "<a q=\"&lt;&amp;&gt;&apos;&quot;\"/>"},
    {"nullValueIsEmpty", "<a id=\"1\"/>", "id", nullptr, "<a id=\"\"/>"},
    // A fuzzer finding: the value replaced the "/", and the index still
    // took the element for an empty one.
    {"openQuoteStopsBeforeSlashOfEmpty", "<a x='1/>", "x", "2", "<a x='2/>"},
};

class XMLParserSetAttrib : public ::testing::TestWithParam<SetAttribCase> {};

TEST_P(XMLParserSetAttrib, EditsTheStartTag)
{
    const SetAttribCase& c = GetParam();
    // The z behind the edited element makes the index check notice positions that were not moved
    // with the text.
    CXMLParser parser(std::string("<r>") + c.doc + "<z/></r>");
    ASSERT_TRUE(parser.FindElem());
    ASSERT_TRUE(parser.IntoElem());
    ASSERT_TRUE(parser.FindElem());
    ASSERT_TRUE(parser.SetAttrib(c.attribute, c.value));
    EXPECT_EQ(parser.GetDoc(), std::string("<r>") + c.result + "<z/></r>");
    // Reading decodes what writing encoded, so the value comes back as it was given, with null
    // read as empty.
    EXPECT_EQ(parser.GetAttrib(c.attribute), c.value ? c.value : "");
    ExpectIndexIsFresh(parser);

    // The same through the child position.
    CXMLParser child(std::string("<r>") + c.doc + "<z/></r>");
    // Without a main position r becomes the main element and the edited element its child.
    ASSERT_TRUE(child.FindChildElem());
    ASSERT_TRUE(child.SetChildAttrib(c.attribute, c.value));
    EXPECT_EQ(child.GetDoc(), parser.GetDoc());
    EXPECT_EQ(child.GetChildAttrib(c.attribute), c.value ? c.value : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLParserSetAttrib, ::testing::ValuesIn(kSetAttribCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XMLParserAdd, SetChildAttribNeedsAChild)
{
    CXMLParser parser("<r><a/></r>");
    // Finding the main element does not choose a child, so setting is refused, reading gives an
    // empty string and the text stays the same.
    ASSERT_TRUE(parser.FindElem());
    EXPECT_FALSE(parser.SetChildAttrib("x", "1"));
    EXPECT_EQ(parser.GetChildAttrib("x"), "");
    EXPECT_EQ(parser.GetDoc(), "<r><a/></r>");
}

}  // namespace
