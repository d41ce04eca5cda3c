// Renders the desktop front end with sample content into PNG files:
//   tarrow_uishots OUTDIR
// writes mainwindow.png, friends.png, clan.png, friendsmenu.png, profiles.png, options-ops.png,
// options-general.png, options-advanced.png, usereditor.png, traymenu.png, about.png,
// rps.png and splash.png. The bot runs in a temporary folder with a sample
// profile and no network.
#include "core/bot.h"
#include "core/httpfetch.h"
#include "core/news.h"
#include "core/shell.h"
#include "game/rpsgame.h"
#include "social/clan.h"
#include "social/friendslist.h"
#include "ui/aboutbox.h"
#include "ui/friendstab.h"
#include "ui/mainwindow.h"
#include "ui/optionsdialog.h"
#include "ui/profiledialog.h"
#include "ui/rpswindow.h"
#include "ui/sendboxwidget.h"
#include "ui/splashwindow.h"
#include "ui/usereditor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QMenu>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class NoShell final : public Shell {
public:
    void openUrl(const QUrl&) override {}
    bool startDetached(const QString&, const QStringList&) override { return false; }
};

class NoHttp final : public HttpFetch {
public:
    void get(const QUrl&, int, Done done) override { done(QStringLiteral("Tarrow 0.1 is out.")); }
    void cancelAll() override {}
};

