#include "document/io/TextFile.h"

#include "document/io/EmbeddedData.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"

#include <QIODevice>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr qsizetype ReadChunk = 1 << 18;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The ASCII bytes of a text; false when it holds anything else (no number
// does).
bool AsciiBytes(const QString& text, std::string& out)
{
    out.resize(std::size_t(text.size()));
    const QChar* d = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = d[i].unicode();
        if (c >= 0x80)
            return false;
        out[std::size_t(i)] = char(c);
    }
    return true;
}

// The current separator as a byte; 0 when it is no ASCII character.
char SeparatorByte()
{
    const char16_t c = GetDecimalSeparator().unicode();
    return c > 0 && c < 0x80 ? char(c) : 0;
}

// Decimal numbers of at most 15 digits without an exponent, as the map
// file holds them: the digits make an exact integer and the power of ten is
// exact too, so their quotient is the correctly rounded value, as
// from_chars gives it.
constexpr double ShortPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                  1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The digits of such a number from P on, with at most one point, up to the
// first other byte (where P is left). False for none or more than 15.
bool ScanShortDecimal(const char*& P, const char* End, std::uint64_t& Digits, int& Decimals)
{
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; P != End; ++P) {
        const char c = *P;
        if (c >= '0' && c <= '9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + std::uint64_t(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    Digits = digits;
    Decimals = decimals;
    return count > 0;
}

bool ParseShortDecimal(std::string_view s, double& value)
{
    const char* p = s.data();
    const char* const end = p + s.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    std::uint64_t digits = 0;
    int decimals = 0;
    if (!ScanShortDecimal(p, end, digits, decimals) || p != end)
        return false;
    const double v = double(digits) / ShortPowers[decimals];
    value = negative ? -v : v;
    return true;
}

// Moves P past the line end at it (LF, or CR LF) before End; false where
// none is there.
inline bool PastLineEnd(const char*& P, const char* End)
{
    if (P != End && *P == '\r')
        ++P;
    if (P == End || *P != '\n')
        return false;
    ++P;
    return true;
}

// The eight bytes at p as one word, the first byte lowest.
inline std::uint64_t Load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Where the first byte 10 (LF) is among the eight bytes of W (8: none).
// The borrow of the test runs only into bytes after the first LF.
inline int FirstLineFeed(std::uint64_t W)
{
    const std::uint64_t x = W ^ 0x0A0A0A0A0A0A0A0Aull;
    const std::uint64_t found = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    return found == 0 ? 8 : __builtin_ctzll(found) / 8;
}

// How many of the eight bytes of W, from the first on, are digits (8: all).
// A byte past the first non-digit may be misjudged (a carry of the test
// runs into it), which does not matter here.
inline int LeadingDigits(std::uint64_t W)
{
    const std::uint64_t high = 0xF0F0F0F0F0F0F0F0ull, threes = 0x3030303030303030ull;
    const std::uint64_t bad = ((W & high) ^ threes) | (((W + 0x0606060606060606ull) & high) ^ threes);
    return bad == 0 ? 8 : __builtin_ctzll(bad) / 8;
}

// The value of the first K digits (1..8) of W.
inline std::uint64_t DigitsValue(std::uint64_t W, int K)
{
    std::uint64_t v = (W - 0x3030303030303030ull) << (8 * (8 - K));
    v = v * 10 + (v >> 8);
    return std::uint32_t(((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))
                          + ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))
                         >> 32);
}

// The usual number line (at most eight digits before a '.' and eight after
// it) eight bytes at a time. 1: read, 0: no such line, -1: undecided here
// (too near End, or longer parts), for the byte loop to decide.
int ParseShortDecimalWords(const char* p, const char* End, bool negative, double& Value, const char*& Next)
{
    if (End - p < 8)
        return -1;
    const std::uint64_t whole = Load8(p);
    const int k1 = LeadingDigits(whole);
    if (k1 == 8)
        return -1;
    const char* q = p + k1;
    std::uint64_t digits = k1 > 0 ? DigitsValue(whole, k1) : 0;
    int k2 = 0;
    if (*q == '.') {
        ++q;
        if (End - q < 8)
            return -1;
        const std::uint64_t fraction = Load8(q);
        k2 = LeadingDigits(fraction);
        if (k2 == 8)
            return -1;
        if (k2 > 0) {
            static constexpr std::uint64_t Scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
            digits = digits * Scale[k2] + DigitsValue(fraction, k2);
        }
        q += k2;
    }
    // q is before End: the word loaded last reaches past it.
    if (k1 + k2 == 0 || k1 + k2 > 15)
        return 0;
    if (!PastLineEnd(q, End))
        return 0;
    Next = q;
    const double v = double(digits) / ShortPowers[k2];
    Value = negative ? -v : v;
    return 1;
}

