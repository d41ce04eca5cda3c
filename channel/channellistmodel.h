#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The member list as the desktop shows it: operators on top, one row per member with
// its name, icon number and tooltip.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconRole = Qt::UserRole + 1 };

    struct Row {
        QString name;
        int icon = 0;
        QString toolTip;
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void clear();
    void insertFirst(const Row& row);
    void append(const Row& row);
    const Row& row(int i) const { return m_rows[std::size_t(i)]; }

private:
    std::vector<Row> m_rows;
};
