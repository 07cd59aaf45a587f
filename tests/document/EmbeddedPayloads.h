#pragma once
// Payloads that the embedded-data records must keep byte for byte: a byte
// 26 at the end, next to the 16,384-byte block edges of the file buffers,
// CR LF and lone CR and LF, every byte value, and nothing at all.
#include <QByteArray>
#include <QString>
#include <vector>

struct TEmbeddedPayload {
    QString Name;
    QByteArray Bytes;
};

inline std::vector<TEmbeddedPayload> EmbeddedPayloads()
{
    std::vector<TEmbeddedPayload> out;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    out.push_back({QStringLiteral("every byte"), all + all});
    out.push_back({QStringLiteral("ends in 26"), QByteArray("{\\rtf1 abc}\r\n") + char(26)});
    out.push_back({QStringLiteral("only 26"), QByteArray(3, char(26))});
    out.push_back({QStringLiteral("empty"), QByteArray()});
    out.push_back({QStringLiteral("line ends"), QByteArray("a\r\nb\nc\rd\r\n\r\n\n`\r\n~\r\n")});
    // A 26 at and around every offset near the block edges, so that its
    // escape straddles the edge wherever the record starts.
    for (const int edge : {16384, 32768}) {
        for (int at = edge - 24; at <= edge + 4; at += 2) {
            QByteArray b(edge + 40, 'x');
            for (int i = 0; i < b.size(); i += 97)
                b[i] = char(i % 251);
            b[at] = char(26);
            b[at + 1] = char(10); // the escape's first byte right after
            out.push_back({QStringLiteral("26 at %1").arg(at), b});
        }
    }
    // Escapes end to end past the reader's first 256 KiB: with every
    // shift one of them straddles the end of what it read first.
    for (int shift = 0; shift < 10; ++shift)
        out.push_back({QStringLiteral("escapes across 256 KiB, shift %1").arg(shift),
                       QByteArray(shift, 'y') + QByteArray(30000, char(26))});
    return out;
}
