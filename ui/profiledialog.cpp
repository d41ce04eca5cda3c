#include "ui/profiledialog.h"

#include "core/bot.h"
#include "core/serverlists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The product options in the order the frame shows them, with their stored values.
struct ProductOption {
    const char* stored;
    const char* caption;
};
const ProductOption kProductOptions[7] = {
    {"RATS", "StarCraft"},         {"PXES", "Brood War"},           {"NB2W", "Warcraft II BNE"},
    {"VD2D", "Diablo II"},         {"PX2D", "Lord of Destruction"}, {"3RAW", "Warcraft III"},
    {"PX3W", "The Frozen Throne"},
};

QLineEdit* lineEdit(QWidget* parent, int maxLength = 0, bool secret = false) {
    auto* edit = new QLineEdit(parent);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    if (secret) {
        edit->setEchoMode(QLineEdit::Password);
        // Secrets stay where they are: no copying them out of the box.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return edit;
}

QComboBox* editableList(QWidget* parent, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

} // namespace

ProfileDialog::ProfileDialog(Bot& bot, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_bot(bot),
      m_model(bot, bot.profiles()) {
    setWindowTitle(QLatin1String(ProfileDialogModel::kCaption));
    setModal(false);
    m_confirm = [this](const QString& question, const QString& title) {
        return QMessageBox::question(this, title, question, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    };

    // Left: the profiles.
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("profiles"));
    m_name = lineEdit(this);
    m_name->setObjectName(QStringLiteral("profileName"));
    auto* add = new QPushButton(tr("Add New Profile"), this);
    auto* rename = new QPushButton(tr("Rename Profile"), this);
    auto* remove = new QPushButton(tr("Remove Profile"), this);
    for (QPushButton* b : {add, rename, remove})
        b->setAutoDefault(false);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(m_name);
    left->addWidget(add);
    left->addWidget(rename);
    left->addWidget(remove);

    // Right: the fields.
    m_username = lineEdit(this, 15);
    m_password = lineEdit(this, 18, true);
    m_server = editableList(this, ServerLists::battleNetServers());
    m_bnls = editableList(this, ServerLists::bnlsServers());
    m_cdkey = lineEdit(this, 0, true);
    m_expkey = lineEdit(this, 0, true);
    m_home = lineEdit(this);
    m_email = lineEdit(this);
    m_verbyte = lineEdit(this, 10);
    m_trigger = lineEdit(this, 5);
    m_hideKey = lineEdit(this, 1);
    m_hideKey->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), m_hideKey));
    m_hideKey->setMaximumWidth(30);
    m_fontSize = lineEdit(this, 3);
    m_fontSize->setValidator(new QIntValidator(0, 999, m_fontSize));
    m_fontSize->setMaximumWidth(40);

    auto* form = new QFormLayout;
    form->addRow(tr("Username:"), m_username);
    form->addRow(tr("Password:"), m_password);
    form->addRow(tr("Server:"), m_server);
    form->addRow(tr("BNLS:"), m_bnls);
    form->addRow(tr("CDKey:"), m_cdkey);
    form->addRow(tr("EXPKey:"), m_expkey);
    form->addRow(tr("Home Chan:"), m_home);
    form->addRow(tr("Email:"), m_email);
    form->addRow(tr("Verbyte:"), m_verbyte);
    auto* small = new QHBoxLayout;
    small->addWidget(m_trigger);
    small->addWidget(new QLabel(tr("Hide Key:"), this));
    small->addWidget(m_hideKey);
    small->addWidget(new QLabel(tr("Chat Window Font Size"), this));
    small->addWidget(m_fontSize);
    form->addRow(tr("Trigger:"), small);

    auto* productFrame = new QGroupBox(tr("Product"), this);
    auto* productGrid = new QGridLayout(productFrame);
    for (int i = 0; i < 7; ++i) {
        m_products[size_t(i)] = new QRadioButton(tr(kProductOptions[i].caption), productFrame);
        productGrid->addWidget(m_products[size_t(i)], i / 2, i % 2);
    }

    m_plug = new QCheckBox(tr("0ms ping"), this);
    m_usebnls = new QCheckBox(tr("Use BNLS"), this);
    m_logging = new QCheckBox(tr("Logging"), this);
    m_autoconnect = new QCheckBox(tr("AutoConnect on startup"), this);
    m_scripting = new QCheckBox(tr("Enable VBScripting"), this);
    auto* checks = new QGridLayout;
    checks->addWidget(m_plug, 0, 0);
    checks->addWidget(m_usebnls, 0, 1);
    checks->addWidget(m_logging, 0, 2);
    checks->addWidget(m_autoconnect, 1, 0, 1, 2);
    checks->addWidget(m_scripting, 1, 2);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(productFrame);
    right->addLayout(checks);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addWidget(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(add, &QPushButton::clicked, this, &ProfileDialog::addNewProfile);
    connect(rename, &QPushButton::clicked, this, &ProfileDialog::renameProfile);
    connect(remove, &QPushButton::clicked, this, &ProfileDialog::removeProfile);
    connect(save, &QPushButton::clicked, this, &ProfileDialog::saveProfile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, &ProfileDialog::onRowChanged);
}

