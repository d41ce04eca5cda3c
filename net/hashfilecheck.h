#pragma once

#include <QString>
#include <QStringList>

class ProgramFolder;

// What the connect sequence needs to know before hashing locally: whether the product
// is one the bot knows, and which of its hash files are missing.
struct HashFileCheck {
    bool productKnown = false;
    // The names shown when missing, each with its leading blank (" storm.dll").
    QStringList missing;
    // Where the product's files belong (full path); empty for an unknown product.
    QString folder;
};

// The three files of each product's version check, looked up in the program folder.
HashFileCheck checkHashFiles(const ProgramFolder& folder, const QString& product);
