#pragma once

#include "core/optionsdialogmodel.h"

#include <QDialog>
#include <QHash>

class Bot;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class Shell;

// "Tarrow Options": the page list on the left, the selected page's frames on the right.
// The widgets are made from OptionsDialogModel's table of controls, each named after
// its control's id; the model fills them and takes them back on "&Save Settings".
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(Bot& bot, Shell& shell, QWidget* parent = nullptr);

    // Fills the controls from the current settings and shows the "Ops" page.
    void open() override;
    // Refusals are shown in a message box unless a test sets another way.
    void setShowRefusal(std::function<void(const QString&)> show) { m_showRefusal = std::move(show); }

    OptionsDialogModel& model() { return m_model; }
    QListWidget* pageList() const { return m_pages; }
    QWidget* page(const QString& name) const;
    QCheckBox* checkBox(const QString& id) const { return m_checks.value(id); }
    QLineEdit* lineEdit(const QString& id) const { return m_edits.value(id); }
    QButtonGroup* optionGroup(const QString& id) const { return m_options.value(id); }
    QAbstractButton* openAccessButton() const { return m_openAccess; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* saveButton() const { return m_save; }

    void saveSettings();

private:
    QWidget* buildPage(const QString& page);
    void widgetsToModel();
    void modelToWidgets();

    Bot& m_bot;
    Shell& m_shell;
    OptionsDialogModel m_model;
    std::function<void(const QString&)> m_showRefusal;
    QListWidget* m_pages = nullptr;
    QStackedWidget* m_stack = nullptr;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QButtonGroup*> m_options;
    QAbstractButton* m_openAccess = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_save = nullptr;
};
