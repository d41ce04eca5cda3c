#include "access/usereditormodel.h"

#include "access/userdatabase.h"
#include "core/bot.h"
#include "core/valueconversion.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

UserEditorModel::UserEditorModel(Bot& bot, QObject* parent)
    : QAbstractTableModel(parent), m_bot(bot) {}

void UserEditorModel::open() {
    const UserDatabase& users = m_bot.users();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(users.userCount()) + 1);
    for (int i = 1; i <= users.slotCount(); ++i) {
        const UserRecord& r = users.slot(i);
        if (r.isFree())
            continue;
        m_rows.push_back(Row{{r.name, QString::number(r.access), r.rank}});
    }
    m_rows.push_back(Row{});
    endResetModel();
    select(int(m_rows.size()) - 1);
}

void UserEditorModel::addBlankUser() {
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(Row{});
    endInsertRows();
    select(row);
}

void UserEditorModel::removeUser() {
    if (m_selected < 0 || m_selected >= int(m_rows.size()))
        return;
    const int row = m_selected;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    m_selected = -1;
    select(std::min(row, int(m_rows.size()) - 1));
}

void UserEditorModel::select(int row) {
    if (row < -1 || row >= int(m_rows.size()))
        row = -1;
    if (row == m_selected)
        return;
    m_selected = row;
    emit selectedChanged(row);
}

QString UserEditorModel::cell(int row, int column) const {
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= ColumnCount)
        return {};
    return m_rows[size_t(row)].cells[column];
}

void UserEditorModel::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= ColumnCount)
        return;
    QString& cell = m_rows[size_t(row)].cells[column];
    if (cell == text)
        return;
    cell = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

QString UserEditorModel::save() {
    struct Entry {
        QString name;
        std::int16_t access;
        QString rank;
    };
    std::vector<Entry> entries;
    entries.reserve(m_rows.size());
    QHash<QString, int> rowOfName;
    rowOfName.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const QString name = row.cells[User].trimmed();
        if (name.isEmpty())
            continue;
        const int rowNumber = int(i) + 1;
        const double access = roundHalfEven(leadingNumber(row.cells[Access]));
        if (!(access >= 0 && access <= kMaxAccess))
            return QStringLiteral("The access of [%1] in row %2 is %3; access levels go from 0 to %4. "
                                  "Nothing was saved.")
                .arg(name)
                .arg(rowNumber)
                .arg(row.cells[Access].trimmed())
                .arg(kMaxAccess);
        const QString key = name.toLower();
        const auto it = rowOfName.constFind(key);
        if (it != rowOfName.cend())
            return QStringLiteral("[%1] is listed twice, in rows %2 and %3. Nothing was saved.")
                .arg(name)
                .arg(it.value())
                .arg(rowNumber);
        rowOfName.insert(key, rowNumber);
        entries.push_back({name, std::int16_t(access), row.cells[Rank].trimmed()});
    }

    // Users who were listed before keep their flags.
    UserDatabase& users = m_bot.users();
    std::vector<QString> flags;
    flags.reserve(entries.size());
    for (const Entry& e : entries)
        flags.push_back(users.GetFlags(e.name));
    users.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        users.SetUser(entries[i].name, entries[i].access, flags[i], entries[i].rank);
    if (!users.SaveUsers(false))
        return QStringLiteral("The users are in force but users.txt could not be written (the chat "
                              "view says why).");
    return {};
}

int UserEditorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UserEditorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserEditorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

bool UserEditorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

QVariant UserEditorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case User:
        return QStringLiteral("User");
    case Access:
        return QStringLiteral("Access");
    case Rank:
        return QStringLiteral("Rank");
    default:
        return {};
    }
}

Qt::ItemFlags UserEditorModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void UserEditorModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount || m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    if (column == Access) {
        std::vector<double> keys(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = leadingNumber(m_rows[i].cells[Access]);
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    } else {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const QString& x = m_rows[size_t(a)].cells[column];
            const QString& y = m_rows[size_t(b)].cells[column];
            const int c = QString::compare(x, y, Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        });
    }
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        newRowOf[size_t(order_[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(order_[i])]));
    }
    m_rows = std::move(sorted);
    // Views keep their selections and current cells through the persistent indexes.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << index(newRowOf[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (m_selected >= 0) {
        const int row = newRowOf[size_t(m_selected)];
        m_selected = -1;
        select(row);
    }
}
