#pragma once

#include <QAbstractListModel>

class Friendslist;

// The friends view's rows as a list model: the name as the text, the friend text as
// the tooltip, and OnlineRole for the online or offline image.
class FriendsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int OnlineRole = Qt::UserRole + 1;

    explicit FriendsModel(const Friendslist& friends, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const Friendslist& m_friends;
};
