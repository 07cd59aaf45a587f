// cp1250text IN OUT: writes the UTF-8 text file IN as OUT in Windows-1250
// with CR LF line ends, the form in which the program reads its text data
// (Polish.ini and the like). The build runs it on the UTF-8 sources kept in
// data/. A character with no Windows-1250 byte is an error, not a '?'.
#include "platform/Cp1250.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cp1250text IN OUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cp1250text: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray utf8 = in.readAll();
    QString text = QString::fromUtf8(utf8);
    if (text.toUtf8() != utf8) {
        std::fprintf(stderr, "cp1250text: %s is not UTF-8\n", argv[1]);
        return 1;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        for (const QChar ch : lines[n]) {
            unsigned char byte = 0;
            if (ch == QLatin1Char('\r') || !cp1250::fromUnicode(ch, byte)) {
                std::fprintf(stderr, "%s:%lld: character U+%04X has no Windows-1250 byte\n",
                             argv[1], static_cast<long long>(n + 1), unsigned(ch.unicode()));
                return 1;
            }
        }
    }
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    if (!WriteFileAtomically(QString::fromLocal8Bit(argv[2]), cp1250::encode(text))) {
        std::fprintf(stderr, "cp1250text: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
