/*
 * Checks keepsToLimit, which judges an edit by the text before and after it, and fieldLength,
 * which gives the length a field allows for the text it holds.
 */
#include "common/TypingLimit.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct Edit {
    const char *before;
    const char *after;
    bool kept;
};

}

// Above five characters the operator may only delete, one stretch at a time; at or below five
// anything goes.
TEST(TypingLimit, LongTextsFromOutsideMayOnlyBeShortened)
{
    // From "512.55", "5155" is kept because one stretch, "2.", went. "512.x5" is as long as before
    // but replaces a character, so it is refused. "1234567" to "12345x" is refused although
    // shorter, while "x" passes because five characters or fewer are free.
    const Edit edits[] = {
        {"", "512.5", true},          {"512.5", "512.55", false},   {"512.55", "512.55", true},
        {"512.55", "512.5", true},    {"512.55", "12.55", true},    {"512.55", "5155", true},
        {"512.55", "512.557", false}, {"512.55", "9512.55", false}, {"512.55", "512.x5", false},
        {"1234567", "12345x", false}, {"1234567", "1267", true},    {"1234567", "x", true},
    };
    for (const Edit &edit : edits)
        EXPECT_EQ(typinglimit::keepsToLimit(QString::fromLatin1(edit.before), QString::fromLatin1(edit.after)),
                  edit.kept)
            << edit.before << " -> " << edit.after;
}

TEST(TypingLimit, AFieldLetsTypeFiveCharactersOrAsManyAsItHolds)
{
    // Five is the floor, even for an empty text; a longer text raises the length to its own.
    EXPECT_EQ(typinglimit::fieldLength(u""), 5);
    EXPECT_EQ(typinglimit::fieldLength(u"512.5"), 5);
    EXPECT_EQ(typinglimit::fieldLength(u"512.46"), 6);
}
