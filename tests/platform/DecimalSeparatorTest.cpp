#include "platform/DecimalSeparator.h"

#include <gtest/gtest.h>

namespace {
struct SeparatorReset {
    ~SeparatorReset()
    {
        SetDecimalSeparator(QLatin1Char('.'));
        SwitchDecimalSeparator(QLatin1Char('.'));
        SwitchDecimalSeparator(QChar(0));
    }
};
} // namespace

TEST(DecimalSeparator, SwitchAndRestore)
{
    SeparatorReset reset;
    SetDecimalSeparator(QLatin1Char(','));
    {
        DotSeparatorScope dot;
        EXPECT_EQ(GetDecimalSeparator(), QLatin1Char('.'));
    }
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
    // Setting the current separator leaves the remembered one alone.
    SwitchDecimalSeparator(QLatin1Char('.'));
    SetDecimalSeparator(QLatin1Char(';'));
    SwitchDecimalSeparator(QChar(0));
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
}

// One slot: a second switch to '.' overwrites the user's separator, so
// switching back leaves '.'.
TEST(DecimalSeparator, SwitchesDoNotNest)
{
    SeparatorReset reset;
    SetDecimalSeparator(QLatin1Char(','));
    SwitchDecimalSeparator(QLatin1Char('.'));
    SwitchDecimalSeparator(QLatin1Char('.'));
    SwitchDecimalSeparator(QChar(0));
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char('.'));
}
