#include "ui/friendstab.h"

#include "core/bot.h"
#include "social/friendslist.h"
#include "social/friendsmodel.h"
#include "ui/artwork.h"
#include "ui/itemviews.h"
#include "ui/sendboxwidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

namespace {

// The online or offline image of a row.
QIcon friendImage(const QModelIndex& index) {
    static const QIcon online = Artwork::dot(QColor(0x00, 0xC0, 0x00));
    static const QIcon offline = Artwork::dot(QColor(0x60, 0x60, 0x60));
    return index.data(FriendsModel::OnlineRole).toBool() ? online : offline;
}

} // namespace

FriendsTab::FriendsTab(Bot& bot, QTreeView* view, SendBoxWidget* sendBox,
                       std::function<void(bool, bool)> showTab, QObject* parent)
    : QObject(parent), m_bot(bot), m_view(view), m_sendBox(sendBox),
      m_model(new FriendsModel(bot.friendsList(), this)) {
    auto* images = new RowImages(friendImage, this);
    images->setSourceModel(m_model);
    view->setModel(images);
    Friendslist& friends = bot.friendsList();
    connect(&friends, &Friendslist::tabEnabledChanged, this,
            [showTab](bool enabled, bool showFirst) { showTab(enabled, showFirst); });
    connect(&friends, &Friendslist::locationCopied, this, [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    });
    connect(view, &QWidget::customContextMenuRequested, this, &FriendsTab::showMenu);
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { appendName(index.row()); });
}

QMenu* FriendsTab::menuFor(int row, QWidget* parent) {
    Friendslist& friends = m_bot.friendsList();
    if (row < 0 || row >= friends.rows().size()) return nullptr;
    const QString name = friends.rows()[row].name;
    auto* menu = new QMenu(parent);
    menu->addAction(tr("Whisper"), this, [this, name] {
        m_sendBox->prependText("/w " + name + ' ');
        m_sendBox->setFocus();
    });
    menu->addAction(tr("Whois"), this, [this, name] { m_bot.submitTypedLine("/whois " + name); });
    menu->addAction(tr("Refresh User"), this,
                    [this, row] { m_bot.friendsList().requestUpdate(row); });
    menu->addAction(tr("Promote Friend"), this,
                    [this, name] { m_bot.friendsList().promote(name); });
    menu->addAction(tr("Remove User"), this, [this, name] { m_bot.friendsList().remove(name); });
    menu->addSeparator();
    menu->addAction(tr("Refresh All"), this, [this] { m_bot.friendsList().requestList(); });
    return menu;
}

void FriendsTab::showMenu(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid()) return;
    QMenu* menu = menuFor(index.row(), m_view);
    if (!menu) return;
    popUpMenu(menu, m_view, pos);
}

void FriendsTab::appendName(int row) {
    const auto& rows = m_bot.friendsList().rows();
    if (row < 0 || row >= rows.size()) return;
    m_sendBox->setText(m_sendBox->text() + rows[row].name);
}
