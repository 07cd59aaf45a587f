/*
 * Converts between Windows-1250 bytes and QString through one table for bytes 0x80 to 0xFF; lower
 * bytes are ASCII and pass unchanged. Decoding indexes the table directly. Encoding a whole text
 * uses a reverse table derived from it on first use, while the single-character form searches the
 * table itself. Both directions of encoding put '?' for a character without a byte, but only
 * fromUnicode tells the caller.
 */
#include "platform/Cp1250.h"

#include <array>

namespace cp1250 {
namespace {

// Upper half of Windows-1250; undefined positions hold their own C1 code.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

} // namespace

QChar toUnicode(unsigned char byte)
{
    // Byte 0x8C, for example, reads kHigh[12] and gives 0x015A.
    return byte < 0x80 ? QChar(char16_t(byte)) : QChar(kHigh[byte - 0x80]);
}

bool fromUnicode(QChar ch, unsigned char& byte)
{
    const char16_t u = ch.unicode();
    if (u < 0x80) {
        byte = static_cast<unsigned char>(u);
        return true;
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    // Set on failure too, so a caller that ignores the result still has a byte to write.
    byte = '?';
    return false;
}

QString decode(const char* data, qsizetype size)
{
    QString out;
    out.resize(size);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = toUnicode(static_cast<unsigned char>(data[i]));
    return out;
}

QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    encodeAppend(text, out);
    return out;
}

void encodeAppend(const QString& text, QByteArray& Out)
{
    // Reverse table built once; lookups in the upper half are the hot path of
    // every writer.
    static const auto reverse = [] {
        // One entry per UTF-16 unit, so a look-up needs no range check. Zero marks a unit without
        // a byte; it cannot be mistaken for a real entry, since those start at 0x80.
        std::array<unsigned char, 0x10000> r{};
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            r[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        return r;
    }();
    const qsizetype start = Out.size();
    // Room for the worst case, one byte per UTF-16 unit. The write pointer is taken only
    // afterwards, because resizing may move the buffer.
    Out.resize(start + text.size());
    char* dst = Out.data() + start;
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            dst[n++] = static_cast<char>(u);
        } else if (reverse[u] != 0) {
            dst[n++] = static_cast<char>(reverse[u]);
        } else {
            // A surrogate pair is one character: one '?', not two.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size()
                && QChar::isLowSurrogate(text.at(i + 1).unicode()))
                ++i;
            dst[n++] = '?';
        }
    }
    // Each surrogate pair leaves one byte unused: 'a' and one pair reserve three bytes but fill
    // two, so the last is cut off.
    Out.truncate(start + n);
}

} // namespace cp1250
