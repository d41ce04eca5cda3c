#pragma once
// TextStream: a text file opened by the FileSystemObject. A stream for reading holds
// the whole decoded file (script files are small); a stream for writing writes through
// to the file. Lines end in CR LF when written; reading accepts CR LF, LF and CR.
//
// Encodings: "Unicode" (format -1) is UTF-16 little-endian with a byte-order mark.
// "ASCII" (format 0, and the system default -2) is read as UTF-8 when the bytes are
// valid UTF-8 and as Windows-1252 otherwise, and written as UTF-8; a UTF-16 or UTF-8
// byte-order mark is honoured whatever the format.

#include "scripting/vbs/variant.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace vbs {

class TextStream final : public Object {
public:
    enum class Mode { Reading = 1, Writing = 2, Appending = 8 };

    // Opens path; raises the language's file errors. unicode chooses UTF-16 for writing
    // (and for reading a file without a byte-order mark).
    TextStream(const std::filesystem::path& path, Mode mode, bool unicode);
    ~TextStream() override;

    std::u16string typeName() const override { return u"TextStream"; }
    bool invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                Variant& result) override;

    // Decodes a whole file's bytes (see the encoding rules above).
    static std::u16string decode(const std::string& bytes, bool unicode);

private:
    void requireOpen() const;
    void requireReading() const;
    void requireWriting() const;
    void advance(std::size_t count); // moves the read position, counting lines and columns
    std::u16string readLine();
    void write(std::u16string_view text);
    void close();

    Mode m_mode;
    bool m_unicode;
    std::FILE* m_file = nullptr; // writing and appending
    bool m_closed = false;
    std::u16string m_text; // reading
    std::size_t m_pos = 0;
    int32_t m_line = 1;
    int32_t m_column = 1;
};

} // namespace vbs
