#pragma once

#include <QStringList>

// The servers the profile dialog offers, kept in one place.
namespace ServerLists {

// Battle.net gateways in the order offered: US East, US West, Europe, Asia.
// The dialog shows each host, with an empty entry between two gateways.
QStringList battleNetServers();

// Public BNLS servers, then "localhost".
QStringList bnlsServers();

// The BNLS server a new installation uses.
QString defaultBnlsServer();

} // namespace ServerLists
