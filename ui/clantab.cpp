#include "ui/clantab.h"

#include "core/bot.h"
#include "social/clan.h"
#include "social/clanmessages.h"
#include "social/clanmodel.h"
#include "ui/artwork.h"
#include "ui/itemviews.h"
#include "ui/sendboxwidget.h"

#include <QMenu>
#include <QTreeView>

namespace {

// A dot in the rank's colour; a hollow one for a member who is offline.
QIcon rankImage(const QModelIndex& index) {
    static const QIcon chieftain = Artwork::dot(QColor(0xE0, 0xB0, 0x20));
    static const QIcon shaman = Artwork::dot(QColor(0x40, 0x80, 0xFF));
    static const QIcon grunt = Artwork::dot(QColor(0x30, 0xB0, 0x30));
    static const QIcon peon = Artwork::dot(QColor(0x90, 0x90, 0x90));
    static const QIcon offline = Artwork::dot(QColor(0x40, 0x40, 0x40));
    if (index.data(ClanModel::StatusRole).toInt() == 0) return offline;
    switch (index.data(ClanModel::RankRole).toInt()) {
    case clan::Chieftain: return chieftain;
    case clan::Shaman: return shaman;
    case clan::Grunt: return grunt;
    default: return peon;
    }
}

} // namespace

ClanTab::ClanTab(Bot& bot, QTreeView* view, SendBoxWidget* sendBox,
                 std::function<void(bool)> showTab, Confirm confirm, QObject* parent)
    : QObject(parent), m_bot(bot), m_view(view), m_sendBox(sendBox), m_confirm(std::move(confirm)),
      m_model(new ClanModel(bot.clan(), this)) {
    auto* images = new RowImages(rankImage, this);
    images->setSourceModel(m_model);
    view->setModel(images);
    connect(&bot.clan(), &Clan::tabEnabledChanged, this, [showTab](bool on) { showTab(on); });
    showTab(bot.clan().tabEnabled());
    connect(view, &QWidget::customContextMenuRequested, this, &ClanTab::showMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString name = m_model->member(index.row()).name;
        if (!name.isEmpty()) m_sendBox->setText(m_sendBox->text() + name);
    });
}

QMenu* ClanTab::menuFor(int row, QWidget* parent) {
    const QString name = m_model->member(row).name;
    if (name.isEmpty()) return nullptr;
    Clan& clan = m_bot.clan();
    auto* menu = new QMenu(parent);
    menu->addAction(tr("WC3 Promote"), this, [&clan, name] { clan.promoteFromMenu(name); });
    menu->addAction(tr("WC3 Demote"), this, [&clan, name] { clan.demoteFromMenu(name); });
    menu->addSeparator();
    menu->addAction(tr("Remove from Clan"), this, [&clan, name] {
        if (War3Parse* parse = clan.parse()) parse->WC3Remove(name);
    });
    menu->addAction(tr("Promote to Chieftain"), this, [this, name] { makeChieftain(name); });
    return menu;
}

void ClanTab::makeChieftain(const QString& name) {
    War3Parse* parse = m_bot.clan().parse();
    if (!parse) return;
    if (m_confirm && m_confirm("Are you sure you wish to promote " + name + " to Chieftain?")) {
        m_bot.AddChat("Attempting to make " + name + " Chieftain...", Color::Yellow);
        parse->WC3ChangeToChief(name, War3Parse::ChatView);
    } else {
        m_bot.AddChat(QStringLiteral("No action was taken."), Color::Orange);
    }
}

void ClanTab::showMenu(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid()) return;
    QMenu* menu = menuFor(index.row(), m_view);
    if (!menu) return;
    popUpMenu(menu, m_view, pos);
}
