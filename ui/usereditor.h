#pragma once

#include "access/usereditormodel.h"

#include <QDialog>

class Bot;
class QLineEdit;
class QPushButton;
class QTableView;

// "^^Tarrow^^ User/Rank List": the user table (User, Access, Rank) with three text boxes
// under it that edit the selected row, and the buttons. The rows and their rules are
// UserEditorModel's; this window keeps the view's selection and the boxes in step with it.
class UserEditor : public QDialog {
    Q_OBJECT
public:
    UserEditor(Bot& bot, QWidget* parent = nullptr);

    // Fills the table from the user database, with a blank row selected.
    void open() override;
    void setShowRefusal(std::function<void(const QString&)> show) { m_showRefusal = std::move(show); }

    UserEditorModel& model() { return m_model; }
    QTableView* table() const { return m_table; }
    QLineEdit* userBox() const { return m_boxes[UserEditorModel::User]; }
    QLineEdit* accessBox() const { return m_boxes[UserEditorModel::Access]; }
    QLineEdit* rankBox() const { return m_boxes[UserEditorModel::Rank]; }
    QPushButton* button(const QString& text) const;

    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onModelSelected(int row);
    void fillBoxes();

    Bot& m_bot;
    UserEditorModel m_model;
    std::function<void(const QString&)> m_showRefusal;
    QTableView* m_table = nullptr;
    QLineEdit* m_boxes[UserEditorModel::ColumnCount] = {};
    QList<QPushButton*> m_buttons;
    bool m_filling = false;
};
