#include "ui/optionsdialog.h"

#include "core/bot.h"
#include "ui/artwork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using Control = OptionsDialogModel::Control;
using Kind = OptionsDialogModel::Kind;

OptionsDialog::OptionsDialog(Bot& bot, Shell& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bot(bot), m_shell(shell), m_model(bot) {
    setWindowTitle(QLatin1String(OptionsDialogModel::kCaption));
    setWindowIcon(Artwork::appIcon());
    setModal(false);
    m_showRefusal = [this](const QString& text) {
        QMessageBox::warning(this, QLatin1String(OptionsDialogModel::kCaption), text);
    };

    m_pages = new QListWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addItems(OptionsDialogModel::pages());
    m_pages->setFixedWidth(90);
    m_stack = new QStackedWidget(this);
    for (const QString& page : OptionsDialogModel::pages())
        m_stack->addWidget(buildPage(page));

    auto* openAccess = new QPushButton(tr("Open Access.ini"), this);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    auto* save = new QPushButton(tr("&Save Settings"), this);
    for (QPushButton* b : {openAccess, cancel, save})
        b->setAutoDefault(false);
    m_openAccess = openAccess;
    m_cancel = cancel;
    m_save = save;

    auto* left = new QVBoxLayout;
    left->addWidget(m_pages, 1);
    left->addWidget(openAccess);
    left->addWidget(cancel);
    left->addWidget(save);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(m_stack, 1);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pages, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        m_stack->setCurrentIndex(row);
        m_model.setPage(OptionsDialogModel::pages().value(row));
    });
    connect(openAccess, &QPushButton::clicked, this, [this] { m_model.openAccessIni(m_shell); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &OptionsDialog::saveSettings);
}

QWidget* OptionsDialog::page(const QString& name) const {
    const int index = int(OptionsDialogModel::pages().indexOf(name));
    return index < 0 ? nullptr : m_stack->widget(index);
}

QWidget* OptionsDialog::buildPage(const QString& page) {
    auto* widget = new QWidget(m_stack);
    widget->setObjectName(page);
    auto* columns = new QHBoxLayout;
    std::vector<QVBoxLayout*> column;
    QHash<QString, QGridLayout*> frames;
    for (const OptionsDialogModel::Group& g : OptionsDialogModel::groups()) {
        if (page != QLatin1String(g.page)) continue;
        while (int(column.size()) <= g.column) {
            column.push_back(new QVBoxLayout);
            columns->addLayout(column.back());
        }
        auto* frame = new QGroupBox(tr(g.title), widget);
        frame->setObjectName(QLatin1String(g.title));
        auto* grid = new QGridLayout(frame);
        frames[QLatin1String(g.title)] = grid;
        column[size_t(g.column)]->addWidget(frame);
    }
    for (QVBoxLayout* c : column)
        c->addStretch(1);

    auto* outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(columns, 1);

    for (const Control& c : OptionsDialogModel::controls()) {
        if (page != QLatin1String(c.page)) continue;
        const QString id = QLatin1String(c.id);
        QGridLayout* grid = frames.value(QLatin1String(c.group));
        const int row = grid ? grid->rowCount() : 0;
        QWidget* shown = nullptr;
        switch (c.kind) {
        case Kind::Check: {
            auto* box = new QCheckBox(tr(c.caption), widget);
            m_checks[id] = box;
            grid->addWidget(box, row, 0, 1, 2);
            shown = box;
            break;
        }
        case Kind::Choice: {
            auto* group = new QButtonGroup(widget);
            group->setObjectName(id);
            const QStringList options = OptionsDialogModel::options(c);
            // Long captions stand one below the other.
            const bool stacked = options.join(QString()).size() > 24;
            QBoxLayout* buttons = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                          : static_cast<QBoxLayout*>(new QHBoxLayout);
            for (int i = 0; i < options.size(); ++i) {
                auto* button = new QRadioButton(tr(qPrintable(options[i])), widget);
                button->setToolTip(QString::fromUtf8(c.tip));
                group->addButton(button, i);
                buttons->addWidget(button);
            }
            m_options[id] = group;
            grid->addLayout(buttons, row, 0, 1, 2);
            break;
        }
        case Kind::Number:
        case Kind::Text: {
            auto* edit = new QLineEdit(widget);
            edit->setObjectName(id);
            if (c.kind == Kind::Number) edit->setMaximumWidth(70);
            m_edits[id] = edit;
            auto* label = new QLabel(tr(c.caption), widget);
            label->setBuddy(edit);
            // Texts get the frame's whole width, under their caption.
            if (c.kind == Kind::Text) {
                grid->addWidget(label, row, 0, 1, 2);
                grid->addWidget(edit, row + 1, 0, 1, 2);
            } else {
                grid->addWidget(label, row, 0);
                grid->addWidget(edit, row, 1);
            }
            shown = edit;
            break;
        }
        case Kind::Label: {
            auto* label = new QLabel(tr(c.caption), widget);
            label->setObjectName(id);
            if (grid) {
                grid->addWidget(label, row, 0, 1, 2);
            } else {
                label->setWordWrap(true);
                outer->addWidget(label);
            }
            break;
        }
        }
        if (shown) {
            shown->setObjectName(id);
            shown->setToolTip(QString::fromUtf8(c.tip));
        }
    }
    return widget;
}

void OptionsDialog::open() {
    m_model.open();
    modelToWidgets();
    m_pages->setCurrentRow(0);
    m_stack->setCurrentIndex(0);
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void OptionsDialog::modelToWidgets() {
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.value()->setChecked(m_model.check(it.key()));
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        it.value()->setText(m_model.text(it.key()));
        it.value()->setCursorPosition(0); // a long message shows its beginning
    }
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it) {
        QButtonGroup* group = it.value();
        // An exclusive group cannot be cleared: a setting no option stands for shows none.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(group->id(b) == m_model.choice(it.key()));
        group->setExclusive(true);
    }
}

void OptionsDialog::widgetsToModel() {
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        m_model.setCheck(it.key(), it.value()->isChecked());
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        m_model.setText(it.key(), it.value()->text());
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
        m_model.setChoice(it.key(), it.value()->checkedId());
}

void OptionsDialog::saveSettings() {
    widgetsToModel();
    const QString refusal = m_model.save();
    if (!refusal.isEmpty()) {
        m_showRefusal(refusal);
        return;
    }
    accept();
}
