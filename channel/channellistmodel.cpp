#include "channel/channellistmodel.h"

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.name;
    case Qt::ToolTipRole:
        return r.toolTip;
    case IconRole:
        return r.icon;
    default:
        return {};
    }
}

void ChannelListModel::clear() {
    // The storage goes with the rows: an emptied list is as a new one.
    if (m_rows.empty()) {
        m_rows = std::vector<Row>();
        return;
    }
    beginResetModel();
    m_rows = std::vector<Row>();
    endResetModel();
}

void ChannelListModel::insertFirst(const Row& row) {
    beginInsertRows({}, 0, 0);
    m_rows.insert(m_rows.begin(), row);
    endInsertRows();
}

void ChannelListModel::append(const Row& row) {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.push_back(row);
    endInsertRows();
}
