#pragma once

#include <QDialog>

// "About Tarrow": banner, version and credits on black.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
