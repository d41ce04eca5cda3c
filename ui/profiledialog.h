#pragma once

#include "core/profiledialogmodel.h"

#include <QDialog>

#include <array>
#include <functional>

class Bot;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Tarrow Profiles": the connection profiles on the left, the selected one's fields on
// the right. The list operations are ProfileDialogModel's; this dialog moves the fields
// between the widgets and the model around each of them. Secrets are masked.
class ProfileDialog : public QDialog {
    Q_OBJECT
public:
    using Confirm = std::function<bool(const QString& question, const QString& title)>;

    ProfileDialog(Bot& bot, QWidget* parent = nullptr);

    // Fills the list and the fields from the profile folder and the active profile.
    void open() override;
    // Asks before a profile is deleted; a message box unless a test sets another.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    ProfileDialogModel& model() { return m_model; }
    QListWidget* list() const { return m_list; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* field(const QString& label) const;

    void addNewProfile();
    void removeProfile();
    void renameProfile();
    void saveProfile();

private:
    void fieldsToModel();
    void modelToWidgets();
    void onRowChanged(int row);

    Bot& m_bot;
    ProfileDialogModel m_model;
    Confirm m_confirm;
    QListWidget* m_list;
    QLineEdit* m_name;
    QLineEdit* m_username;
    QLineEdit* m_password;
    QComboBox* m_server;
    QComboBox* m_bnls;
    QLineEdit* m_cdkey;
    QLineEdit* m_expkey;
    QLineEdit* m_home;
    QLineEdit* m_email;
    QLineEdit* m_verbyte;
    QLineEdit* m_trigger;
    QLineEdit* m_hideKey;
    QLineEdit* m_fontSize;
    QCheckBox* m_plug;
    QCheckBox* m_usebnls;
    QCheckBox* m_logging;
    QCheckBox* m_autoconnect;
    QCheckBox* m_scripting;
    std::array<QRadioButton*, 7> m_products{};
};
