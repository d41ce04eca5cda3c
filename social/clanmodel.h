#pragma once

#include "social/clanlist.h"

#include <QAbstractListModel>

class Clan;

// The clan view's rows as a list model, in the view's order (chieftain, shamans, grunts,
// peons, the rest): the name as the text, "(rank) name - status" as the tooltip, and the
// rank and status for the view's images.
class ClanModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int RankRole = Qt::UserRole + 1;
    static constexpr int StatusRole = Qt::UserRole + 2;

    explicit ClanModel(Clan& clan, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The member on a row; an empty one outside the rows.
    ClanMember member(int row) const;

private:
    void redraw();

    Clan& m_clan;
    QList<ClanMember> m_rows;
};
