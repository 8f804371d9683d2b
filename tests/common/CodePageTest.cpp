#include "common/CodePage.h"

#include <gtest/gtest.h>

using vesk::CodePage;

TEST(CodePage, Windows1252RoundTripsPortugueseAndItsOwnHighRange)
{
    const QString text = QStringLiteral("AÇÃO ótima – “aspas” € 1,50");
    const QByteArray bytes = CodePage::encode(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xC7);              // Ç as in Latin-1
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(bytes.indexOf('1') - 2)), 0x80); // €
    EXPECT_EQ(CodePage::decode(bytes), text);
}

TEST(CodePage, CharactersOutsideThePageBecomeQuestionMarks)
{
    EXPECT_EQ(CodePage::encode(QStringLiteral("a→b")), QByteArray("a?b"));
    EXPECT_EQ(CodePage::encode(QStringLiteral("€"), CodePage::Latin1), QByteArray("?"));
}

TEST(CodePage, NamesAndDefault)
{
    EXPECT_EQ(CodePage::fromName("UTF-8"), CodePage::Utf8);
    EXPECT_EQ(CodePage::fromName("iso-8859-1"), CodePage::Latin1);
    EXPECT_EQ(CodePage::fromName("windows-1252"), CodePage::Windows1252);
    EXPECT_EQ(CodePage::fromName(""), CodePage::Windows1252);
}

// A pharmacy system writing CP850 (a DOS page) is read through the setting;
// a name nobody knows is not taken for Windows-1252 without a word.
TEST(CodePage, AnyPageTheConvertersKnowAndUnknownNames)
{
    const auto cp850 = CodePage::find("IBM850");
    ASSERT_TRUE(cp850.has_value());
    EXPECT_EQ(*CodePage::find("cp850"), *cp850);
    EXPECT_EQ(CodePage::decode(QByteArray("A\x80\x87\xC7O", 5), *cp850), QStringLiteral("AÇçÃO"));
    EXPECT_EQ(CodePage::encode(QStringLiteral("AÇÃO→"), *cp850), QByteArray("A\x80\xC7O?", 5));
    const auto latin9 = CodePage::find("ISO-8859-15");
    ASSERT_TRUE(latin9.has_value());
    EXPECT_EQ(CodePage::encode(QStringLiteral("€"), *latin9), QByteArray("\xA4"));
    EXPECT_EQ(CodePage::decode(QByteArray("\x81\x8D"), CodePage::Windows1252), QStringLiteral("\u0081\u008D"));
    EXPECT_EQ(CodePage::decode(QByteArray("ol\xC3\xA1"), CodePage::Utf8), QStringLiteral("olá"));
    EXPECT_FALSE(CodePage::find("x-nenhuma").has_value());
    EXPECT_FALSE(CodePage::find("").has_value());
    EXPECT_EQ(CodePage::fromName("x-nenhuma"), CodePage::Windows1252);
    EXPECT_EQ(CodePage::Kind(), CodePage::Windows1252);
}
