#include "platform/Cp1250.h"
#include "support/TestSupport.h"

#include <QByteArray>

// Every byte against iconv, the independent reading of Windows-1250. iconv
// refuses the five undefined bytes; for those we require the round trip.
TEST(Cp1250, EveryByteMatchesIconvAndRoundTrips)
{
    if (!HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv not installed";
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString ours = cp1250::decode(byte);
        ASSERT_EQ(ours.size(), 1);
        EXPECT_EQ(cp1250::encode(ours), byte) << "byte " << b;
        int rc = 0;
        const QByteArray utf8 = RunCommand(QStringLiteral("iconv"),
                                           {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                            QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                           byte, &rc);
        if (rc == 0 && !utf8.isEmpty())
            EXPECT_EQ(ours, QString::fromUtf8(utf8)) << "byte " << b;
        else
            EXPECT_TRUE(b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) << "byte " << b;
    }
}

TEST(Cp1250, PolishLettersAndUnmappable)
{
    const QString pl = QStringLiteral("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ");
    const QByteArray bytes = cp1250::encode(pl);
    EXPECT_EQ(bytes.size(), pl.size());
    EXPECT_EQ(cp1250::decode(bytes), pl);
    // A character outside the code page is one '?', a surrogate pair too.
    EXPECT_EQ(cp1250::encode(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_EQ(cp1250::encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
}
