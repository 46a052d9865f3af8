/*
 * Checks how ParseLanguageTable turns XML text into a Language, and how it refuses bad text. Good
 * input is compared by ID, label and entry list; bad input must throw a LanguageTableError that
 * carries the path, the line and the fault. The second argument only names the source, since the
 * tests pass the XML itself and need no files on disk.
 */
#include <gtest/gtest.h>

#include "game/localization/Language.h"

namespace {

TEST(LanguageTable, ReadsIdLabelAndEntriesInDocumentOrderWhateverTheElementName) {
    // The raw string opens directly with the XML declaration, because a declaration is allowed
    // only at the very start of a document.
    const Language table = ParseLanguageTable(R"(<?xml version="1.0" encoding="utf-8"?>
<Language ID="1" LANG="Русский">
  <text key="AddInv">добавлен в инвентарь</text>
  <!-- a comment between entries is not an entry -->
  <anything key="NoSpace">Нет места</anything>
  <text key="AddInv">second, never found</text>
</Language>)",
                                              "lang/ru.xml");
    EXPECT_EQ(table.languageID, 1);
    EXPECT_EQ(table.languageString, "Русский");
    // Three entries: the XML comment is skipped, the oddly named element counts, and the repeated
    // key is kept. The parser does not remove duplicates; which one wins is left to the lookup.
    ASSERT_EQ(table.textKeyValueList.size(), 3u);
    EXPECT_EQ(table.textKeyValueList[0].key, "AddInv");
    EXPECT_EQ(table.textKeyValueList[0].value, "добавлен в инвентарь");
    EXPECT_EQ(table.textKeyValueList[1].key, "NoSpace");
    EXPECT_EQ(table.textKeyValueList[2].value, "second, never found");
}

TEST(LanguageTable, ValueIsAllTextInsideWithEntitiesDecodedAndWhitespaceKept) {
    const Language table = ParseLanguageTable(
        "<Language ID=\" -7 \" LANG=\"x\">"
        "<e key=\"amp\">Tom &amp; Jerry &#x41;&#66; &lt;b&gt;</e>"
        "<e key=\"nested\">  one <b>two</b> <![CDATA[<three>]]>  </e>"
        "<e key=\"empty\"/>"
        "<e key=\"lines\">a\n  b</e>"
        "</Language>",
        "t.xml");
    // Spaces around the number are accepted, so \" -7 \" reads as -7.
    EXPECT_EQ(table.languageID, -7);
    ASSERT_EQ(table.textKeyValueList.size(), 4u);
    // The character references are hexadecimal 41, which is 65 or A, and decimal 66, which is B.
    EXPECT_EQ(table.textKeyValueList[0].value, "Tom & Jerry AB <b>");
    // The inner tags vanish but their text stays, and CDATA is taken literally, so <three> is text
    // and not an element. The two spaces at each end survive.
    EXPECT_EQ(table.textKeyValueList[1].value, "  one two <three>  ");
    EXPECT_EQ(table.textKeyValueList[2].value, "");
    EXPECT_EQ(table.textKeyValueList[3].value, "a\n  b");
}

TEST(LanguageTable, DeeplyNestedEntryTextIsCollectedWithoutRecursion) {
    std::string xml = "<Language ID=\"0\" LANG=\"en\"><e key=\"deep\">";
    // At 100000 levels, a walk that called itself for each level would be likely to exhaust the
    // stack.
    for (int i = 0; i < 100000; ++i) xml += "<n>";
    xml += "x";
    for (int i = 0; i < 100000; ++i) xml += "</n>";
    xml += "</e></Language>";
    const Language table = ParseLanguageTable(xml, "deep.xml");
    ASSERT_EQ(table.textKeyValueList.size(), 1u);
    EXPECT_EQ(table.textKeyValueList[0].value, "x");
}

TEST(LanguageTable, BadTablesAreReportedWithPathLineAndFault) {
    // Lines count from 1, and the fault is only a part of the message, so the wording around it
    // may change.
    struct Case {
        const char* xml;
        int line;
        const char* fault;
    };
    const Case cases[] = {
        {"<Language ID=\"0\" LANG=\"en\">\n<e key=\"a\">x</e>\n<e key=\"b\">y</f>\n</Language>", 3,
         "not well-formed XML"},
        {"", 1, "not well-formed XML: No document element"},
        {"<!-- only a comment -->", 1, "not well-formed XML: No document element"},
        {"<Table ID=\"0\" LANG=\"en\"/>", 1, "root element is <Table>, expected <Language>"},
        {"<Language LANG=\"en\"/>", 1, "no \"ID\" attribute"},
        {"<Language ID=\"0\"/>", 1, "no \"LANG\" attribute"},
        {"<Language ID=\"zero\" LANG=\"en\"/>", 1, "\"ID\" is \"zero\""},
        {"<Language ID=\"\" LANG=\"en\"/>", 1, "expected a 32-bit whole number"},
        {"<Language ID=\"1.5\" LANG=\"en\"/>", 1, "expected a 32-bit whole number"},
        {"<Language ID=\"+-1\" LANG=\"en\"/>", 1, "expected a 32-bit whole number"},
        {"<Language ID=\"2147483648\" LANG=\"en\"/>", 1, "expected a 32-bit whole number"},
        {"<Language ID=\"0\" LANG=\"en\">\n\n<e key=\"a\">x</e>\n<e name=\"b\">y</e></Language>", 4,
         "entry <e> has no \"key\" attribute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            ParseLanguageTable(c.xml, "lang/bad.xml");
            // Reached only when nothing was thrown, so a table wrongly accepted fails the test
            // instead of passing silently.
            ADD_FAILURE() << "accepted";
        } catch (const LanguageTableError& e) {
            EXPECT_EQ(e.path(), "lang/bad.xml");
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the start, so this requires
            // the message to begin with the path.
            EXPECT_EQ(std::string(e.what()).rfind("lang/bad.xml", 0), 0u) << e.what();
        }
    }
}

// Both ends of the range are accepted, with a leading plus too. The empty LANG is also fine: only
// a missing one is refused.
TEST(LanguageTable, IdTakesTheWholeSigned32BitRange) {
    EXPECT_EQ(ParseLanguageTable("<Language ID=\"-2147483648\" LANG=\"\"/>", "a").languageID,
              INT32_MIN);
    EXPECT_EQ(ParseLanguageTable("<Language ID=\"+2147483647\" LANG=\"\"/>", "a").languageID,
              INT32_MAX);
}

}  // namespace
