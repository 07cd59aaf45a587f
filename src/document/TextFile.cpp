#include "document/TextFile.h"

#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"

#include <QIODevice>
#include <cmath>

TTextFile::TTextFile(QIODevice* device)
    : device_(device)
{
}

bool TTextFile::WriteLine(const QString& line)
{
    if (!device_) {
        failed_ = true;
        return false;
    }
    QByteArray bytes = cp1250::encode(line);
    bytes.append("\r\n", 2);
    if (device_->write(bytes) != bytes.size()) {
        failed_ = true;
        return false;
    }
    return true;
}

bool TTextFile::WriteInt(long long value)
{
    return WriteLine(QString::number(value));
}

bool TTextFile::WriteRealLine(double value)
{
    // Formatted in C, so the separator is '.' whatever the user chose.
    return WriteLine(QString::asprintf("%.4f", value));
}

bool TTextFile::ReadLine(QString& line)
{
    if (!device_ || device_->atEnd())
        return false;
    QByteArray bytes = device_->readLine();
    if (bytes.isEmpty() && device_->atEnd())
        return false;
    qsizetype n = bytes.size();
    if (n > 0 && bytes[n - 1] == '\n')
        --n;
    if (n > 0 && bytes[n - 1] == '\r')
        --n;
    line = cp1250::decode(bytes.constData(), n);
    return true;
}

bool TTextFile::ReadNumberLine(QString& line)
{
    if (!ReadLine(line))
        return false;
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        line[dot] = GetDecimalSeparator();
    else if (line.contains(QLatin1String("1E20")))
        line = QStringLiteral("1E20");
    return true;
}

bool TTextFile::AtEnd() const
{
    return !device_ || device_->atEnd();
}

bool TTextFile::ToInt(const QString& text, long long& value)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return false;
    value = v;
    return true;
}

bool TTextFile::ToReal(const QString& text, double& value)
{
    QString s = text.trimmed();
    const QChar sep = GetDecimalSeparator();
    // A '.' is only a decimal point when it is the current separator.
    if (sep != QLatin1Char('.')) {
        if (s.contains(QLatin1Char('.')))
            return false;
        s.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