// ParseShortDecimal of a line straight in the read buffer: the number's
// bytes from p up to a line end (LF, or CR LF) before End. Where the line
// ends is put in Next (past its LF). False, with nothing taken, for any
// other line or one that reaches past End: the general path reads that.
bool ParseShortDecimalLine(const char* p, const char* End, double& Value, const char*& Next)
{
    bool negative = false;
    if (p != End && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (const int words = ParseShortDecimalWords(p, End, negative, Value, Next); words >= 0)
        return words == 1;
    std::uint64_t digits = 0;
    int decimals = 0;
    if (!ScanShortDecimal(p, End, digits, decimals))
        return false;
    if (!PastLineEnd(p, End))
        return false;
    Next = p;
    const double v = double(digits) / ShortPowers[decimals];
    Value = negative ? -v : v;
    return true;
}

// ToInt of a line straight in the read buffer, for the plain lines of up to
// 18 digits with an optional sign; as ParseShortDecimalLine otherwise.
bool ParseShortIntLine(const char* p, const char* End, long long& Value, const char*& Next)
{
    bool negative = false;
    if (p != End && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    long long v = 0;
    int count = 0;
    for (; p != End && *p >= '0' && *p <= '9'; ++p) {
        if (++count > 18)
            return false;
        v = v * 10 + (*p - '0');
    }
    if (count == 0)
        return false;
    if (!PastLineEnd(p, End))
        return false;
    Next = p;
    Value = negative ? -v : v;
    return true;
}

bool ParseDouble(std::string_view s, double& value)
{
    if (ParseShortDecimal(s, value))
        return true;
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+'))
            return false;
    }
    if (s.empty())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// ToReal for a text whose separator is Sep (an ASCII byte).
bool ToRealWith(std::string_view text, char sep, double& value)
{
    text = Trim(text);
    if (sep == '.')
        return ParseDouble(text, value);
    char small[64];
    std::string large;
    char* buf = small;
    if (text.size() > sizeof small) {
        large.assign(text);
        buf = large.data();
    } else {
        std::memcpy(small, text.data(), text.size());
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (buf[i] == '.')
            return false;
        if (buf[i] == sep)
            buf[i] = '.';
    }
    return ParseDouble(std::string_view(buf, text.size()), value);
}

} // namespace

TTextFile::TTextFile(QIODevice* device, qsizetype WriteBuffer)
    : device_(device)
    , writeLimit_(WriteBuffer < 0 ? 0 : WriteBuffer)
{
}

TTextFile::~TTextFile()
{
    Flush();
}

char* TTextFile::room(qsizetype n)
{
    if (wlen_ + n > wcap_) {
        const qsizetype cap = std::max<qsizetype>({wlen_ + n, writeLimit_ + n, 256, wcap_ * 2});
        std::unique_ptr<char[]> grown(new char[std::size_t(cap)]);
        if (wlen_ > 0)
            std::memcpy(grown.get(), wbuf_.get(), std::size_t(wlen_));
        wbuf_ = std::move(grown);
        wcap_ = cap;
    }
    return wbuf_.get() + wlen_;
}

bool TTextFile::commit(qsizetype n)
{
    wlen_ += n;
    written_ += n;
    if (!checkedWritable_) {
        checkedWritable_ = true;
        if (!device_ || !device_->isWritable())
            failed_ = true;
    }
    if (failed_) {
        wlen_ = 0;
        return false;
    }
    if (wlen_ > writeLimit_)
        return Flush();
    return true;
}

bool TTextFile::Flush()
{
    if (wlen_ == 0)
        return !failed_;
    if (!failed_) {
        if (!device_ || device_->write(wbuf_.get(), wlen_) != wlen_)
            failed_ = true;
    }
    wlen_ = 0;
    return !failed_;
}

bool TTextFile::WriteLine(const QString& text)
{
    // What a reader would pass over as damage is not written.
    const auto passed = [](QChar c) { return IsPassedOverControl(c.unicode()); };
    QString kept;
    const QString* source = &text;
    if (std::any_of(text.cbegin(), text.cend(), passed)) [[unlikely]] {
        kept = text;
        kept.removeIf(passed);
        source = &kept;
    }
    const QString& line = *source;
    const qsizetype n = line.size();
    char* out = room(n + 2);
    const QChar* in = line.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        unsigned char b = 0;
        if (c < 0x80)
            b = static_cast<unsigned char>(c);
        else if (!cp1250::fromUnicode(in[i], b))
            b = '?';
        out[i] = char(b);
    }
    out[n] = '\r';
    out[n + 1] = '\n';
    return commit(n + 2);
}

