/*
 * Checks that SqlScript::split cuts a script only at semicolons ending a line outside quotes,
 * drops comment lines and each closing semicolon, and keeps doubled quotes inside literals intact.
 */
#include "common/SqlScript.h"

#include <gtest/gtest.h>

TEST(SqlScript, SplitsAtLineEndSemicolonsOutsideQuotes)
{
    const QString script = QStringLiteral(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE T (A TEXT);\n"
        "INSERT INTO T VALUES ('x;\n"
        "still text;');\n"
        "INSERT INTO T VALUES ('it''s');\n");
    const QStringList s = vesk::SqlScript::split(script);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0], "CREATE TABLE T (A TEXT)");
    EXPECT_TRUE(s[1].contains("still text;')"));
    EXPECT_EQ(s[2], "INSERT INTO T VALUES ('it''s')");
}
