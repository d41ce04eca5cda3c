#include "ui/usereditor.h"

#include "core/bot.h"
#include "ui/artwork.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

UserEditor::UserEditor(Bot& bot, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bot(bot), m_model(bot) {
    setWindowTitle(QLatin1String(UserEditorModel::kCaption));
    setWindowIcon(Artwork::appIcon());
    setModal(false);
    m_showRefusal = [this](const QString& text) {
        QMessageBox::warning(this, QLatin1String(UserEditorModel::kCaption), text);
    };

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("lstUsers"));
    m_table->setModel(&m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->hide();
    // Uniform rows: the view need not measure 100,000 of them.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setColumnWidth(UserEditorModel::User, 150);
    m_table->setColumnWidth(UserEditorModel::Access, 60);
    m_table->setColumnWidth(UserEditorModel::Rank, 110);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setFixedSize(150 + 60 + 110 + 2 * m_table->frameWidth() +
                              m_table->verticalScrollBar()->sizeHint().width(),
                          300);
    m_table->installEventFilter(this);

    static const char* const kBoxNames[] = {"txtUsers", "txtAccess", "txtRank"};
    auto* boxes = new QHBoxLayout;
    for (int column = 0; column < UserEditorModel::ColumnCount; ++column) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(kBoxNames[column]));
        box->setFixedWidth(m_table->columnWidth(column));
        m_boxes[column] = box;
        boxes->addWidget(box);
        connect(box, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            m_model.setCell(m_model.selected(), column, text);
        });
    }
    boxes->addStretch(1);
    userBox()->installEventFilter(this);

    auto* buttons = new QGridLayout;
    static const char* const kButtons[] = {"Add Blank User", "Remove User", "Save", "Cancel"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(tr(kButtons[i]), this);
        b->setAutoDefault(false);
        m_buttons << b;
        buttons->addWidget(b, i / 2, i % 2);
    }
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { m_model.addBlankUser(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { m_model.removeUser(); });
    connect(m_buttons[2], &QPushButton::clicked, this, &UserEditor::save);
    connect(m_buttons[3], &QPushButton::clicked, this, &QDialog::reject);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_table);
    outer->addLayout(boxes);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(&m_model, &UserEditorModel::selectedChanged, this, &UserEditor::onModelSelected);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from) {
        if (from.row() == m_model.selected()) fillBoxes();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_filling && current.isValid()) m_model.select(current.row());
            });
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) m_boxes[index.column()]->setFocus();
    });
}

QPushButton* UserEditor::button(const QString& text) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == text) return b;
    return nullptr;
}

void UserEditor::open() {
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model.open();
    onModelSelected(m_model.selected());
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void UserEditor::onModelSelected(int row) {
    m_filling = true;
    if (row < 0) {
        m_table->clearSelection();
    } else {
        // The cell in the column the owner is at: the view must not scroll sideways
        // under the mouse.
        const QModelIndex index = m_model.index(row, std::max(0, m_table->currentIndex().column()));
        m_table->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->scrollTo(index);
    }
    m_filling = false;
    fillBoxes();
}

void UserEditor::fillBoxes() {
    const int row = m_model.selected();
    for (int column = 0; column < UserEditorModel::ColumnCount; ++column) {
        const QString text = m_model.cell(row, column);
        // Only a real change: rewriting the text would move the caret of the box typed in.
        if (m_boxes[column]->text() != text) m_boxes[column]->setText(text);
    }
}

bool UserEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_table && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            m_model.removeUser();
            return true;
        }
        if (watched == userBox() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            m_table->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UserEditor::save() {
    const QString refusal = m_model.save();
    if (!refusal.isEmpty()) {
        m_showRefusal(refusal);
        return;
    }
    accept();
}
