#include "access/safelist.h"

#include "access/listfile.h"
#include "access/listnames.h"
#include "core/bot.h"
#include "core/filesave.h"

#include <QSet>

SafeList::SafeList(Bot& bot) : m_bot(bot) { clear(); }

void SafeList::clear() { m_names.clear(1); }

void SafeList::LoadSafelist() {
    clear();
    QStringList names;
    QSet<QString> seen;
    QList<QByteArray> rejected;
    auto visit = [&](const ListFile::Line& line) {
        QString name;
        QString why;
        if (!ListNames::entryFromLine(line.text, &name, &why)) {
            if (rejected.size() < ListFile::kReportedLines)
                m_bot.AddChat(QStringLiteral("Invalid Safelist file: #13 line %1: %2")
                                  .arg(line.number)
                                  .arg(why),
                              Color::Orange);
            rejected.append(QByteArray(line.raw.constData(), line.raw.size()));
            return;
        }
        // A name listed twice would stay safelisted after its removal was confirmed.
        if (name.isEmpty() || seen.contains(name))
            return;
        seen.insert(name);
        names.append(name);
    };
    QString error;
    const ListFile::Status status =
        ListFile::read(m_bot.folder().filePath(QLatin1String(kFileName)), visit, &error);
    if (status != ListFile::Status::Ok) {
        m_bot.AddChat(QStringLiteral("Invalid Safelist file: #%1 %2")
                          .arg(status == ListFile::Status::Missing ? 53 : 57)
                          .arg(error),
                      Color::Orange);
        return;
    }
    m_names.assign(std::move(names), 1);
    ListFile::setAside(m_bot, QLatin1String(kFileName), rejected);
    m_bot.AddChat("SafeList file loaded (" + QString::number(m_names.names().size()) + " users)",
                  Color::Silver);
}

bool SafeList::SaveSafelist(bool quiet) {
    QString error;
    if (!saveFileAtomically(m_bot.folder().filePath(QLatin1String(kFileName)),
                            ListFile::encode(m_names.names()), &error)) {
        m_bot.AddChat("Error saving safelist.txt: " + error + " #75", Color::Orange);
        return false;
    }
    if (!quiet)
        m_bot.AddChat("SafeList file saved(" + QString::number(m_names.names().size()) + " users)",
                      Color::Silver);
    return true;
}

void SafeList::AddToSafelist(const QString& name) {
    const QString lowered = name.toLower();
    if (lowered.isEmpty() || m_names.contains(lowered))
        return;
    m_names.add(lowered);
}

QString SafeList::RemoveFromSafelist(const QString& name) {
    if (!m_names.removeOne(name.toLower()))
        return "User [" + name + "] not found";
    return "User [" + name + "] removed";
}

QString SafeList::ListSafelist() const {
    // Free slots sort first, so the last name always stands in the last slot.
    return ListNames::joinFourPerLine(m_names.names(), true, QStringLiteral("Safelist: "),
                                      QStringLiteral("users"));
}
