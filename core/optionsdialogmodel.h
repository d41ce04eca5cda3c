#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class Bot;
class Shell;

// The options dialog without widgets: which controls it has, on which page and in which
// frame, what each holds, and how the settings go into the controls and back. The
// desktop dialog builds its widgets from controls() and moves their values through
// this model; tests drive it directly.
class OptionsDialogModel {
public:
    static constexpr const char* kCaption = "Tarrow Options";
    static constexpr const char* kAccessFile = "Access.ini";

    enum class Kind {
        Check,  // check box: a Boolean setting
        Choice, // option group: its options in `caption`, separated by '|'
        Number, // number box: read as the number its text begins with
        Text,   // text box
        Label,  // a caption of its own; holds nothing
    };

    struct Control {
        const char* id;      // the setting's key, or a name for a group of options
        const char* page;    // "Ops", "General" or "Advanced"
        const char* group;   // the frame it sits in
        const char* caption; // as shown; for a Choice, the options
        Kind kind;
        const char* tip; // the tooltip; may be empty
    };

    // A frame and the column of its page it stands in.
    struct Group {
        const char* page;
        const char* title;
        int column;
    };

    static const std::vector<Control>& controls();
    static const std::vector<Group>& groups();
    static QStringList pages();
    static const Control* control(const QString& id);
    // The options of a Choice control.
    static QStringList options(const Control& control);

    explicit OptionsDialogModel(Bot& bot);

    // Fills the controls from the current settings and shows the first page.
    void open();

    bool check(const QString& id) const { return m_checks.value(id); }
    void setCheck(const QString& id, bool on) { m_checks[id] = on; }
    // The selected option, 0-based; -1 when none is.
    int choice(const QString& id) const { return m_choices.value(id, -1); }
    void setChoice(const QString& id, int option) { m_choices[id] = option; }
    // The text of a number or text box.
    QString text(const QString& id) const { return m_texts.value(id); }
    void setText(const QString& id, const QString& text) { m_texts[id] = text; }

    const QString& page() const { return m_page; }
    void setPage(const QString& page) { m_page = page; }

    // "&Save Settings": checks every number box first; a number its setting cannot hold
    // refuses the whole save, and the message that says which box is returned (nothing
    // changes). Otherwise copies the controls into the settings, writes settings.ini and
    // applies the chat-window mode and the rank table when they changed. Returns an
    // empty text when the dialog may close.
    QString save();

    // "Open Access.ini": hands the program folder's Access.ini to the desktop.
    void openAccessIni(Shell& shell) const;

private:
    Bot& m_bot;
    QString m_page;
    QHash<QString, bool> m_checks;
    QHash<QString, int> m_choices;
    QHash<QString, int> m_filledChoices;
    QHash<QString, QString> m_texts;
};
