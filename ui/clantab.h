#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class Bot;
class ClanModel;
class QMenu;
class QTreeView;
class QWidget;
class SendBoxWidget;

// The clan tab of the side panel: the members in the view's order with a dot in their
// rank's colour, the menu on a member, a double click that puts the name into the send
// box, and the tab shown while the bot has a clan object.
class ClanTab : public QObject {
    Q_OBJECT
public:
    // Asks whether a member should become chieftain; the desktop asks with a dialog.
    using Confirm = std::function<bool(const QString& question)>;

    ClanTab(Bot& bot, QTreeView* view, SendBoxWidget* sendBox, std::function<void(bool)> showTab,
            Confirm confirm, QObject* parent = nullptr);

    // The menu for the member on `row` (for tests; the view shows it on a right click).
    QMenu* menuFor(int row, QWidget* parent);
    ClanModel* model() const { return m_model; }

private:
    void showMenu(const QPoint& pos);
    void makeChieftain(const QString& name);

    Bot& m_bot;
    QTreeView* m_view;
    SendBoxWidget* m_sendBox;
    Confirm m_confirm;
    ClanModel* m_model;
};
