#include "scripting/vbs/builtins/fspath.h"

#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"
#include "scripting/vbs/variant.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace vbs::fspath {

bool hasDrive(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

bool tryHost(std::u16string_view path, fs::path& out) {
    if (path.empty() || hasDrive(path) || path.find(u'\0') != std::u16string_view::npos)
        return false;
    std::u16string p(path);
    for (char16_t& c : p)
        if (c == u'\\') c = u'/';
    out = fs::path(toUtf8(p));
    return true;
}

fs::path toHost(std::u16string_view path) {
    if (path.empty()) raise(err::InvalidCall);
    if (hasDrive(path)) raise(err::DeviceUnavailable, path.substr(0, 2));
    if (path.find(u'\0') != std::u16string_view::npos) raise(err::BadFileName);
    fs::path out;
    tryHost(path, out);
    return out;
}

std::u16string toScript(const fs::path& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) abs = path;
    std::string s = abs.lexically_normal().string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return fromUtf8(s);
}

bool hasWildcard(std::u16string_view path) {
    return path.find_first_of(u"*?") != std::u16string_view::npos;
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    // Iterative matching with one backtrack point for the last '*': linear enough.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

double dateOf(fs::file_time_type t) {
    const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(t));
    const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    localtime_r(&tt, &tm);
    const int secs = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return dateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + double(secs) / 86400.0;
}

void raiseFor(const std::error_code& ec, bool folder) {
    switch (ec.value()) {
    case ENOENT:
        raise(folder ? err::PathNotFound : err::FileNotFound);
    case ENOTDIR:
        raise(err::PathNotFound);
    case EEXIST:
    case ENOTEMPTY:
        raise(err::FileExists);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
        raise(err::PermissionDenied);
    case ENOSPC:
        raise(err::DiskFull);
    case ENAMETOOLONG:
        raise(err::BadFileName);
    default:
        raise(err::AccessError);
    }
}

} // namespace vbs::fspath