bool TTextFile::WriteTextLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')))
        return WriteLine(text);
    QString single = text;
    single.remove(QLatin1Char('\n'));
    return WriteLine(single);
}

bool TTextFile::WriteBytesLine(std::string_view bytes)
{
    const qsizetype n = qsizetype(bytes.size());
    char* out = room(n + 2);
    std::memcpy(out, bytes.data(), bytes.size());
    out[n] = '\r';
    out[n + 1] = '\n';
    return commit(n + 2);
}

bool TTextFile::WriteInt(long long value)
{
    char* out = room(24);
    char* end = std::to_chars(out, out + 22, value).ptr;
    end[0] = '\r';
    end[1] = '\n';
    return commit(end + 2 - out);
}

bool TTextFile::WriteRealLine(double value)
{
    char* out = room(402);
    const int n = FormatFixed(value, 4, out);
    out[n] = '\r';
    out[n + 1] = '\n';
    return commit(n + 2);
}

bool TTextFile::WriteRaw(std::string_view bytes)
{
    char* out = room(qsizetype(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    return commit(qsizetype(bytes.size()));
}

bool TTextFile::WriteEscaped(const QByteArray& data)
{
    const QByteArray escaped = EscapeEmbeddedBytes(data);
    return WriteRaw(std::string_view(escaped.constData(), std::size_t(escaped.size())));
}

int TTextFile::FormatFixed(double value, int decimals, char* out)
{
    if (decimals == 4 && std::isfinite(value)) {
        // The product below is within 2^-14 of the exact one, so away from
        // a rounding midpoint it rounds as the exact decimal value does.
        const double a = std::fabs(value);
        if (a < 1e8) {
            const double t = a * 10000.0;
            // Truncation is the floor here: t is not negative.
            const auto whole = static_cast<unsigned long long>(t);
            const double frac = t - double(whole);
            if (frac < 0.499 || frac > 0.501) {
                const unsigned long long n = whole + (frac > 0.5 ? 1 : 0);
                char* p = out;
                if (std::signbit(value))
                    *p++ = '-';
                p = std::to_chars(p, p + 24, n / 10000).ptr;
                unsigned f = unsigned(n % 10000);
                *p++ = '.';
                p[3] = char('0' + f % 10);
                f /= 10;
                p[2] = char('0' + f % 10);
                f /= 10;
                p[1] = char('0' + f % 10);
                f /= 10;
                p[0] = char('0' + f);
                return int(p + 4 - out);
            }
        }
    }
    if (decimals == 15 && std::isfinite(value) && std::fabs(value) < 9e15) {
        // The time stamp of every record: the fraction is a whole number of
        // units of 2^-e, so its digits and their rounding (to even on an
        // exact tie, as printf rounds) come out of integer arithmetic.
        const double a = std::fabs(value);
        auto whole = static_cast<unsigned long long>(a);
        const double frac = a - double(whole); // exact
        unsigned long long digits = 0;
        if (frac > 0) {
            int ex = 0;
            const double f = std::frexp(frac, &ex);
            const auto m = static_cast<unsigned long long>(std::ldexp(f, 53));
            const int e = 53 - ex;
            // Below 2^-67 the fraction rounds to no digit at all.
            if (e <= 120) {
                using u128 = unsigned __int128;
                const u128 scaled = u128(m) * 1000000000000000ull;
                u128 q = scaled >> e;
                const u128 rest = scaled - (q << e);
                const u128 half = u128(1) << (e - 1);
                if (rest > half || (rest == half && (q & 1)))
                    ++q;
                digits = static_cast<unsigned long long>(q);
                if (digits == 1000000000000000ull) {
                    digits = 0;
                    ++whole;
                }
            }
        }
        char* p = out;
        if (std::signbit(value))
            *p++ = '-';
        p = std::to_chars(p, p + 24, whole).ptr;
        *p++ = '.';
        for (int i = 14; i >= 0; --i) {
            p[i] = char('0' + digits % 10);
            digits /= 10;
        }
        return int(p + 15 - out);
    }
    const auto r = std::to_chars(out, out + 399, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return 0;
    return int(r.ptr - out);
}

bool TTextFile::fillMore() const
{
    if (deviceEnd_ || !device_)
        return false;
    if (rpos_ > 0) {
        dropped_ += rpos_;
        const qsizetype rest = rlen_ - rpos_;
        if (rest > 0)
            std::memmove(rbuf_.data(), rbuf_.constData() + rpos_, std::size_t(rest));
        rlen_ = rest;
        rpos_ = 0;
    }
    if (rbuf_.isEmpty()) {
        // A small file needs no buffer of the full chunk. A stream of unknown
        // length starts with a sixteenth of it and takes the full chunk when
        // its first reading fills that (most streams read are small files
        // behind a line-end filter).
        qsizetype first = ReadChunk / 16;
        if (!device_->isSequential())
            first = qsizetype(std::clamp<qint64>(device_->size() - device_->pos() + 1, 4096, ReadChunk));
        rbuf_.resize(first);
    } else if (rbuf_.size() - rlen_ < std::min<qsizetype>(rbuf_.size(), ReadChunk) / 2) {
        rbuf_.resize(std::max<qsizetype>(ReadChunk, rbuf_.size() * 2));
    }
    const qint64 got = device_->read(rbuf_.data() + rlen_, rbuf_.size() - rlen_);
    if (got <= 0) {
        deviceEnd_ = true;
        return false;
    }
    rlen_ += got;
    return true;
}

bool TTextFile::ensure(qsizetype bytes) const
{
    while (rlen_ - rpos_ < bytes) {
        if (!fillMore())
            return false;
    }
    return true;
}

bool TTextFile::AtEnd() const
{
    return halted_ || (rpos_ >= rlen_ && !fillMore());
}

qint64 TTextFile::BytesLeft() const
{
    const qint64 buffered = rlen_ - rpos_;
    if (!device_ || device_->isSequential())
        return deviceEnd_ ? buffered : -1;
    return buffered + std::max<qint64>(0, device_->size() - device_->pos());
}

bool TTextFile::ReadRawLine(std::string_view& line)
{
    if (halted_)
        return false;
    qsizetype searched = rpos_;
    for (;;) {
        const char* base = rbuf_.constData();
        // Most lines are a few bytes long: their end is sought eight bytes
        // at a time, sooner than by a call to memchr.
        const void* nl = nullptr;
        qsizetype i = searched;
        for (const qsizetype shortEnd = std::min<qsizetype>(rlen_, searched + 24); i + 8 <= shortEnd; i += 8) {
            if (const int k = FirstLineFeed(Load8(base + i)); k < 8) {
                nl = base + i + k;
                break;
            }
        }
        if (!nl && i < rlen_)
            nl = std::memchr(base + i, '\n', std::size_t(rlen_ - i));
        if (nl) {
            const qsizetype end = static_cast<const char*>(nl) - base;
            qsizetype n = end - rpos_;
            if (n > 0 && base[end - 1] == '\r')
                --n;
            if (n > MaxLineLength) {
                tooLong_ = halted_ = true;
                return false;
            }
            line = std::string_view(base + rpos_, std::size_t(n));
            lastLineStart_ = dropped_ + rpos_;
            lastLineLength_ = n;
            lastLineEnded_ = true;
            rpos_ = end + 1;
            ++lines_;
            unended_ = false;
            noteLine(line);
            return true;
        }
        const qsizetype scanned = rlen_ - rpos_;
        // A line end must come within the bound (its CR may still follow).
        if (scanned > MaxLineLength + 1) {
            tooLong_ = halted_ = true;
            return false;
        }
        if (!fillMore()) {
            if (rpos_ >= rlen_)
                return false;
            // The last line has no line end.
            if (rlen_ - rpos_ > MaxLineLength) {
                tooLong_ = halted_ = true;
                return false;
            }
            line = std::string_view(rbuf_.constData() + rpos_, std::size_t(rlen_ - rpos_));
            lastLineStart_ = dropped_ + rpos_;
            lastLineLength_ = qsizetype(line.size());
            lastLineEnded_ = false;
            rpos_ = rlen_;
            unended_ = true;
            unendedLine_.assign(line);
            noteLine(line);
            return true;
        }
        searched = rpos_ + scanned;
    }
}

namespace {

// No integer field of a map is wider than 32 bits, signed or not: a larger
// number is damage, not a value to wrap into its field.
bool IntFieldRange(long long v)
{
    return v >= INT_MIN && v <= qint64(UINT_MAX);
}

void DecodeLine(std::string_view raw, QString& line)
{
    const qsizetype n = qsizetype(raw.size());
    line.resize(n);
    QChar* out = line.data();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(raw[std::size_t(i)]);
        out[i] = b < 0x80 ? QChar(char16_t(b)) : cp1250::toUnicode(b);
    }
}

// The NUL bytes of the line that lie in runs of at least Length of them.
qint64 ZeroRunBytes(std::string_view line, qsizetype Length)
{
    qint64 bytes = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\0', std::size_t(end - p))))) {
        const char* q = p;
        while (q != end && *q == '\0')
            ++q;
        if (q - p >= Length)
            bytes += q - p;
        p = q;
    }
    return bytes;
}

} // namespace

void TTextFile::decode(std::string_view raw, QString& line)
{
    DecodeLine(raw, line);
    if (!passOver_)
        return;
    // Rare: a line of a map with such a byte is damaged. The runs of a
    // zeroed part are counted as that (NulBytes), not again here.
    const auto passed = [](QChar c) { return IsPassedOverControl(c.unicode()); };
    if (std::any_of(line.cbegin(), line.cend(), passed)) {
        const qsizetype before = line.size();
        line.removeIf(passed);
        controls_ += before - line.size() - ZeroRunBytes(raw, ZeroedRunLength);
    }
}

QString TTextFile::DecodeField(std::string_view raw)
{
    QString line;
    if (!raw.empty())
        decode(raw, line);
    return line;
}

void TTextFile::noteZeroedRuns(std::string_view line)
{
    const qint64 zeroed = ZeroRunBytes(line, ZeroedRunLength);
    if (zeroed > 0 && nulBytes_ == 0)
        firstZeroedLine_ = LinesRead();
    nulBytes_ += zeroed;
}

bool TTextFile::UnreadLine()
{
    // The line's bytes must still be in the buffer, where it was read.
    const qint64 start = lastLineStart_ - dropped_;
    if (lastLineStart_ < 0 || start < 0 || halted_)
        return false;
    const std::string_view line(rbuf_.constData() + start, std::size_t(lastLineLength_));
    // What reading it counted is counted again when it is read again.
    if (line.size() >= std::size_t(ZeroedRunLength)) {
        nulBytes_ -= ZeroRunBytes(line, ZeroedRunLength);
        if (nulBytes_ == 0)
            firstZeroedLine_ = 0;
    }
    if (line.size() == 1) {
        tildes_ -= line.front() == '~';
        backquotes_ -= line.front() == '`';
    }
    rpos_ = qsizetype(start);
    if (lastLineEnded_)
        --lines_;
    unended_ = false;
    unendedLine_.clear();
    lastLineStart_ = -1;
    return true;
}

bool TTextFile::ReadLine(QString& line)
{
    std::string_view raw;
    if (!ReadRawLine(raw))
        return false;
    decode(raw, line);
    return true;
}

bool TTextFile::ReadSharedLine(QString& line)
{
    std::string_view raw;
    if (!ReadRawLine(raw))
        return false;
    if (raw.empty()) {
        line = QString();
        return true;
    }
    if (raw.size() > SharedLineMax) {
        decode(raw, line);
        return true;
    }
    if (!shared_)
        shared_ = std::make_unique<SharedLine[]>(SharedLines);
    for (int i = 0; i < SharedLines; ++i) {
        if (shared_[i].bytes == raw) {
            line = shared_[i].text;
            // Counted again: each field lost them.
            if (passOver_ && shared_[i].passed > 0)
                controls_ += shared_[i].passed;
            return true;
        }
    }
    QString text;
    const long long controls = controls_;
    decode(raw, text);
    SharedLine& slot = shared_[sharedNext_];
    sharedNext_ = (sharedNext_ + 1) % SharedLines;
    slot.bytes.assign(raw);
    slot.text = text;
    slot.passed = controls_ - controls;
    line = std::move(text);
    return true;
}

void TTextFile::ReadText(QString& line)
{
    if (!ReadLine(line))
        line.clear();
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

bool TTextFile::ReadPlainIntLine(long long& value)
{
    if (halted_)
        return false;
    // Converted where the line lies, in the same pass that finds its end.
    const char* base = rbuf_.constData();
    const char* next = nullptr;
    long long v = 0;
    if (!ParseShortIntLine(base + rpos_, base + rlen_, v, next) || !IntFieldRange(v))
        return false;
    value = v;
    rpos_ = next - base;
    ++lines_;
    return true;
}

bool TTextFile::ReadIntLine(long long& value)
{
    // Most number lines of a map are plain.
    if (ReadPlainIntLine(value))
        return true;
    std::string_view raw;
    long long v = 0;
    if (!ReadRawLine(raw) || !ToInt(raw, v) || !IntFieldRange(v))
        return false;
    value = v;
    return true;
}

bool TTextFile::ReadRealLine(double& value)
{
    if (halted_)
        return false;
    const char* base = rbuf_.constData();
    const char* next = nullptr;
    double v = 0;
    if (ParseShortDecimalLine(base + rpos_, base + rlen_, v, next) && SeparatorByte() == '.') {
        rpos_ = next - base;
        ++lines_;
        value = v;
        return true;
    }
    std::string_view raw;
    return ReadRawLine(raw) && NumberLineToReal(raw, value);
}

qsizetype TTextFile::ReadMarkedPairs(double* Out, qsizetype Max)
{
    if (halted_ || Max <= 0 || SeparatorByte() != '.')
        return 0;
    const char* const base = rbuf_.constData();
    const char* const end = base + rlen_;
    const char* p = base + rpos_;
    qsizetype n = 0;
    while (n < Max) {
        // The marker line as SkipPastLine finds it on the spot, then the two
        // numbers as ReadRealLine takes them in place; a record is taken
        // whole or not at all.
        const char* q = p;
        if (q == end || *q != '1')
            break;
        ++q;
        if (!PastLineEnd(q, end))
            break;
        double x = 0, y = 0;
        if (!ParseShortDecimalLine(q, end, x, q) || !ParseShortDecimalLine(q, end, y, q))
            break;
        Out[2 * n] = x;
        Out[2 * n + 1] = y;
        ++n;
        p = q;
    }
    rpos_ = p - base;
    lines_ += 3 * n;
    return n;
}

bool TTextFile::ReadIntToken(long long& value)
{
    if (halted_)
        return false;
    std::string token;
    // Blanks and line ends before the token.
    for (;;) {
        if (rpos_ >= rlen_ && !fillMore())
            return false;
        const char c = rbuf_.constData()[rpos_];
        if (!IsBlank(c))
            break;
        lines_ += c == '\n';
        ++rpos_;
    }
    for (;;) {
        if (rpos_ >= rlen_ && !fillMore())
            break;
        const char c = rbuf_.constData()[rpos_];
        if (IsBlank(c))
            break;
        token.push_back(c);
        ++rpos_;
        if (token.size() > 64)
            return false;
    }
    std::string_view rest;
    if (!ReadRawLine(rest) && !halted_ && !token.empty()) {
        // The token ran to the end of the file: its line is the last one,
        // without a line end (and counts as read).
        unended_ = true;
        unendedLine_ = token;
    }
    return !halted_ && ToInt(std::string_view(token), value);
}

bool TTextFile::SkipPastLine(std::string_view Tag)
{
    if (halted_)
        return false;
    // The tag on the very next line, as it is between the records of a map.
    if (const qsizetype n = qsizetype(Tag.size()); rlen_ - rpos_ > n + 1) {
        const char* p = rbuf_.constData() + rpos_;
        // Tags are a byte or a few: compared in place, without a call.
        qsizetype same = 0;
        while (same < n && p[same] == Tag[std::size_t(same)])
            ++same;
        if (same == n) {
            if (p[n] == '\n' || (p[n] == '\r' && p[n + 1] == '\n')) {
                rpos_ += n + (p[n] == '\n' ? 1 : 2);
                ++lines_;
                noteLine(Tag);
                skipped_ = 0;
                return true;
            }
        }
    }
    // Inside a record no skip but the one to its end runs past that end:
    // what it was after is not in this record.
    const bool fenced = guarded_ && Tag != "~";
    skipped_ = 0;
    std::string_view raw;
    while (ReadRawLine(raw)) {
        if (raw == Tag)
            return true;
        if (fenced && raw.size() == 1 && raw.front() == '~') {
            recordEndMet_ = halted_ = true;
            return false;
        }
        ++skipped_;
        recordSkipped_ += fenced;
    }
    return false;
}


bool TTextFile::ReadEscaped(qint64 Count, QByteArray& out)
{
    out.clear();
    if (halted_ || Count < 0)
        return false;
    const qint64 left = BytesLeft();
    if (left >= 0 && Count > left)
        return false;
    // Within what the file holds, so the count is no longer a claim.
    if (left >= 0)
        out.reserve(qsizetype(Count));
    const char* run = EmbeddedEscapeRun();
    while (out.size() < Count) {
        if (rpos_ >= rlen_ && !fillMore())
            return false;
        const char* p = rbuf_.constData() + rpos_;
        const qsizetype avail = rlen_ - rpos_;
        if (*p == run[0]) {
            if (avail < EmbeddedEscapeLength)
                ensure(EmbeddedEscapeLength);
            p = rbuf_.constData() + rpos_;
            if (rlen_ - rpos_ >= EmbeddedEscapeLength && std::memcmp(p, run, EmbeddedEscapeLength) == 0) {
                out.append(char(26));
                rpos_ += EmbeddedEscapeLength;
            } else {
                out.append(*p);
                ++rpos_;
            }
            continue;
        }
        // Plain bytes up to the next possible escape.
        qsizetype n = std::min<qsizetype>(avail, qsizetype(Count - out.size()));
        if (const void* hit = std::memchr(p, run[0], std::size_t(n)))
            n = static_cast<const char*>(hit) - p;
        out.append(p, n);
        rpos_ += n;
    }
    lines_ += std::count(out.cbegin(), out.cend(), '\n');
    if (guarded_) {
        // A count larger than the data takes the records after it as data:
        // their framing lines are counted as if read, for the record's
        // reader to tell.
        const char* q = out.constData();
        const char* const end = q + out.size();
        while ((q = static_cast<const char*>(std::memchr(q, '\n', std::size_t(end - q))))) {
            ++q;
            if (end - q < 2 || (*q != '~' && *q != '`'))
                continue;
            const char* after = q + 1;
            if (*after == '\r')
                ++after;
            if (after != end && *after == '\n')
                noteLine(std::string_view(q, 1));
        }
    }
    return true;
}

bool TTextFile::ToInt(std::string_view text, long long& value)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return false;
    }
    if (text.empty())
        return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = v;
    return true;
}

