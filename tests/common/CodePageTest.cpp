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
