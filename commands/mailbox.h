#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Bot;

// Offline mail between users, kept in mail.dat: 300-byte records, the first a header
// holding the number of the last used record (16 bits, little-endian), then one message
// per record (recipient, sender, time, text, read flag; one byte per character).
// Every change rewrites the whole file atomically, so a crash leaves the old mailbox or
// the new one. A file cut short keeps every whole message.
class MailBox {
public:
    static constexpr int kRecordSize = 300;
    static constexpr int kNameLength = 24;
    static constexpr int kTimeLength = 15;
    static constexpr int kTextLength = 200;
    // The header's 16-bit count holds at most this many records, header included.
    static constexpr int kMaxRecords = 32767;
    static constexpr const char* kFileName = "mail.dat";

    struct Message {
        QString to, from, time, text; // trimmed
        bool read = false;
    };

    explicit MailBox(Bot& bot) : m_bot(bot) {}

    // False (with the reason shown in the chat view) when the mailbox is full or the
    // file could not be written; the mailbox is then as it was.
    bool SendMail(const QString& to, const QString& from, const QString& text);
    // One message to each recipient, written in one save.
    bool sendToEach(const QStringList& recipients, const QString& from, const QString& text);
    int CountUnreadMail(const QString& name);
    QString ReadInbox(const QString& name);
    QString ClearReadMail(const QString& name);

    // The messages as the file holds them (nothing when it cannot be read).
    std::vector<Message> messages();

    // Forgets which damaged file was reported (the fuzz targets reuse one bot).
    void resetState() { m_reportedDamage.clear(); }

private:
    // Reads every whole message; reports a damaged file once per change of the file.
    std::optional<std::vector<Message>> load();
    bool store(const std::vector<Message>& messages);
    static QByteArray encode(const Message& m);
    static Message decode(const QByteArray& record);

    Bot& m_bot;
    QByteArray m_reportedDamage; // the damaged file last reported
};
