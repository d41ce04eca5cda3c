#include "net/logon.h"

#include "core/bot.h"
#include "net/bncs/passwordhash.h"
#include "net/bnlsclient.h"
#include "net/cdkeyhashblock.h"
#include "net/localversioncheck.h"
#include "net/packet.h"
#include "net/producttable.h"
#include "net/tcpconnection.h"

#include <span>

namespace {

constexpr std::uint8_t SID_ENTERCHAT = 0x0A;
constexpr std::uint8_t SID_GETCHANNELLIST = 0x0B;
constexpr std::uint8_t SID_JOINCHANNEL = 0x0C;
constexpr std::uint8_t SID_UDPPINGRESPONSE = 0x14;
constexpr std::uint8_t SID_LOGONRESPONSE2 = 0x3A;
constexpr std::uint8_t SID_CREATEACCOUNT2 = 0x3D;
constexpr std::uint8_t SID_QUERYREALMS2 = 0x40;
constexpr std::uint8_t SID_AUTH_CHECK = 0x51;
constexpr std::uint8_t SID_AUTH_ACCOUNTCREATE = 0x52;
constexpr std::uint8_t SID_AUTH_ACCOUNTLOGON = 0x53;
constexpr std::uint8_t SID_AUTH_ACCOUNTLOGONPROOF = 0x54;
constexpr std::uint8_t SID_SETEMAIL = 0x59;

// The two letters before the user name in the key owner field.
constexpr char kOwnerTag[] = "TA ";
constexpr int kOwnerNameChars = 13;
constexpr int kValueSize = 32;

bool isNlsProduct(const QString& product) {
    return product == u"3RAW" || product == u"PX3W" || product == u"WAR3" || product == u"W3XP";
}

QByteArray digestBytes(const bncs::Digest& d) {
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

template <std::size_t N> QByteArray valueBytes(const std::array<std::uint8_t, N>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(N));
}

bncs::Value32 toValue32(const QByteArray& bytes) {
    bncs::Value32 v{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), v.size(), v.begin());
    return v;
}

// A string of the message up to its terminator, as text.
QString text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

} // namespace

Logon::Logon(Bot& bot) : m_bot(bot) {}

Logon::~Logon() = default;

void Logon::resetState() {
    m_clientToken = 0;
    m_serverToken = 0;
    m_archiveTime.clear();
    m_archiveName.clear();
    m_formula.clear();
    m_nls.reset();
}

TCPConnection& Logon::net() {
    return m_bot.connection();
}

QByteArray Logon::keyOwner(const QString& user) {
    return QByteArray(kOwnerTag) + user.left(kOwnerNameChars).toUtf8();
}

QByteArray Logon::oldLogonPassword(const QString& password) {
    QByteArray bytes = password.toUtf8();
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return bytes;
}

void Logon::closeFinal() {
    net().sckBnet().close();
    net().stopReconnecting();
}

// Server challenge ---

bool Logon::onAuthInfo(Packet& p) {
    p.Skip(4); // logon type
    const std::uint32_t serverToken = std::uint32_t(p.GetDWORD());
    p.Skip(4); // UDP value
    const QByteArray archiveTime = p.GetFixedString(8);
    const QByteArray archiveName = p.GetString();
    const QByteArray formula = p.GetString();
    m_serverToken = serverToken;
    m_archiveTime = archiveTime;
    m_archiveName = QString::fromLatin1(archiveName);
    m_formula = formula;
    m_clientToken = m_bot.clock().tickCount();

    if (m_bot.profile().usebnls) {
        m_bot.bnls().requestVersionCheck(m_archiveTime, archiveName, m_formula);
        return true;
    }

    const ProductCode product = ProductCode::fromReversed(net().values().varProduct);
    const ProductTable::HashFiles files = ProductTable::hashFiles(product, m_bot.folder());
    showChatNotes(m_bot, files.notes);
    const LocalVersionCheck::Result check =
        LocalVersionCheck::run(m_archiveName, m_formula, files, m_bot.folder());
    showChatNotes(m_bot, check.notes);
    if (check.disconnect()) {
        if (!check.detail.isEmpty()) m_bot.errors().DebugLog(check.detail);
        // The next attempt would hash the same files with the same code.
        const QString bnls =
            "turn on Use BNLS in " + net().profileShown() + ", then connect again.";
        if (check.outcome == LocalVersionCheck::Outcome::UnknownArchive)
            net().endWithoutRetry(
                "[Hash] Not reconnecting: to answer this server's version check, " + bnls);
        else
            net().endWithoutRetry(
                "[Hash] Not reconnecting: " +
                (check.detail.isEmpty() ? QStringLiteral("the check failed") : check.detail) +
                ". Check the hash files, or " + bnls);
        return true;
    }
    sendAuthCheck(check.exeVersion, check.checksum, check.exeInfo);
    return true;
}

