#include "social/friendsmodel.h"

#include "social/friendslist.h"

FriendsModel::FriendsModel(const Friendslist& friends, QObject* parent)
    : QAbstractListModel(parent), m_friends(friends) {
    // The rows change as a whole or one at a time; either way the view reads them anew.
    connect(&friends, &Friendslist::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int FriendsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_friends.rows().size());
}

QVariant FriendsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_friends.rows().size()) return {};
    const Friendslist::Row& row = m_friends.rows()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::ToolTipRole:
        return row.tooltip;
    case OnlineRole:
        return row.online;
    default:
        return {};
    }
}
