#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class Bot;

// The user database editor without widgets: a copy of the user table as rows of name,
// access and rank, edited as text, sorted, and written back as a whole on save. The
// desktop editor shows it in a table view; tests and benchmarks drive it directly.
class UserEditorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "^^Tarrow^^ User/Rank List";
    static constexpr int kMaxAccess = 999;
    enum Column { User, Access, Rank, ColumnCount };

    explicit UserEditorModel(Bot& bot, QObject* parent = nullptr);

    // Fills the rows from the user database in its stored order, then adds a blank row
    // and selects it.
    void open();
    // Adds an empty row at the end and selects it.
    void addBlankUser();
    // Removes the selected row and selects the row that took its place (the new last
    // row when the last was removed). Nothing happens when no row is selected.
    void removeUser();

    int selected() const { return m_selected; }
    // Selects a row (-1: none).
    void select(int row);
    QString cell(int row, int column) const;
    // Writes a cell of the row, as typing into its text box does.
    void setCell(int row, int column, const QString& text);

    // Checks the rows, then replaces the user database with them and writes users.txt.
    // Rows with an empty name are dropped; an access cell is read as the number its
    // text begins with (0 when none). A refused table (an access outside 0 to 999, a
    // name listed twice) changes nothing and its message is returned; an empty text
    // means the editor may close.
    QString save();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Names and ranks sort as text without regard to case, access levels as numbers;
    // rows that compare equal keep their order. The selected row stays selected.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void selectedChanged(int row);

private:
    struct Row {
        QString cells[ColumnCount];
    };

    Bot& m_bot;
    std::vector<Row> m_rows;
    int m_selected = -1;
};