void Logon::sendAuthCheck(std::uint32_t exeVersion, std::uint32_t checksum,
                          const QByteArray& exeInfo) {
    const ConnectionValues& v = net().values();
    const ProductCode product = ProductCode::fromReversed(v.varProduct);
    const int keys = ProductTable::cdKeyCount(product);
    QByteArray blocks;
    for (int i = 0; i < keys; ++i) {
        const bool expansion = i == 1;
        const CdKeyHashBlock::Result block = CdKeyHashBlock::make(
            expansion ? v.varCDkey2 : v.varCDkey, expansion, m_clientToken, m_serverToken);
        showChatNotes(m_bot, block.notes);
        if (!block.ok) {
            // The connect sequence turns such keys away before dialling; should one get
            // here all the same, it is no better on the next attempt.
            net().endWithoutRetry(
                "Not reconnecting: correct the " +
                (expansion ? QStringLiteral("expansion CD-key") : QStringLiteral("CD-key")) +
                " in " + net().profileShown() + ", then connect again.");
            return;
        }
        blocks.append(block.block);
    }
    PacketBuffer& pb = net().packetBuffer();
    pb.InsertDWORD(m_clientToken);
    pb.InsertDWORD(exeVersion);
    pb.InsertDWORD(checksum);
    pb.InsertDWORD(std::uint32_t(keys));
    pb.InsertDWORD(0); // not a spawn key
    pb.InsertNonNTString(blocks);
    pb.InsertNTString(exeInfo);
    pb.InsertNTString(keyOwner(v.varUser));
    pb.SendBNCSPacket(SID_AUTH_CHECK);
}

bool Logon::onAuthCheck(Packet& p, const QByteArray& message) {
    const std::uint32_t result = std::uint32_t(p.GetDWORD());
    if (result == 0) {
        m_bot.AddChat(QStringLiteral("BNET: Version and CD-key check passed!"), Color::Green);
        net().packetBuffer().InsertNonNTString("tenb");
        net().packetBuffer().SendBNCSPacket(SID_UDPPINGRESPONSE);
        if (isNlsProduct(net().values().varProduct))
            startNlsLogon();
        else
            sendOldLogon();
        return true;
    }
    QString line;
    bool keyInUse = false;
    bool recognised = true;
    switch (result) {
    case 0x100:
        line = QStringLiteral("BNET: Game version recognized, but out of date!");
        break;
    case 0x101:
        line = QStringLiteral("BNET: Game version unrecognized!");
        break;
    case 0x200:
        line = QStringLiteral("BNET: Invalid CD-key!");
        break;
    case 0x210:
        line = QStringLiteral("BNET: Invalid expansion CD-key!");
        break;
    case 0x203:
        line = QStringLiteral("BNET: CD-key is not for this product!");
        break;
    case 0x213:
        line = QStringLiteral("BNET: Invalid expansion CD-key for this product!");
        break;
    case 0x202:
        line = QStringLiteral("BNET: CD-key banned by Battle.net!");
        break;
    case 0x212:
        line = QStringLiteral("BNET: Expansion CD-key banned by Battle.net!");
        break;
    case 0x201:
    case 0x211: {
        // The name of whoever uses the key, up to its terminator.
        QByteArray owner = message.mid(8);
        const qsizetype end = owner.indexOf('\0');
        if (end >= 0) owner.truncate(end);
        line = (result == 0x201 ? QStringLiteral("BNET: CD-key in use: ")
                                : QStringLiteral("BNET: Expansion CD-key in use: ")) +
               text(owner);
        keyInUse = true;
        break;
    }
    default:
        line = QStringLiteral("BNET: Unknown auth check response.");
        recognised = false;
        break;
    }
    m_bot.AddChat(line, Color::Orange);
    closeFinal();
    if (keyInUse) net().KeyInUse();
    return recognised;
}