QLineEdit* ProfileDialog::field(const QString& label) const {
    static const char* const names[] = {
        "Username:", "Password:", "CDKey:",   "EXPKey:",   "Home Chan:",
        "Email:",    "Verbyte:",  "Trigger:", "Hide Key:", "Font Size"};
    QLineEdit* const edits[] = {m_username, m_password, m_cdkey,   m_expkey,  m_home,
                                m_email,    m_verbyte,  m_trigger, m_hideKey, m_fontSize};
    for (size_t i = 0; i < std::size(names); ++i) {
        if (label == QLatin1String(names[i])) return edits[i];
    }
    return nullptr;
}

void ProfileDialog::open() {
    m_model.open();
    modelToWidgets();
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void ProfileDialog::fieldsToModel() {
    ProfileFields& f = m_model.fields();
    f.username = m_username->text();
    f.password = m_password->text();
    f.server = m_server->currentText();
    f.BNLSserver = m_bnls->currentText();
    f.cdkey = m_cdkey->text();
    f.expkey = m_expkey->text();
    f.home = m_home->text();
    f.Email = m_email->text();
    f.verbyte = m_verbyte->text();
    f.trigger = m_trigger->text();
    f.HideKey = m_hideKey->text();
    f.fontSize = m_fontSize->text();
    f.product.clear();
    for (int i = 0; i < 7; ++i) {
        if (m_products[size_t(i)]->isChecked())
            f.product = QLatin1String(kProductOptions[i].stored);
    }
    f.plug = m_plug->isChecked();
    f.usebnls = m_usebnls->isChecked();
    f.logging = m_logging->isChecked();
    f.autoconnect = m_autoconnect->isChecked();
    f.VBScripting = m_scripting->isChecked();
    m_model.nameBox() = m_name->text();
}

void ProfileDialog::modelToWidgets() {
    {
        // The selection made here is the dialog's own, not the user's.
        const QSignalBlocker block(m_list);
        m_list->clear();
        m_list->addItems(m_model.entries());
        m_list->setCurrentRow(m_model.selected());
    }
    const ProfileFields& f = m_model.fields();
    m_username->setText(f.username);
    m_password->setText(f.password);
    m_server->setCurrentText(f.server);
    m_bnls->setCurrentText(f.BNLSserver);
    m_cdkey->setText(f.cdkey);
    m_expkey->setText(f.expkey);
    m_home->setText(f.home);
    m_email->setText(f.Email);
    m_verbyte->setText(f.verbyte.isEmpty() ? QStringLiteral("0") : f.verbyte);
    m_trigger->setText(f.trigger);
    m_hideKey->setText(f.HideKey);
    m_fontSize->setText(f.fontSize);
    // Radio buttons cannot all be cleared while they are exclusive.
    for (QRadioButton* b : m_products)
        b->setAutoExclusive(false);
    for (int i = 0; i < 7; ++i)
        m_products[size_t(i)]->setChecked(f.product == QLatin1String(kProductOptions[i].stored));
    for (QRadioButton* b : m_products)
        b->setAutoExclusive(true);
    m_plug->setChecked(f.plug);
    m_usebnls->setChecked(f.usebnls);
    m_logging->setChecked(f.logging);
    m_autoconnect->setChecked(f.autoconnect);
    m_scripting->setChecked(f.VBScripting);
    m_name->setText(m_model.nameBox());
}

void ProfileDialog::onRowChanged(int row) {
    fieldsToModel();
    m_model.select(row);
    modelToWidgets();
}

void ProfileDialog::addNewProfile() {
    fieldsToModel();
    m_model.addNew();
    modelToWidgets();
}

void ProfileDialog::removeProfile() {
    fieldsToModel();
    m_model.remove(m_confirm);
    modelToWidgets();
}

void ProfileDialog::renameProfile() {
    fieldsToModel();
    m_model.rename();
    modelToWidgets();
}

void ProfileDialog::saveProfile() {
    fieldsToModel();
    m_model.save();
    accept();
}
