#include "utf8_posix.h"

namespace textlib_os {

namespace {

const char32_t Replacement = 0xFFFD;

// Decodes the character at bytes[i] and moves i past it. An invalid sequence is consumed up to
// the first byte that cannot continue it and gives U+FFFD; the zero terminator never continues.
char32_t DecodeNext(const unsigned char* bytes, size_t& i)
{
    const unsigned char lead = bytes[i++];
    if (lead < 0x80)
        return lead;
    int follow;
    char32_t code;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return Replacement;
    }
    for (int k = 0; k < follow; ++k) {
        const unsigned char next = bytes[i];
        if (next < low || next > high)
            return Replacement;
        code = (code << 6) | (next & 0x3F);
        ++i;
        low = 0x80;
        high = 0xBF;
    }
    return code;
}

// Reads the character at units[i] and moves i past it; a lone surrogate gives U+FFFD.
char32_t ReadNext(const GChar* units, size_t& i)
{
    const char32_t first = units[i++];
    if (first >= 0xD800 && first <= 0xDBFF) {
        const char32_t second = units[i];
        if (second >= 0xDC00 && second <= 0xDFFF) {
            ++i;
            return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        }
        return Replacement;
    }
    if (first >= 0xDC00 && first <= 0xDFFF)
        return Replacement;
    return first;
}

int EncodedLength(char32_t code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

void Encode(char32_t code, char* out)
{
    const int n = EncodedLength(code);
    static const unsigned char leads[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    for (int k = n - 1; k > 0; --k) {
        out[k] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    out[0] = static_cast<char>(leads[n] | code);
}

} // namespace

int Utf8ToUnits(const char* bytes, GChar* units, int size)
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
    long long needed = 1;
    for (size_t i = 0; in[i] != 0;)
        needed += DecodeNext(in, i) >= 0x10000 ? 2 : 1;
    if (needed > 0x7FFFFFFF)
        return 0;
    if (size == 0)
        return static_cast<int>(needed);
    if (needed > size)
        return 0;
    int out = 0;
    for (size_t i = 0; in[i] != 0;) {
        const char32_t code = DecodeNext(in, i);
        if (code >= 0x10000) {
            units[out++] = static_cast<GChar>(0xD800 + ((code - 0x10000) >> 10));
            units[out++] = static_cast<GChar>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units[out++] = static_cast<GChar>(code);
        }
    }
    units[out++] = 0;
    return out;
}

int UnitsToUtf8(const GChar* units, char* bytes, int size)
{
    long long needed = 1;
    for (size_t i = 0; units[i] != 0;)
        needed += EncodedLength(ReadNext(units, i));
    if (needed > 0x7FFFFFFF)
        return 0;
    if (size == 0)
        return static_cast<int>(needed);
    if (needed > size)
        return 0;
    int out = 0;
    for (size_t i = 0; units[i] != 0;) {
        const char32_t code = ReadNext(units, i);
        Encode(code, bytes + out);
        out += EncodedLength(code);
    }
    bytes[out++] = 0;
    return out;
}

std::u16string FromUtf8(const char* bytes)
{
    const int size = Utf8ToUnits(bytes, nullptr, 0);
    if (size == 0)
        return std::u16string();
    std::u16string text(static_cast<size_t>(size), u'\0');
    Utf8ToUnits(bytes, &text[0], size);
    text.pop_back();
    return text;
}

std::string ToUtf8(const GChar* units)
{
    const int size = UnitsToUtf8(units, nullptr, 0);
    if (size == 0)
        return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    UnitsToUtf8(units, &text[0], size);
    text.pop_back();
    return text;
}

std::string NativePath(const GChar* name)
{
    if (!name)
        return std::string();
    std::string path = ToUtf8(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace textlib_os
