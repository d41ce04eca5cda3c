#pragma once

#include "core/shell.h"

// The shell on the desktop: the user's default programs (QDesktopServices) and
// detached processes.
class DesktopShell final : public Shell {
public:
    void openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
};
