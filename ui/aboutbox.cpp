#include "ui/aboutbox.h"

#include "core/lifecycle.h"
#include "ui/artwork.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(tr("About Tarrow"));
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* banner = new QLabel(this);
    banner->setPixmap(Artwork::banner(360, 72));
    auto* version = new QLabel("Version " + Lifecycle::versionText(), this);
    version->setObjectName(QStringLiteral("version"));
    auto* credits = new QPlainTextEdit(this);
    credits->setReadOnly(true);
    credits->setPlainText(tr("Tarrow, the Battle.Net Ops Bot.\n\n"
                             "Keeps a home channel in order for its owner: user database, "
                             "bans, protections, commands and scripts.\n\n"
                             "Built with Qt and OpenSSL.\n"
                             "Thanks to everyone who documented the Battle.net protocol."));
    credits->setFixedHeight(150);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(version);
    layout->addWidget(credits);
    layout->addWidget(ok, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
