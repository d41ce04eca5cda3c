#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop shell: opening files, folders and pages with the user's default
// programs, and starting programs. Nothing is awaited.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void openUrl(const QUrl& url) = 0;
    // Starts `program` on its own; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};
