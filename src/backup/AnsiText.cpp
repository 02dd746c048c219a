#include "backup/AnsiText.h"

#include <cerrno>
#include <iconv.h>

namespace vaultro {
namespace {

bool IsAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::optional<QByteArray> Convert(const char* to, const char* from, const QByteArray& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // CP949 never needs more than 4 bytes per UTF-8 sequence and UTF-8 never more than
    // 3 bytes per CP949 double byte, so twice the input plus a margin always suffices.
    QByteArray out(in.size() * 2 + 16, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc != static_cast<size_t>(-1))
        rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    // A non-zero count means characters were replaced by something else: not faithful.
    if (rc != 0 || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

}

std::optional<QByteArray> ToAnsi(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (IsAscii(utf8))
        return utf8;
    if (utf8.contains('\0'))
        return std::nullopt;
    return Convert("CP949", "UTF-8", utf8);
}

std::optional<QString> FromAnsi(const QByteArray& bytes)
{
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    auto utf8 = Convert("UTF-8", "CP949", bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

}