// Older logon ---

void Logon::sendOldLogon() {
    const ConnectionValues& v = net().values();
    const bncs::Digest hash = bncs::doubleHashPassword(oldLogonPassword(v.varPass).toStdString(),
                                                       m_clientToken, m_serverToken);
    PacketBuffer& pb = net().packetBuffer();
    pb.InsertDWORD(m_clientToken);
    pb.InsertDWORD(m_serverToken);
    pb.InsertNonNTString(digestBytes(hash));
    pb.InsertNTString(v.varUser.toUtf8());
    pb.SendBNCSPacket(SID_LOGONRESPONSE2);
}

void Logon::sendOldAccountCreate() {
    const ConnectionValues& v = net().values();
    const bncs::Digest hash = bncs::hashPassword(oldLogonPassword(v.varPass).toStdString());
    PacketBuffer& pb = net().packetBuffer();
    pb.InsertNonNTString(digestBytes(hash));
    pb.InsertNTString(v.varUser.toUtf8());
    pb.SendBNCSPacket(SID_CREATEACCOUNT2);
}

bool Logon::onLogonResponse2(Packet& p) {
    const std::uint32_t result = std::uint32_t(p.GetDWORD());
    switch (result) {
    case 0: {
        m_bot.AddChat(QStringLiteral("BNET: Login passed!"), Color::Green);
        const QString& product = net().values().varProduct;
        if (product == u"VD2D" || (product == u"PX2D" && m_bot.settings().UseRealm)) {
            net().packetBuffer().SendBNCSPacket(SID_QUERYREALMS2);
            if (m_realmStart) m_realmStart();
        } else {
            enterChat(true);
        }
        bookkeeping();
        return true;
    }
    case 1:
        m_bot.AddChat(QStringLiteral("BNET: Login failed - account doesn't exist."), Color::Orange);
        m_bot.AddChat(QStringLiteral("Attempting to create account..."), Color::Cyan);
        sendOldAccountCreate();
        net().stopReconnecting();
        return true;
    case 2:
        m_bot.AddChat(QStringLiteral("BNET: Login failed - incorrect password!"), Color::Orange);
        net().stopReconnecting();
        return true;
    default:
        m_bot.AddChat(QStringLiteral("BNET: Unknown account logon error!"), Color::Orange);
        net().stopReconnecting();
        return true;
    }
}

bool Logon::onCreateAccount2(Packet& p) {
    const std::uint32_t result = std::uint32_t(p.GetDWORD());
    // Older servers end the message after the result.
    const QByteArray suggestion = p.Position <= p.LenData() ? p.GetString() : QByteArray();
    bool recognised = true;
    QString failure;
    switch (result) {
    case 0:
        break;
    case 2:
        failure =
            QStringLiteral("BNET: Cannot create account - username contains invalid characters.");
        break;
    case 3:
        failure = QStringLiteral("BNET: Cannot create account - username contains banned word(s).");
        break;
    case 4:
        failure = QStringLiteral("BNET: Cannot create account - account already exists.");
        break;
    case 6:
        failure = QStringLiteral("BNET: Cannot create account - username is too short.");
        break;
    default:
        failure = QStringLiteral("BNET: Cannot create account - unknown account creation result.");
        recognised = false;
        break;
    }
    if (result == 0)
        m_bot.AddChat(QStringLiteral("BNET: Account successfully created."), Color::Green);
    else
        m_bot.AddChat(failure, Color::Orange);
    if (!suggestion.isEmpty())
        m_bot.AddChat("BNET: Account name suggestion: " + text(suggestion), Color::White);
    if (result == 0) {
        // The account exists now: without the watchdog that the "doesn't exist" answer
        // stopped, the first dropped connection of this session would never be followed
        // by a reconnect.
        net().restartWatchdog();
        sendOldLogon();
    } else {
        net().Disconnect();
    }
    return recognised;
}

// NLS logon ---

