#include "commands/mailbox.h"

#include "core/bot.h"
#include "core/filesave.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr qint64 kMaxFileBytes = qint64(MailBox::kMaxRecords) * MailBox::kRecordSize;

QByteArray field(const QString& text, int length) {
    QByteArray bytes = text.toLatin1().left(length); // outside Latin-1 becomes "?"
    return bytes.leftJustified(length, ' ');
}

QString trimmed(const QByteArray& bytes) { return QString::fromLatin1(bytes).trimmed(); }

} // namespace

QByteArray MailBox::encode(const Message& m) {
    QByteArray record = field(m.to, kNameLength) + field(m.from, kNameLength) +
                        field(m.time, kTimeLength) + field(m.text, kTextLength);
    const qint16 read = m.read ? -1 : 0;
    char flag[2];
    qToLittleEndian(read, flag);
    record.append(flag, 2);
    return record.leftJustified(kRecordSize, '\0');
}

MailBox::Message MailBox::decode(const QByteArray& r) {
    Message m;
    m.to = trimmed(r.mid(0, kNameLength));
    m.from = trimmed(r.mid(24, kNameLength));
    m.time = trimmed(r.mid(48, kTimeLength));
    m.text = trimmed(r.mid(63, kTextLength));
    m.read = qFromLittleEndian<qint16>(r.constData() + 263) != 0;
    return m;
}

std::optional<std::vector<MailBox::Message>> MailBox::load() {
    std::vector<Message> out;
    const QString path = m_bot.folder().filePath(QLatin1String(kFileName));
    if (!QFile::exists(path))
        return out;
    QByteArray data;
    QString error;
    if (!readWholeFile(path, &data, kMaxFileBytes + kRecordSize, &error)) {
        m_bot.AddChat("Mail read error #53 " + error, Color::Orange);
        return std::nullopt;
    }
    if (data.isEmpty())
        return out;
    const int whole = int(data.size() / kRecordSize);
    const int last = data.size() >= 2 ? qFromLittleEndian<qint16>(data.constData()) : 1;
    const int used = std::min(std::max(last, 1), whole);
    for (int n = 2; n <= used; ++n)
        out.push_back(decode(data.mid(qsizetype(n - 1) * kRecordSize, kRecordSize)));
    if ((last > whole || data.size() % kRecordSize != 0) && m_reportedDamage != data) {
        m_reportedDamage = data;
        m_bot.AddChat("mail.dat is damaged (cut short?): " + QString::number(out.size()) +
                          " whole message(s) kept",
                      Color::Orange);
    }
    return out;
}

bool MailBox::store(const std::vector<Message>& messages) {
    QByteArray data(kRecordSize, '\0');
    char header[2];
    qToLittleEndian(qint16(messages.size() + 1), header);
    data[0] = header[0];
    data[1] = header[1];
    for (const Message& m : messages)
        data += encode(m);
    QString error;
    if (!saveFileAtomically(m_bot.folder().filePath(QLatin1String(kFileName)), data, &error)) {
        m_bot.AddChat("Mail write error: " + error, Color::Orange);
        return false;
    }
    m_reportedDamage.clear();
    return true;
}

std::vector<MailBox::Message> MailBox::messages() { return load().value_or(std::vector<Message>{}); }

bool MailBox::SendMail(const QString& to, const QString& from, const QString& text) {
    return sendToEach(QStringList{to}, from, text);
}

bool MailBox::sendToEach(const QStringList& recipients, const QString& from, const QString& text) {
    std::optional<std::vector<Message>> box = load();
    if (!box)
        return false;
    if (int(box->size() + recipients.size()) + 1 > kMaxRecords) {
        m_bot.AddChat(QStringLiteral("Mail not sent: the mailbox is full."), Color::Orange);
        return false;
    }
    const QString time = m_bot.clock().now().toString(QStringLiteral("MM-dd hh:mm:ss"));
    for (const QString& to : recipients)
        box->push_back(Message{to, from, time, text.left(kTextLength), false});
    return store(*box);
}

int MailBox::CountUnreadMail(const QString& name) {
    const QString lowered = name.trimmed().toLower();
    int count = 0;
    for (const Message& m : messages())
        count += (!m.read && m.to.toLower() == lowered) ? 1 : 0;
    return count;
}

QString MailBox::ReadInbox(const QString& name) {
    std::optional<std::vector<Message>> box = load();
    if (!box)
        return QStringLiteral("No Messages.");
    const QString lowered = name.trimmed().toLower();
    QString unreadText, readText;
    int unread = 0, read = 0;
    for (Message& m : *box) {
        if (m.to.toLower() != lowered)
            continue;
        const QString line = "\r\nFrom: " + m.from + " Time: [" + m.time + "] " + m.text;
        if (m.read) {
            readText += line;
            ++read;
        } else {
            unreadText += line;
            m.read = true;
            ++unread;
        }
    }
    if (unread > 0) {
        // Marked read only when the mailbox could be written: a message is never lost.
        store(*box);
        return "You have " + QString::number(unread) + " new(unread) messages." + unreadText;
    }
    if (read > 0)
        return "You have " + QString::number(read) +
               " read messages.  You can clear these by using !clearmsgs" + readText;
    return QStringLiteral("No Messages.");
}

QString MailBox::ClearReadMail(const QString& name) {
    std::optional<std::vector<Message>> box = load();
    int cleared = 0;
    if (box) {
        const QString lowered = name.trimmed().toLower();
        std::vector<Message> kept;
        for (const Message& m : *box) {
            if (m.read && m.to.toLower() == lowered)
                ++cleared;
            else
                kept.push_back(m);
        }
        if (cleared > 0 && !store(kept))
            cleared = 0;
    }
    return "Cleared *" + QString::number(cleared) + "* read messages.";
}