void save(QWidget* widget, const QString& file) {
    widget->repaint();
    QApplication::processEvents();
    if (!widget->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("profiles"));
    QFile profile(home.path() + "/profiles/Main.ini");
    if (profile.open(QIODevice::WriteOnly))
        profile.write(
            "[Config]\r\nusername=Ulric\r\npassword=sample-pass\r\ncdkey=1234567890123\r\n"
            "product=PXES\r\nserver=useast.battle.net\r\nhome=Op Tarrow\r\n"
            "trigger=!\r\nHideKey=3\r\nusebnls=True\r\nLogging=False\r\n");
    profile.close();
    QFile settings(home.path() + "/settings.ini");
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Options]\r\nProfile=Main.ini\r\nGetNews=True\r\nBackupChannel=Op Backup\r\n"
                       "[GreetIdle]\r\nGreetMsg=Welcome to ^C, ^U!\r\n"
                       "IdleMsg=/me is ^B, running on ^G\r\nIdleOn?=True\r\nIdleTime=300000\r\n"
                       "[Ops]\r\nKoY=True\r\nKoYK=True\r\nPeonban=True\r\n"
                       "[Clan]\r\nAutoSafeTag=Trw\r\n");
    settings.close();
    QFile users(home.path() + "/users.txt");
    if (users.open(QIODevice::WriteOnly))
        users.write("\"Ulric\",999,\"\",\"Chieftain\"\r\n\"Kestrel\",100,\"D\",\"Shaman\"\r\n"
                    "\"Beren@USEast\",70,\"\",\"Grunt\"\r\n\"mira\",40,\"\",\"Peon\"\r\n"
                    "\"Oswin\",60,\"D\",\"Grunt\"\r\n\"Thane_of_Ash\",20,\"\",\"\"\r\n");
    users.close();

    SystemClock clock;
    QtTimerFactory timers;
    BotPorts ports{&clock, &timers, [](int) {}};
    Bot bot{ProgramFolder(home.path()), ports};
    NoHttp http;
    News news(bot, http);
    bot.lifecycle().setGetNews([&news] { news.getNewsFromInet(); });
    NoShell shell;

    QStringListModel members(
        QStringList{"Ulric", "Beren@USEast", "Kestrel", "mira", "Oswin", "Thane_of_Ash", "vex"});
    bot.setChannelMembers(&members);

    MainWindow window(bot, UiPorts{&shell, &news, nullptr, QString(), {}});
    window.start();
    wait(400);
    bot.windowText().setTitle(WindowText::connectedTitle("PXES", "Ulric", "useast.battle.net"));
    bot.windowText().setCaption(WindowText::channelCaption("Op Tarrow", 7));
    bot.AddChat(QStringLiteral("Joined channel: "), Color::Green, true);
    bot.AddChat(QStringLiteral("Op Tarrow"), Color::Yellow);
    const char* chat[][2] = {{"Beren@USEast", "anyone up for a game?"},
                             {"Kestrel", "!seen mira"},
                             {"Ulric", "mira was last seen 2 hours ago."},
                             {"mira", "hey all"},
                             {"Oswin", "!ban vex spamming"}};
    for (const auto& line : chat) {
        bot.AddChat('<' + QString::fromLatin1(line[0]) + "> ", Color::Yellow, true);
        bot.AddChat(QString::fromLatin1(line[1]), Color::White);
    }
    bot.AddChat(QStringLiteral("vex was banned by Ulric (spamming)."), Color::Silver);
    bot.AddChat(QStringLiteral("\u00C1QColour \u00C1Rcodes \u00C1Ztoo"), Color::White);
    window.sendBox()->lineEdit()->setText(QStringLiteral("/w Beren later, busy"));
    wait(200);
    save(&window, out + "/mainwindow.png");

    // The friends tab with a list as the server sends it, and its menu.
    {
        const auto friendState = [](int status, int location, const QByteArray& product,
                                    const QByteArray& where) {
            return QByteArray(1, char(status)) + char(location) + product + where + '\0';
        };
        bot.friendsList().onFriendsList(QByteArray(1, 4) + "Kestrel" + '\0' +
                                        friendState(1, 2, "PXES", "Op Tarrow") + "Beren" + '\0' +
                                        friendState(1, 3, "PX3W", "2v2 ladder") + "Ashwood" + '\0' +
                                        friendState(0, 0, QByteArray(4, '\0'), "") + "mira" + '\0' +
                                        friendState(0, 0, QByteArray(4, '\0'), ""));
        window.sidePanel()->setCurrentIndex(1);
        bot.windowText().tabSelected(1);
        wait(200);
        save(&window, out + "/friends.png");
        QMenu* menu = window.friendsTab()->menuFor(0, &window);
        menu->popup(window.geometry().center());
        wait(200);
        save(menu, out + "/friendsmenu.png");
        menu->close();
        window.sidePanel()->setCurrentIndex(0);
    }

    // The clan tab of a Warcraft III logon, as the member list arrives.
    {
        bot.clan().create();
        QByteArray list = QByteArray(4, '\0') + char(6);
        for (const auto& [name, rank, status, where] :
             std::initializer_list<std::tuple<const char*, int, int, const char*>>{
                 {"Kestrel", 2, 2, "Op Tarrow"}, {"tarrow", 4, 1, ""}, {"Beren", 3, 3, "2v2"},
                 {"Ashwood", 1, 0, ""}, {"mira", 2, 0, ""}, {"Ulric", 3, 1, ""}})
            list += QByteArray(name) + '\0' + char(rank) + char(status) + where + '\0';
        const int size = int(list.size()) + 4;
        bot.clan().parse()->ParseClanInfo(QByteArray("\xFF\x7D") + char(size) + char(size >> 8) + list);
        window.sidePanel()->setCurrentIndex(2);
        bot.windowText().tabSelected(2);
        wait(200);
        save(&window, out + "/clan.png");
        window.sidePanel()->setCurrentIndex(0);
    }

    window.openProfiles();
    wait(200);
    save(window.profileDialog(), out + "/profiles.png");
    window.profileDialog()->close();

    // The options dialog, page by page.
    window.openOptions();
    OptionsDialog* options = window.optionsDialog();
    for (int page = 0; page < options->pageList()->count(); ++page) {
        options->pageList()->setCurrentRow(page);
        wait(200);
        save(options, out + "/options-" + options->pageList()->item(page)->text().toLower() + ".png");
    }
    options->close();

    // The user database editor with Kestrel selected.
    window.openUserEditor();
    window.userEditor()->model().select(1);
    wait(200);
    save(window.userEditor(), out + "/usereditor.png");
    window.userEditor()->close();

    window.trayMenu()->popup(window.geometry().center());
    wait(200);
    save(window.trayMenu(), out + "/traymenu.png");
    window.trayMenu()->close();

    window.openAbout();
    wait(200);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<AboutBox*>(top)) save(about, out + "/about.png");

    // A game against Beren: a tie, then Beren's rock waits for a move.
    window.openRps();
    RpsGame& game = bot.rps();
    game.setOpponent(QStringLiteral("Beren"));
    game.invite();
    game.receive(QStringLiteral("Beren"), RpsGame::marker() + RpsGame::kPaper);
    game.play(RpsGame::Move::Paper);
    wait(300);
    game.play(RpsGame::Move::Scissors);
    game.receive(QStringLiteral("Beren"), RpsGame::marker() + RpsGame::kRock);
    wait(300);
    game.receive(QStringLiteral("Beren"), RpsGame::marker() + RpsGame::kRock);
    wait(200);
    save(window.rpsWindow(), out + "/rps.png");

    SplashWindow splash;
    splash.showOver(&window);
    wait(200);
    save(&splash, out + "/splash.png");
    std::fflush(stdout);
    std::_Exit(0); // the bot's close sequence would save into the temporary folder
}
