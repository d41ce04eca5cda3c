#include "core/inifile.h"

#include "core/filesave.h"
#include "core/text.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A section header: "[name]" (a missing "]" takes the rest of the line).
bool sectionName(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool keyName(const QString& line, QString* name) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *name = line.left(eq).trimmed();
    return true;
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray& file) {
    IniDocument doc;
    // The mark is no part of the first line, whether the rest is UTF-8 or not: its
    // section header must read the same either way.
    doc.m_bom = file.startsWith(kUtf8Bom);
    const QByteArray bytes = doc.m_bom ? file.mid(kUtf8Bom.size()) : file;
    doc.m_latin1 = !isValidUtf8(bytes);
    // QString::fromUtf8 would drop a second mark as well, and the text would then change
    // each time it is written and read.
    const QString text = doc.m_latin1
                             ? QString::fromLatin1(bytes)
                             : QStringDecoder(QStringDecoder::Utf8,
                                              QStringDecoder::Flag::ConvertInitialBom)
                                   .decode(bytes);
    if (text.contains("\r\n"))
        doc.m_crlf = true;
    else if (text.contains('\n'))
        doc.m_crlf = false;
    // Each line keeps its own line end, so lines that are not touched are written back
    // exactly as they were, even in a file of mixed or broken line ends.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            doc.m_lines.append({text.mid(start), QString()});
            break;
        }
        const bool cr = end > start && text[end - 1] == '\r';
        doc.m_lines.append({text.mid(start, end - start - (cr ? 1 : 0)),
                            cr ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = end + 1;
    }
    return doc;
}

QByteArray IniDocument::toBytes() const {
    QString text;
    for (const Line& line : m_lines)
        text += line.text + line.eol;
    const QByteArray mark = m_bom ? kUtf8Bom : QByteArray();
    if (m_latin1) {
        // Old files keep their single-byte form unless a new value needs more, or
        // unless the bytes would now pass for UTF-8 (the line that made them invalid
        // was replaced) and read back as other characters: then the same text is
        // written as UTF-8.
        bool fits = true;
        for (QChar c : text) {
            if (c.unicode() > 0xFF) {
                fits = false;
                break;
            }
        }
        if (fits) {
            const QByteArray latin1 = text.toLatin1();
            if (!isValidUtf8(latin1))
                return mark + latin1;
        }
    }
    return mark + text.toUtf8();
}

void IniDocument::insertLine(int at, const QString& text) {
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    if (at > 0 && m_lines[at - 1].eol.isEmpty())
        m_lines[at - 1].eol = eol; // the old last line had no line end
    m_lines.insert(at, {text, eol});
}

IniDocument::Found IniDocument::find(const QString& section, const QString& key) const {
    Found found;
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!sectionName(m_lines[i].text, &name))
            continue;
        if (found.section >= 0) {
            found.end = i;
            break;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            found.section = i;
    }
    if (found.section < 0)
        return found;
    if (found.end < 0)
        found.end = int(m_lines.size());
    for (int i = found.section + 1; i < found.end; ++i) {
        if (keyName(m_lines[i].text, &name) && name.compare(key, Qt::CaseInsensitive) == 0) {
            found.key = i;
            break;
        }
    }
    return found;
}

QString IniDocument::value(const QString& section, const QString& key) const {
    const Found found = find(section, key);
    if (found.key < 0)
        return {};
    const QString& line = m_lines[found.key].text;
    const QString value = line.mid(line.indexOf('=') + 1).trimmed();
    if (value.startsWith(';'))
        return {};
    return value.left(kMaxValueLength);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QString line = oneLine(key) + '=' + oneLine(value);
    const Found found = find(section, key);
    if (found.key >= 0) {
        m_lines[found.key].text = line;
        return;
    }
    if (found.section >= 0) {
        // After the section's last non-blank line, so blank separators stay in place.
        int at = found.end;
        while (at > found.section + 1 && m_lines[at - 1].text.trimmed().isEmpty())
            --at;
        insertLine(at, line);
        return;
    }
    insertLine(int(m_lines.size()), '[' + oneLine(section) + ']');
    insertLine(int(m_lines.size()), line);
}

bool IniDocument::load(const QString& path, IniDocument* doc, QString* error) {
    if (!QFileInfo::exists(path)) {
        *doc = IniDocument();
        return true;
    }
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, kMaxFileSize, error))
        return false;
    *doc = fromBytes(bytes);
    return true;
}

bool IniDocument::save(const QString& path, QString* error, bool ownerOnly) const {
    return saveFileAtomically(path, toBytes(), error,
                              ownerOnly ? FileAccess::OwnerOnly : FileAccess::Normal);
}

QString readIni(const QString& path, const QString& section, const QString& key) {
    IniDocument doc;
    if (!IniDocument::load(path, &doc))
        return {};
    return doc.value(section, key);
}

bool writeIni(const QString& path, const QString& section, const QString& key,
              const QString& value, QString* error) {
    IniDocument doc;
    if (!IniDocument::load(path, &doc, error))
        return false;
    doc.setValue(section, key, value);
    // A file that already holds secrets keeps its owner-only mode through the rename.
    const bool ownerOnly = QFileInfo::exists(path) &&
                           !(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    return doc.save(path, error, ownerOnly);
}