bool TTextFile::ToInt(const QString& text, long long& value)
{
    std::string bytes;
    return AsciiBytes(text, bytes) && ToInt(std::string_view(bytes), value);
}

bool TTextFile::ToReal(std::string_view text, double& value)
{
    const char sep = SeparatorByte();
    if (sep == 0)
        return ToReal(cp1250::decode(text.data(), qsizetype(text.size())), value);
    return ToRealWith(text, sep, value);
}

bool TTextFile::ToReal(const QString& text, double& value)
{
    const QChar sepChar = GetDecimalSeparator();
    QString s = text;
    char sep = SeparatorByte();
    if (sep == 0) {
        // A separator outside ASCII stands for itself; a '.' is refused.
        if (s.contains(QLatin1Char('.')))
            return false;
        s.replace(sepChar, QLatin1Char('.'));
        sep = '.';
    }
    std::string bytes;
    return AsciiBytes(s, bytes) && ToRealWith(std::string_view(bytes), sep, value);
}

bool TTextFile::NumberLineToReal(std::string_view text, double& value)
{
    const char sep = SeparatorByte();
    // The common line, a plain decimal with '.', as the general path below
    // would read it.
    if (sep == '.' && ParseShortDecimal(text, value))
        return true;
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
        if (sep == '.')
            return ToRealWith(text, '.', value);
        QString line = cp1250::decode(text.data(), qsizetype(text.size()));
        line[qsizetype(dot)] = GetDecimalSeparator();
        return ToReal(line, value);
    }
    if (text.find("1E20") != std::string_view::npos)
        text = "1E20";
    return ToReal(text, value);
}

QString WithoutLineBreaks(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}
