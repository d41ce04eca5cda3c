#include "scripting/vbs/builtins/textstream.h"

#include "scripting/vbs/builtins/fspath.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vbs {

namespace {

// Windows-1252 for the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        if (i + std::size_t(extra) >= s.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80) return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

std::u16string fromUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(char16_t(static_cast<unsigned char>(s[i]) |
                               (static_cast<unsigned char>(s[i + 1]) << 8)));
    return out;
}

void requireArgs(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) raise(err::WrongArgCount);
}

int32_t countArg(const Variant& v) {
    return toLong(defaultValue(v.deref()));
}

} // namespace

std::u16string TextStream::decode(const std::string& bytes, bool unicode) {
    std::string_view b(bytes);
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xFE)
        return fromUtf16(b.substr(2));
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(b.substr(3));
    if (unicode) return fromUtf16(b);
    if (validUtf8(b)) return fromUtf8(b);
    std::u16string out;
    out.reserve(b.size());
    for (char ch : b) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252[c - 0x80] : char16_t(c));
    }
    return out;
}

TextStream::TextStream(const std::filesystem::path& path, Mode mode, bool unicode)
    : m_mode(mode), m_unicode(unicode) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        raise(70); // Permission denied, as for any folder opened as a file
    if (mode == Mode::Reading) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            const int e = errno;
            fspath::raiseFor(std::error_code(e ? e : ENOENT, std::generic_category()));
        }
        std::ostringstream buffer;
        buffer << in.rdbuf();
        m_text = decode(buffer.str(), unicode);
        return;
    }
    const bool fresh =
        mode == Mode::Writing || !fs::exists(path, ec) || fs::file_size(path, ec) == 0;
    m_file = std::fopen(path.c_str(), mode == Mode::Writing ? "wb" : "ab");
    if (!m_file) {
        const int e = errno;
        // A missing folder on the way: "Path not found".
        fspath::raiseFor(std::error_code(e, std::generic_category()), e == ENOENT);
    }
    if (unicode && fresh) std::fwrite("\xFF\xFE", 1, 2, m_file);
}

TextStream::~TextStream() {
    close();
}

void TextStream::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_closed = true;
    m_text.clear();
    m_text.shrink_to_fit();
}

void TextStream::requireOpen() const {
    if (m_closed) raise(err::BadFileName);
}

void TextStream::requireReading() const {
    requireOpen();
    if (m_mode != Mode::Reading) raise(err::BadFileMode);
}

void TextStream::requireWriting() const {
    requireOpen();
    if (m_mode == Mode::Reading) raise(err::BadFileMode);
}

void TextStream::advance(std::size_t count) {
    for (std::size_t i = 0; i < count && m_pos < m_text.size(); ++i) {
        const char16_t c = m_text[m_pos++];
        if (c == u'\n' || (c == u'\r' && (m_pos >= m_text.size() || m_text[m_pos] != u'\n'))) {
            ++m_line;
            m_column = 1;
        } else if (c != u'\r') {
            ++m_column;
        }
    }
}

std::u16string TextStream::readLine() {
    if (m_pos >= m_text.size()) raise(err::InputPastEnd);
    std::size_t end = m_text.find_first_of(u"\r\n", m_pos);
    if (end == std::u16string::npos) end = m_text.size();
    std::u16string line = m_text.substr(m_pos, end - m_pos);
    std::size_t next = end;
    if (next < m_text.size())
        next += (m_text[next] == u'\r' && next + 1 < m_text.size() && m_text[next + 1] == u'\n')
                    ? 2
                    : 1;
    m_pos = next;
    ++m_line;
    m_column = 1;
    return line;
}

void TextStream::write(std::u16string_view text) {
    std::string bytes;
    if (m_unicode) {
        bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            bytes.push_back(char(c & 0xFF));
            bytes.push_back(char(c >> 8));
        }
    } else {
        bytes = toUtf8(text);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size() ||
        std::fflush(m_file) != 0)
        fspath::raiseFor(std::error_code(errno ? errno : EIO, std::generic_category()));
    for (char16_t c : text) {
        if (c == u'\n') {
            ++m_line;
            m_column = 1;
        } else if (c != u'\r') {
            ++m_column;
        }
    }
}

bool TextStream::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                        Variant& result) {
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    if (sameName(name, u"close")) {
        requireArgs(args, 0);
        close();
        return true;
    }
    if (sameName(name, u"line") || sameName(name, u"column")) {
        requireArgs(args, 0);
        requireOpen();
        result = Variant::longValue(sameName(name, u"line") ? m_line : m_column);
        return true;
    }
    if (sameName(name, u"atendofstream") || sameName(name, u"atendofline")) {
        requireArgs(args, 0);
        requireReading();
        bool at = m_pos >= m_text.size();
        if (!at && sameName(name, u"atendofline"))
            at = m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n';
        result = Variant::boolean(at);
        return true;
    }
    if (sameName(name, u"readline")) {
        requireArgs(args, 0);
        requireReading();
        result = Variant::string(readLine());
        return true;
    }
    if (sameName(name, u"readall")) {
        requireArgs(args, 0);
        requireReading();
        if (m_pos >= m_text.size()) raise(err::InputPastEnd);
        const std::size_t from = m_pos;
        advance(m_text.size() - m_pos);
        result = Variant::string(std::u16string_view(m_text).substr(from));
        return true;
    }
    if (sameName(name, u"read")) {
        requireArgs(args, 1);
        requireReading();
        const int32_t count = countArg(args[0]);
        if (count < 0) raise(err::InvalidCall);
        if (m_pos >= m_text.size() && count > 0) raise(err::InputPastEnd);
        const std::size_t from = m_pos;
        const std::size_t n = std::min(std::size_t(count), m_text.size() - m_pos);
        advance(n);
        result = Variant::string(std::u16string_view(m_text).substr(from, n));
        return true;
    }
    if (sameName(name, u"skip")) {
        requireArgs(args, 1);
        requireReading();
        const int32_t count = countArg(args[0]);
        if (count < 0) raise(err::InvalidCall);
        if (m_pos >= m_text.size() && count > 0) raise(err::InputPastEnd);
        advance(std::size_t(count));
        return true;
    }
    if (sameName(name, u"skipline")) {
        requireArgs(args, 0);
        requireReading();
        readLine();
        return true;
    }
    if (sameName(name, u"write")) {
        requireArgs(args, 1);
        requireWriting();
        write(toString(defaultValue(args[0].deref())));
        return true;
    }
    if (sameName(name, u"writeline")) {
        if (args.size() > 1) raise(err::WrongArgCount);
        requireWriting();
        std::u16string line =
            args.empty() ? std::u16string() : toString(defaultValue(args[0].deref()));
        line += u"\r\n";
        write(line);
        return true;
    }
    if (sameName(name, u"writeblanklines")) {
        requireArgs(args, 1);
        requireWriting();
        const int32_t count = countArg(args[0]);
        if (count < 0) raise(err::InvalidCall);
        std::u16string chunk;
        for (int32_t done = 0; done < count;) { // in pieces: the count may be large
            const int32_t n = std::min(count - done, 4096);
            chunk.clear();
            for (int32_t i = 0; i < n; ++i)
                chunk += u"\r\n";
            write(chunk);
            done += n;
        }
        return true;
    }
    return false;
}

} // namespace vbs
