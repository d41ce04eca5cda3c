#pragma once

#include <QString>
#include <cstdint>

// The active profile's [Config] section: one account and how to connect it.
// Each field is named as its key. Secrets (password, cdkey, expkey) are held in the
// clear in memory only; files hold them protected.
struct ConnectionProfile {
    QString username;
    QString password;
    QString cdkey;
    QString expkey;
    QString home;
    QString trigger = QStringLiteral(".");
    QString server;
    QString BNLSserver;
    std::int32_t verbyte = 0;   // 0: the product's built-in version byte
    QString product;            // four characters, reversed ("RATS" for STAR)
    QString Email;
    bool plug = false;          // log on with a ping of 0 ms
    bool autoconnect = false;
    bool usebnls = true;
    bool VBScripting = true;
    bool logging = false;
    char16_t HideKey = u'0';    // the character code of the hide digit, '0' to '9'
};
