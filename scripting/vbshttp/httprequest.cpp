/*
 * Gives scripts a synchronous HTTP request object on top of HttpExchange. The ready state controls
 * the order of calls: open moves it to 1, headers and send require 1, a successful send moves it
 * to 4, and the response members require 4. A failed send returns it to 1 and raises a numbered
 * error, while abort sets it to 0. A factory at the end creates these objects from the names
 * scripts ask for.
 */
#include "scripting/vbshttp/httprequest.h"

#include "scripting/vbs/builtins/textstream.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/interpreter.h"

#include <QUrl>

namespace vbs {

namespace {

// The numbers scripts written for the Windows objects test for.
constexpr int kUnspecified = int(0x80004005);     // called in the wrong state
constexpr int kNotYetAvailable = int(0x8000000A); // response read before send
// The literals in this group exceed the int range, so the casts make them negative: this one
// becomes -2147012894.
constexpr int kTimedOut = int(0x80072EE2);
constexpr int kInvalidUrl = int(0x80072EE5);
constexpr int kUnknownProtocol = int(0x80072EE6);
constexpr int kNameNotResolved = int(0x80072EE7);
constexpr int kCannotConnect = int(0x80072EFD);
constexpr int kSecurityError = int(0x80072F8F);
constexpr int kDownloadFailed = int(0x800C0008);

void argCount(std::span<Variant> args, std::size_t min, std::size_t max) {
    if (args.size() < min || args.size() > max) raise(err::WrongArgCount);
}

// An argument can be missing in two ways: past the end of the list, or skipped between commas and
// marked with an Error tag. Optional arguments are tested here before they are read.
bool given(std::span<Variant> args, std::size_t i) {
    return i < args.size() && args[i].deref().tag() != Variant::Tag::Error;
}

// References are resolved first, then an object is replaced by its default value, and the result
// is converted to text.
std::u16string text(const Variant& v) {
    return toString(defaultValue(v.deref()));
}

QByteArray utf8(const std::u16string& s) {
    return QString::fromStdU16String(s).toUtf8();
}

// A header name or value may not carry a line break (it would start a new header).
QByteArray headerText(const std::u16string& s) {
    if (s.find_first_of(u"\r\n") != std::u16string::npos) raise(err::InvalidCall);
    return utf8(s);
}

} // namespace

// Method, async flag and URL are checked before m_exchange is replaced, so rejecting one of them
// leaves the earlier request or response usable.
void HttpRequest::open(std::span<Variant> args) {
    argCount(args, 2, 5);
    const std::u16string method = text(args[0]);
    const std::u16string url = text(args[1]);
    // Leaving the flag out counts as synchronous; just a given value that converts to True is
    // refused.
    if (given(args, 2) && toBool(defaultValue(args[2].deref())))
        raiseCustom(err::InvalidCall,
                    u"Asynchronous requests are not supported: open with async False");
    // The method starts the request line, where a space or line break would end it early.
    if (method.empty() || method.find_first_of(u" \t\r\n") != std::u16string::npos)
        raise(err::InvalidCall);
    const QUrl parsed(QString::fromStdU16String(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        if (parsed.isValid() && !parsed.scheme().isEmpty() && parsed.scheme() != u"http" &&
            parsed.scheme() != u"https")
            raiseCustom(kUnknownProtocol, u"The URL does not use a recognized protocol");
        raiseCustom(kInvalidUrl, u"The URL is invalid");
    }
    // Catches foreign schemes that do have a host, such as ftp. QUrl lowercases the scheme, so
    // "HTTP" passes.
    if (parsed.scheme() != u"http" && parsed.scheme() != u"https")
        raiseCustom(kUnknownProtocol, u"The URL does not use a recognized protocol");

    // Starting from a fresh exchange drops the headers, body and response of the previous request.
    // The time-out survives because it is kept in m_timeoutMs.
    m_exchange = HttpExchange();
    m_exchange.method = utf8(method).toUpper();
    m_exchange.url = parsed.toString();
    if (given(args, 3)) { // user and password: basic authentication
        // User "u" with password "p" gives "u:p", sent as "Basic dTpw". The colon stays even when
        // no password is given.
        QByteArray credentials = utf8(text(args[3])) + ':';
        if (given(args, 4)) credentials += utf8(text(args[4]));
        m_exchange.headers.append(
            qMakePair(QByteArray("Authorization"), "Basic " + credentials.toBase64()));
    }
    m_readyState = 1;
}

void HttpRequest::send(std::span<Variant> args) {
    argCount(args, 0, 1);
    // State 4 is refused too, so a second request needs a new open. After a failed send the state
    // is 1 again, and the script can retry with the same headers.
    if (m_readyState != 1) raiseCustom(kUnspecified, u"Unspecified error: send before open");
    if (given(args, 0)) {
        const Variant body = defaultValue(args[0].deref());
        // Empty and Null are skipped rather than converted to text.
        if (!body.isEmpty() && !body.isNull()) m_exchange.body = utf8(toString(body));
    }
    bool typed = false;
    // Looks for a type set by the script, in any letter case, so that the default below does not
    // replace it.
    for (const auto& h : m_exchange.headers)
        typed = typed || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    if (!typed && !m_exchange.body.isEmpty())
        m_exchange.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=UTF-8")));
    // Copied at send time, so setTimeouts works before or after open.
    m_exchange.timeoutMs = m_timeoutMs;
    m_exchange.perform();
    using E = HttpExchange::Error;
    // In the failing cases the state is set before raising, because the raise leaves the function.
    switch (m_exchange.error) {
    case E::None:
        m_readyState = 4;
        return;
    case E::TimedOut:
        m_readyState = 1;
        raiseCustom(kTimedOut, u"The operation timed out");
    case E::HostNotFound:
        m_readyState = 1;
        raiseCustom(kNameNotResolved, u"The server name or address could not be resolved");
    case E::ConnectFailed:
        m_readyState = 1;
        raiseCustom(kCannotConnect, u"A connection with the server could not be established");
    case E::Secure:
        m_readyState = 1;
        raiseCustom(kSecurityError, u"A security error occurred");
    // Leaves the switch for the general error below, which adds the network layer's own text.
    case E::Other:
        break;
    }
    m_readyState = 1;
    raiseCustom(kDownloadFailed, u"The download of the specified resource has failed: " +
                                     m_exchange.errorText.toStdU16String());
}

// Called by the response members before they touch m_exchange, so a script gets an error instead
// of empty fields when there is no response.
void HttpRequest::requireResponse() const {
    if (m_readyState != 4)
        raiseCustom(kNotYetAvailable,
                    u"The data necessary to complete this operation is not yet available.");
}

bool HttpRequest::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                         Variant& result) {
    if (kind == InvokeKind::Let && sameName(name, u"option"))
        return true; // WinHttp options (redirects, certificates): the defaults stand
    // Must follow the Option test, which is the one assignment accepted.
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    if (sameName(name, u"open")) {
        open(args);
        return true;
    }
    if (sameName(name, u"setrequestheader")) {
        argCount(args, 2, 2);
        // Headers are stored in m_exchange, and open replaces it, so one set earlier would be
        // lost.
        if (m_readyState != 1)
            raiseCustom(kUnspecified, u"Unspecified error: setRequestHeader before open");
        const QByteArray header = headerText(text(args[0]));
        // An empty name is refused, but an empty value is allowed.
        if (header.isEmpty()) raise(err::InvalidCall);
        m_exchange.headers.append(qMakePair(header, headerText(text(args[1]))));
        return true;
    }
    if (sameName(name, u"send")) {
        send(args);
        return true;
    }
    if (sameName(name, u"abort")) {
        argCount(args, 0, 0);
        // Discards request and response alike; the time-outs set by the script remain.
        m_exchange = HttpExchange();
        m_readyState = 0;
        return true;
    }
    if (sameName(name, u"settimeouts")) {
        // resolve, connect, send, receive in milliseconds; the request as a whole may
        // take their sum. 0 or less everywhere leaves the default.
        argCount(args, 4, 4);
        // Wider than int because four large values would overflow it; the sum is capped when
        // stored. Values 0, 3000, 3000 and 5000 give 11000 ms.
        long long total = 0;
        for (auto& a : args) {
            const int32_t ms = toLong(defaultValue(a.deref()));
            // -1 is accepted and adds nothing, while -2 raises. m_timeoutMs changes after the
            // loop, so a bad value leaves the old limit in place.
            if (ms < -1) raise(err::InvalidCall);
            if (ms > 0) total += ms;
        }
        m_timeoutMs = total > 0 ? int(std::min<long long>(total, INT32_MAX)) : kDefaultTimeoutMs;
        return true;
    }
    if (sameName(name, u"waitforresponse")) { // requests are synchronous: already done
        argCount(args, 0, 1);
        result = Variant::boolean(true);
        return true;
    }
    if (sameName(name, u"readystate")) {
        argCount(args, 0, 0);
        result = Variant::longValue(m_readyState);
        return true;
    }
    if (sameName(name, u"status")) {
        argCount(args, 0, 0);
        requireResponse();
        result = Variant::longValue(m_exchange.status);
        return true;
    }
    if (sameName(name, u"statustext")) {
        argCount(args, 0, 0);
        requireResponse();
        // Latin-1 maps each byte to one character, so no reason phrase can fail to decode.
        result = Variant::string(QString::fromLatin1(m_exchange.statusText).toStdU16String());
        return true;
    }
    if (sameName(name, u"responsetext")) {
        argCount(args, 0, 0);
        requireResponse();
        QByteArray charset;
        for (const auto& [h, v] : m_exchange.responseHeaders)
            if (h.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                // The search runs on a lowercase copy of equal length, so the position also fits
                // v. "text/html; Charset=ISO-8859-1" yields "iso-8859-1", the 8 being the length
                // of "charset=". If several such headers name a charset, the last one counts.
                const int at = v.toLower().indexOf("charset=");
                if (at >= 0) charset = v.mid(at + 8).trimmed().toLower();
            }
        const QByteArray& body = m_exchange.responseBody;
        if (charset.startsWith("iso-8859-1") || charset == "latin1")
            result = Variant::string(QString::fromLatin1(body).toStdU16String());
        else // UTF-8 when the bytes are, else Windows-1252; a byte-order mark decides first
            result = Variant::string(TextStream::decode(body.toStdString(), false));
        return true;
    }
    if (sameName(name, u"getresponseheader")) {
        argCount(args, 1, 1);
        requireResponse();
        const QByteArray wanted = utf8(text(args[0]));
        QByteArray value;
        bool found = false;
        for (const auto& [h, v] : m_exchange.responseHeaders)
            if (h.compare(wanted, Qt::CaseInsensitive) == 0) {
                // Repeated headers are joined in order: "a" and "b" give "a, b". The found flag,
                // not the text, decides on the separator, so an empty first value still counts. A
                // header that is absent gives an empty string.
                value = found ? value + ", " + v : v;
                found = true;
            }
        result = Variant::string(QString::fromUtf8(value).toStdU16String());
        return true;
    }
    if (sameName(name, u"getallresponseheaders")) {
        argCount(args, 0, 0);
        requireResponse();
        // Unlike the single lookup, repeated headers keep a line each here, and the last line also
        // ends with a line break.
        QByteArray all;
        for (const auto& [h, v] : m_exchange.responseHeaders)
            all += h + ": " + v + "\r\n";
        result = Variant::string(QString::fromUtf8(all).toStdU16String());
        return true;
    }
    return false;
}

// The returned function captures nothing, so it can be copied and kept without regard to lifetime.
HostServices::ObjectFactory httpObjectFactory() {
    return [](std::u16string_view progId) -> Variant {
        struct Kind {
            const char16_t* progId;
            const char16_t* typeName;
        };
        // The name a script asks for decides just the type name given to the object; the request
        // behaviour is the same for all rows.
        static const Kind kKinds[] = {
            {u"MSXML2.XMLHTTP", u"IXMLHTTPRequest"},
            {u"MSXML2.XMLHTTP.3.0", u"IXMLHTTPRequest"},
            {u"MSXML2.XMLHTTP.6.0", u"IXMLHTTPRequest"},
            {u"Microsoft.XMLHTTP", u"IXMLHTTPRequest"},
            {u"MSXML2.ServerXMLHTTP", u"IServerXMLHTTPRequest2"},
            {u"MSXML2.ServerXMLHTTP.3.0", u"IServerXMLHTTPRequest2"},
            {u"MSXML2.ServerXMLHTTP.6.0", u"IServerXMLHTTPRequest2"},
            {u"WinHttp.WinHttpRequest.5.1", u"IWinHttpRequest"},
        };
        for (const Kind& k : kKinds)
            if (sameName(progId, k.progId)) return Variant::object(new HttpRequest(k.typeName));
        // An unknown name gives a default Variant instead of an error, which leaves the decision
        // to the caller.
        return Variant();
    };
}

} // namespace vbs