void Logon::startNlsLogon() {
    const ConnectionValues& v = net().values();
    m_nls = bncs::nls_init(v.varUser.toUtf8().toStdString(), v.varPass.toUtf8().toStdString());
    if (!m_nls) {
        net().Disconnect();
        m_bot.AddChat(QStringLiteral("Failed to initialize NLS."), Color::Red);
        return;
    }
    PacketBuffer& pb = net().packetBuffer();
    pb.InsertNonNTString(valueBytes(bncs::nls_get_A(*m_nls)));
    pb.InsertNTString(v.varUser.toUtf8());
    pb.SendBNCSPacket(SID_AUTH_ACCOUNTLOGON);
    m_bot.AddChat(QStringLiteral("BNET: Sending NLS account login..."), Color::Yellow);
}

void Logon::startNlsAccountCreate() {
    const ConnectionValues& v = net().values();
    if (!m_nls)
        m_nls = bncs::nls_init(v.varUser.toUtf8().toStdString(), v.varPass.toUtf8().toStdString());
    const bncs::Bytes body = m_nls ? bncs::nls_account_create(*m_nls) : bncs::Bytes{};
    if (body.empty()) {
        m_bot.AddChat(QStringLiteral("Failed to generate account create packet."), Color::Red);
        net().Disconnect();
        return;
    }
    PacketBuffer& pb = net().packetBuffer();
    pb.InsertNonNTString(
        QByteArray(reinterpret_cast<const char*>(body.data()), qsizetype(body.size())));
    pb.SendBNCSPacket(SID_AUTH_ACCOUNTCREATE);
    m_bot.AddChat(QStringLiteral("BNET: Creating NLS account..."), Color::Yellow);
}

bool Logon::onAccountLogon(Packet& p) {
    const std::uint32_t status = std::uint32_t(p.GetDWORD());
    switch (status) {
    case 0: {
        const bncs::Value32 salt = toValue32(p.GetFixedString(kValueSize));
        const bncs::Value32 serverKey = toValue32(p.GetFixedString(kValueSize));
        m_bot.AddChat(QStringLiteral("BNET: "), Color::Yellow, true);
        m_bot.AddChat(QStringLiteral("Login accepted; "), Color::Green, true);
        m_bot.AddChat(QStringLiteral("sending proof..."), Color::Yellow);
        if (!m_nls) {
            m_bot.AddChat(QStringLiteral("BNET: The server accepted a logon that was not asked "
                                         "for; logon stopped."),
                          Color::Orange);
            net().Disconnect();
            return true;
        }
        const std::optional<bncs::Digest> proof = bncs::nls_get_M1(*m_nls, serverKey, salt);
        m_nls.reset();
        if (!proof) {
            // A key that would make the proof independent of the password.
            m_bot.AddChat(QStringLiteral("BNET: The server's logon key is invalid; logon "
                                         "stopped."),
                          Color::Orange);
            net().Disconnect();
            return true;
        }
        net().packetBuffer().InsertNonNTString(digestBytes(*proof));
        net().packetBuffer().SendBNCSPacket(SID_AUTH_ACCOUNTLOGONPROOF);
        return true;
    }
    case 1:
        m_bot.AddChat(QStringLiteral("BNET: Login failed, account does not exist."), Color::Orange);
        m_bot.AddChat(QStringLiteral("Attempting to create account..."), Color::Cyan);
        startNlsAccountCreate();
        return true;
    case 5:
        m_bot.AddChat(QStringLiteral("BNET: Login failed, account requires upgrade from OLS to "
                                     "NLS."),
                      Color::Orange);
        net().Disconnect();
        return true;
    default:
        m_bot.AddChat(QStringLiteral("BNET: Unknown logon status response."), Color::White);
        return false;
    }
}

