#include "social/clanmodel.h"

#include "social/clan.h"
#include "social/clanmessages.h"

ClanModel::ClanModel(Clan& clan, QObject* parent) : QAbstractListModel(parent), m_clan(clan) {
    connect(&clan, &Clan::membersChanged, this, &ClanModel::redraw);
    redraw();
}

void ClanModel::redraw() {
    beginResetModel();
    const War3Parse* parse = m_clan.parse();
    m_rows = parse ? parse->cl().drawOrder() : QList<ClanMember>();
    endResetModel();
}

int ClanModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

ClanMember ClanModel::member(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : ClanMember{};
}

QVariant ClanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const ClanMember& m = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return m.name;
    case Qt::ToolTipRole:
        return "(" + clan::ClanRankStr(m.rank) + ") " + m.name + " - " + clan::ClanStatusStr(m.status);
    case RankRole:
        return int(m.rank);
    case StatusRole:
        return int(m.status);
    default:
        return {};
    }
}
