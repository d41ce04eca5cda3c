#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

// The practice server's answers to profile reads (SID_READUSERDATA) and Warcraft III
// ladder requests (SID_WARCRAFTGENERAL, user statistics). Every account the world knows
// has a profile and a ladder record made up from its name, the same on every ask.
namespace testserver::profileanswers {

// Whether an account of that name exists (compared without regard to case).
using Knows = std::function<bool(const QByteArray& name)>;

// The reply body to a SID_READUSERDATA body: the values of every key for every account,
// empty for accounts and keys the server does not know. Empty for a malformed request.
QByteArray readUserData(const QByteArray& request, const Knows& knows);

// The reply body to a SID_WARCRAFTGENERAL body of subcommand 4; empty for other
// subcommands. An unknown account gets a record with no games. `partners` are the
// names that may appear as arranged-team partners.
QByteArray userStats(const QByteArray& request, const Knows& knows,
                     const QList<QByteArray>& partners);

// The profile values the server makes up for an account.
QByteArray profileValue(const QByteArray& name, const QByteArray& key);

} // namespace testserver::profileanswers
