#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class Bot;
class FriendsModel;
class QMenu;
class QTreeView;
class QWidget;
class SendBoxWidget;

// The friends tab of the side panel: the friends list's rows in a view, the menu on a
// friend, a double click that puts the name into the send box, and the tab shown as the
// server's list arrives and hidden on a disconnect.
class FriendsTab : public QObject {
    Q_OBJECT
public:
    // `showTab(shown, showFirst)` shows or hides the tab; showFirst asks for the first
    // tab to be brought to the front.
    FriendsTab(Bot& bot, QTreeView* view, SendBoxWidget* sendBox,
               std::function<void(bool shown, bool showFirst)> showTab, QObject* parent = nullptr);

    // The menu for the friend on `row` (for tests; the view shows it on a right click).
    QMenu* menuFor(int row, QWidget* parent);
    FriendsModel* model() const { return m_model; }

private:
    void showMenu(const QPoint& pos);
    void appendName(int row);

    Bot& m_bot;
    QTreeView* m_view;
    SendBoxWidget* m_sendBox;
    FriendsModel* m_model;
};
