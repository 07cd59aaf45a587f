/*
 * Checks how a byte stream is split into the lines of a macro and how macros and replies are
 * turned back into bytes. The first test runs a table of streams through a fresh reader, calling
 * Finish only where the sender closes, and compares the last state and the lines. The second
 * covers a sender that never ends its macro, and the third the encoders and the server path.
 */
#include "platform/MacroProtocol.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using State = TMacroReader::State;

struct ReadCase {
    const char* name;
    QByteArray bytes;
    bool ended; // the stream closes after the bytes
    State state;
    QStringList lines;
};

} // namespace

TEST(MacroReader, Framing)
{
    // With the four bytes of "\r\n\r\n" this makes exactly MacroMaxBytes, so line breaks count
    // towards the limit and one more 'y' goes over it.
    const QByteArray big(MacroMaxBytes - 4, 'x');
    const ReadCase cases[] = {
        {"CR LF", "LoadCutMap\r\nC:\\mapy\\a.tvd\r\nSetPath\r\nC:\\obiekt\r\n\r\n", false, State::Complete,
         {"LoadCutMap", "C:\\mapy\\a.tvd", "SetPath", "C:\\obiekt"}},
        {"LF", "LoadCutMap\n/m/a.tvd\n\n", false, State::Complete, {"LoadCutMap", "/m/a.tvd"}},
        {"what follows the end", "A\r\n\r\nB\r\n\r\n", false, State::Complete, {"A"}},
        {"not ended yet", "A\r\nB\r\n", false, State::Partial, {"A", "B"}},
        {"ended by the stream", "A\r\nB", true, State::Complete, {"A", "B"}},
        {"ended by the stream after a break", "A\r\n", true, State::Complete, {"A"}},
        {"empty macro", "\r\n", false, State::Complete, {}},
        {"no byte at all", "", true, State::Nothing, {}},
        {"CP1250", "\xA3\xF3\x64\x9F\r\n\x81\r\n\r\n", false, State::Complete,
         {QStringLiteral("Łódź"), QString(QChar(0x81))}},
        {"at the limit", big + "\r\n\r\n", false, State::Complete, {QString::fromLatin1(big)}},
        {"one byte over", big + "y\r\n\r\n", false, State::TooLong, {}},
        {"over without an end", QByteArray(MacroMaxBytes + 1, 'x'), false, State::TooLong, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole and byte by byte.
        for (int chunk : {0, 1}) {
            TMacroReader r;
            State s = State::Partial;
            if (chunk == 0) {
                s = r.Feed(c.bytes);
            } else {
                // Feeding goes on after the macro has ended, so a finished reader must stay
                // Complete and ignore the rest. For empty input Feed is never called here, and the
                // state comes from Finish alone.
                for (char b : c.bytes)
                    s = r.Feed(QByteArray(1, b));
            }
            if (c.ended)
                s = r.Finish();
            EXPECT_EQ(s, c.state);
            EXPECT_EQ(r.Lines(), c.lines);
        }
    }
}

TEST(MacroReader, AnEndlessSenderIsNotBuffered)
{
    TMacroReader r;
    const QByteArray chunk(4096, 'z');
    State s = State::Partial;
    // The bound of 1000 chunks makes a reader that never refuses fail the check below instead of
    // looping forever.
    for (int i = 0; i < 1000 && s == State::Partial; ++i)
        s = r.Feed(chunk);
    EXPECT_EQ(s, State::TooLong);
    // TooLong is final: a blank line arriving later does not complete the macro.
    EXPECT_EQ(r.Feed("\r\n\r\n"), State::TooLong);
    EXPECT_TRUE(r.Lines().isEmpty());
}

TEST(MacroProtocol, EncodingAndAnswers)
{
    // The d is written \x64 because a hex escape would otherwise take it in as another digit.
    EXPECT_EQ(EncodeMacro({"LoadCutMap", QStringLiteral("Łódź.tvd")}), "LoadCutMap\r\n\xA3\xF3\x64\x9F.tvd\r\n\r\n");
    // A break inside a line cannot end it or the macro.
    EXPECT_EQ(EncodeMacro({"a\r\nb"}), "a  b\r\n\r\n");
    EXPECT_EQ(EncodeMacroReply(QString()), "OK\r\n");
    EXPECT_EQ(EncodeMacroReply(QStringLiteral("Katalog ż\nnie istnieje")), "ERROR Katalog \xBF nie istnieje\r\n");
    EXPECT_EQ(MacroServerPath(QStringLiteral("/tmp/x/tvdview")), "/tmp/x/tvdview");
    EXPECT_TRUE(MacroServerPath(QStringLiteral("tvdview")).endsWith(QStringLiteral("/tvdview")));
}