bool Logon::onAccountCreate(Packet& p) {
    const std::uint32_t status = std::uint32_t(p.GetDWORD());
    if (status == 0) {
        m_bot.AddChat(QStringLiteral("BNET: Account created successfully!"), Color::Green);
        startNlsLogon();
        return true;
    }
    QString line;
    switch (status) {
    case 7:
        line = QStringLiteral("BNET: Cannot create account: username is an invalid length.");
        break;
    case 8:
        line =
            QStringLiteral("BNET: Cannot create account: userame contains an illegal character.");
        break;
    case 9:
        line = QStringLiteral("BNET: Cannot Ccreate account: username contains an illegal word.");
        break;
    case 10:
        line = QStringLiteral(
            "BNET: Cannot create account: not enough alphanumeric characters in name.");
        break;
    case 11:
        line =
            QStringLiteral("BNET: Cannot create account: username contains adjacent punctuation.");
        break;
    case 12:
        line = QStringLiteral(
            "BNET: Cannot create account: username contains too many punctuation marks");
        break;
    default:
        break;
    }
    if (line.isEmpty())
        m_bot.AddChat(QStringLiteral("BNET: Failed to Create Account."), Color::White);
    else
        m_bot.AddChat(line, Color::Orange);
    m_nls.reset();
    net().Disconnect();
    net().stopReconnecting();
    return !line.isEmpty();
}

bool Logon::onAccountLogonProof(Packet& p) {
    const std::uint32_t status = std::uint32_t(p.GetDWORD());
    const auto stop = [this](const QString& line) {
        m_bot.AddChat(line, Color::Orange);
        net().stopReconnecting();
        net().Disconnect();
        return true;
    };
    switch (status) {
    case 0:
        m_bot.AddChat(QStringLiteral("BNET: Logon passed!"), Color::Green);
        m_nls.reset();
        enterChat(false);
        bookkeeping();
        return true;
    case 1:
        return stop(QStringLiteral("BNET: Logon failed!"));
    case 2:
        return stop(QStringLiteral("BNET: Logon failed due to incorrect password!"));
    case 14:
        m_bot.AddChat(QStringLiteral("BNET: You have not yet set an e-mail for this account."),
                      Color::Red);
        RegisterEmail(m_bot.profile().Email);
        m_nls.reset();
        enterChat(false);
        bookkeeping();
        return true;
    case 15:
        return stop(QStringLiteral("BNET: Your account has been closed (banned)."));
    default:
        m_bot.AddChat(QStringLiteral("BNET: Unknown logon response code."), Color::White);
        net().Disconnect();
        return false;
    }
}

// Chat ---

void Logon::RegisterEmail(const QString& address) {
    if (address.isEmpty()) return;
    net().packetBuffer().InsertNTString(address.toUtf8());
    net().packetBuffer().SendBNCSPacket(SID_SETEMAIL);
    m_bot.AddChat(QStringLiteral("BNET: Your account has been registered to: "), Color::Cyan, true);
    m_bot.AddChat(address, Color::Yellow);
}

void Logon::enterChat(bool announce) {
    if (announce)
        m_bot.AddChat(QStringLiteral("BNET: Entering chat environment..."), Color::Yellow);
    const ConnectionValues& v = net().values();
    PacketBuffer& pb = net().packetBuffer();
    pb.InsertNTString(v.varUser.toUtf8());
    pb.InsertNTString({});
    pb.SendBNCSPacket(SID_ENTERCHAT);
    pb.InsertDWORD(ProductCode::fromReversed(v.varProduct).toWire());
    pb.SendBNCSPacket(SID_GETCHANNELLIST);
    if (v.varHome.isEmpty()) {
        pb.InsertDWORD(1);
        pb.InsertNTString("A");
    } else {
        pb.InsertDWORD(2);
        pb.InsertNTString(v.varHome.toUtf8());
    }
    pb.SendBNCSPacket(SID_JOINCHANNEL);
}

bool Logon::onEnterChat(Packet& p) {
    const QByteArray unique = p.GetString();
    p.GetString(); // statstring
    p.GetString(); // account name
    m_bot.setBotName(text(unique));
    if (m_enteredChat)
        m_enteredChat();
    else
        net().setOnline(true);
    return true;
}

void Logon::Send(const QByteArray& line) {
    if (!net().online()) return;
    net().packetBuffer().InsertNTString(line);
    net().packetBuffer().SendBNCSPacket(SID_CHATCOMMAND);
}

void Logon::bookkeeping() {
    m_bot.queue().flood().resetClock(m_bot.clock().tickCount());
    net().setLoggedOn(true);
    m_bot.setBotName(net().values().varUser);
    m_bot.setLogonProduct(net().values().varProduct);
}
