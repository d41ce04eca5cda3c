#include "commands/mailcommands.h"

#include "access/userdatabase.h"
#include "commands/commanddispatcher.h"
#include "commands/mailbox.h"
#include "core/bot.h"
#include "commands/commandtext.h"

#include <memory>

namespace {

using commandtext::kSilent;
using commandtext::word;
using commandtext::after;


QString cutNotice(const QString& text) {
    return text.size() > MailBox::kTextLength
               ? " (cut to " + QString::number(MailBox::kTextLength) + " characters)"
               : QString();
}

} // namespace

void MailCommands::registerWith(Bot& bot) {
    auto self = std::make_shared<MailCommands>(bot);
    CommandRegistry& registry = bot.commands().registry();
    using Method = QString (MailCommands::*)(CommandContext&);
    const auto add = [&](const QStringList& words, Method method) {
        registry.add(CommandRegistry::Set::General, words,
                     [self, method](CommandContext& ctx) { return (*self.*method)(ctx); });
    };
    add({"mail"}, &MailCommands::mail);
    add({"mailall"}, &MailCommands::mailall);
    add({"accessmail"}, &MailCommands::accessmail);
    add({"inbox"}, &MailCommands::inbox);
    add({"clearmsgs", "clear"}, &MailCommands::clear);
}

QString MailCommands::mail(CommandContext& ctx) {
    ctx.privateReply = true;
    const QString to = word(ctx.argument, 0);
    const QString text = after(ctx.argument, 1);
    if (to.isEmpty())
        return QStringLiteral("Whom is the mail for? Use: mail <name> <message>");
    if (to.size() > MailBox::kNameLength)
        return "There is no user by that name: names are at most " +
               QString::number(MailBox::kNameLength) + " characters.";
    if (text.isEmpty())
        return "Your mail to " + to + " has no message. Use: mail <name> <message>";
    if (!m_bot.mail().SendMail(to, ctx.speaker, text))
        return "BotMail to " + to + " could not be saved.";
    return "BotMail sent to " + to + cutNotice(text);
}

QString MailCommands::mailall(CommandContext& ctx) {
    if (ctx.argument.isEmpty())
        return QStringLiteral("Your mail has no message. Use: mailall <message>");
    QStringList users;
    const UserDatabase& db = m_bot.users();
    for (int i = 1; i <= db.slotCount(); ++i)
        if (!db.slot(i).name.isEmpty())
            users << db.slot(i).name;
    if (!m_bot.mail().sendToEach(users, ctx.speaker, ctx.argument))
        return QStringLiteral("BotMail could not be saved.");
    return QStringLiteral("BotMail sent to all users.");
}

QString MailCommands::accessmail(CommandContext& ctx) {
    bool ok = false;
    const int level = word(ctx.argument, 0).toInt(&ok);
    if (!ok || level < 1)
        return QString();
    const QString text = after(ctx.argument, 1);
    if (text.isEmpty())
        return QStringLiteral("Your mail has no message. Use: accessmail <level> <message>");
    QStringList users;
    const UserDatabase& db = m_bot.users();
    for (int i = 1; i <= db.slotCount(); ++i)
        if (!db.slot(i).name.isEmpty() && db.slot(i).access > level)
            users << db.slot(i).name;
    if (!m_bot.mail().sendToEach(users, ctx.speaker, text))
        return QStringLiteral("BotMail could not be saved.");
    return "BotMail sent to all users with " + QString::number(level) + "+ access";
}

QString MailCommands::inbox(CommandContext& ctx) {
    ctx.privateReply = true;
    const QString reply = m_bot.mail().ReadInbox(ctx.speaker);
    return reply == QLatin1String("No Messages.") ? kSilent : reply;
}

QString MailCommands::clear(CommandContext& ctx) {
    ctx.privateReply = true;
    const QString reply = m_bot.mail().ClearReadMail(ctx.speaker);
    if (reply == QLatin1String("Cleared *0* read messages.") && ctx.level < 1)
        return kSilent;
    return reply;
}
