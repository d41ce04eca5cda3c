#include "scripting/wcuserstatsobject.h"

#include "scripting/scriptvalues.h"
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/errors.h"

#include <optional>

using vbs::InvokeKind;
using vbs::Variant;

namespace {

using Stats = WCUserStats;

template <typename T>
struct Field {
    const char16_t* name;
    T Stats::*member;
};

const Field<std::uint16_t> kWords[] = {
    {u"SOLOwins", &Stats::SOLOwins},         {u"SOLOlosses", &Stats::SOLOlosses},
    {u"TEAMwins", &Stats::TEAMwins},         {u"TEAMlosses", &Stats::TEAMlosses},
    {u"FFAwins", &Stats::FFAwins},           {u"FFAlosses", &Stats::FFAlosses},
    {u"SOLOXP", &Stats::SOLOXP},             {u"TEAMXP", &Stats::TEAMXP},
    {u"FFAXP", &Stats::FFAXP},               {u"RANDOMwins", &Stats::RANDOMwins},
    {u"RANDOMlosses", &Stats::RANDOMlosses}, {u"HUMANwins", &Stats::HUMANwins},
    {u"HUMANlosses", &Stats::HUMANlosses},   {u"ORCwins", &Stats::ORCwins},
    {u"ORClosses", &Stats::ORClosses},       {u"UNDEADwins", &Stats::UNDEADwins},
    {u"UNDEADlosses", &Stats::UNDEADlosses}, {u"NIGHTELFwins", &Stats::NIGHTELFwins},
    {u"NIGHTELFlosses", &Stats::NIGHTELFlosses}, {u"TOURNAMENTwins", &Stats::TOURNAMENTwins},
    {u"TOURNAMENTlosses", &Stats::TOURNAMENTlosses},
};
const Field<std::uint8_t> kBytes[] = {
    {u"SOLOlevel", &Stats::SOLOlevel},     {u"TEAMlevel", &Stats::TEAMlevel},
    {u"FFAlevel", &Stats::FFAlevel},       {u"SOLOXPdecay", &Stats::SOLOXPdecay},
    {u"TEAMXPdecay", &Stats::TEAMXPdecay}, {u"FFAXPdecay", &Stats::FFAXPdecay},
};
const Field<std::uint32_t> kLongs[] = {
    {u"SOLOrank", &Stats::SOLOrank}, {u"TEAMrank", &Stats::TEAMrank}, {u"FFArank", &Stats::FFArank}};

template <typename T>
Variant number(T value) {
    return Variant::longValue(std::int32_t(value));
}
template <typename T>
Variant maybe(const std::optional<T>& value) {
    return value ? number(*value) : Variant();
}

template <typename T, std::size_t N>
bool access(const Field<T> (&table)[N], Stats& stats, std::u16string_view name, InvokeKind kind,
            std::span<Variant> args, Variant& result) {
    for (const Field<T>& f : table) {
        if (!vbs::sameName(name, f.name)) continue;
        if (kind == InvokeKind::Let) {
            if (args.size() != 1) vbs::raise(vbs::err::WrongArgCount);
            stats.*f.member = T(vbs::toLong(args[0].deref()));
        } else {
            if (!args.empty()) vbs::raise(vbs::err::WrongArgCount);
            result = number(stats.*f.member);
        }
        return true;
    }
    return false;
}

int index(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) vbs::raise(vbs::err::WrongArgCount);
    return vbs::toLong(args[0].deref());
}

} // namespace

bool WCUserStatsObject::invoke(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                               Variant& result) {
    if (field(name, kind, args, result)) return true;
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) return false;
    return team(name, args, result) || setTeam(name, args);
}

bool WCUserStatsObject::field(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                              Variant& result) {
    if (kind == InvokeKind::Set) return false;
    if (access(kWords, m_stats, name, kind, args, result) ||
        access(kBytes, m_stats, name, kind, args, result) ||
        access(kLongs, m_stats, name, kind, args, result))
        return true;
    if (vbs::sameName(name, u"ATrecs")) {
        if (kind == InvokeKind::Let)
            m_stats.setATrecs(std::uint8_t(vbs::toLong(args.back().deref())));
        else
            result = number(m_stats.ATrecs());
        return true;
    }
    if (kind == InvokeKind::Let) return false;
    const std::pair<const char16_t*, double> totals[] = {
        {u"TotalWins", m_stats.TotalWins()},
        {u"TotalLosses", m_stats.TotalLosses()},
        {u"TotalPercent", m_stats.TotalPercent()},
        {u"TournamentPercent", m_stats.TournamentPercent()},
    };
    for (const auto& [total, value] : totals) {
        if (!vbs::sameName(name, total)) continue;
        result = vbs::sameName(name, u"TotalWins") || vbs::sameName(name, u"TotalLosses")
                     ? Variant::longValue(std::int32_t(value))
                     : Variant::dbl(value);
        return true;
    }
    return false;
}

bool WCUserStatsObject::team(std::u16string_view name, std::span<Variant> args, Variant& result) {
    const auto is = [name](const char16_t* member) { return vbs::sameName(name, member); };
    if (is(u"ATtype")) result = maybe(m_stats.ATtype(index(args, 1)));
    else if (is(u"ATwins")) result = maybe(m_stats.ATwins(index(args, 1)));
    else if (is(u"ATlosses")) result = maybe(m_stats.ATlosses(index(args, 1)));
    else if (is(u"ATXP")) result = maybe(m_stats.ATXP(index(args, 1)));
    else if (is(u"ATlevels")) result = maybe(m_stats.ATlevels(index(args, 1)));
    else if (is(u"ATXPdecay")) result = maybe(m_stats.ATXPdecay(index(args, 1)));
    else if (is(u"ATranks")) result = maybe(m_stats.ATranks(index(args, 1)));
    else if (is(u"ATdays")) result = maybe(m_stats.ATdays(index(args, 1), m_today));
    else if (is(u"ATpartners")) {
        const std::optional<QString> partners = m_stats.ATpartners(index(args, 1));
        result = partners ? ScriptValues::text(*partners) : Variant();
    } else
        return false;
    return true;
}

bool WCUserStatsObject::setTeam(std::u16string_view name, std::span<Variant> args) {
    const auto is = [name](const char16_t* member) { return vbs::sameName(name, member); };
    if (!(is(u"setATtype") || is(u"setATwins") || is(u"setATlosses") || is(u"setATlevels") ||
          is(u"setATXPdecay") || is(u"setATXP") || is(u"setATranks") || is(u"setATpartners") ||
          is(u"setATlastGame")))
        return false;
    const int i = index(args, 2);
    const Variant& v = args[1].deref();
    if (is(u"setATpartners")) {
        m_stats.setATpartners(i, ScriptValues::text(v));
        return true;
    }
    const auto n = vbs::toLong(v);
    if (is(u"setATtype")) m_stats.setATtype(i, std::uint8_t(n));
    else if (is(u"setATwins")) m_stats.setATwins(i, std::uint16_t(n));
    else if (is(u"setATlosses")) m_stats.setATlosses(i, std::uint16_t(n));
    else if (is(u"setATlevels")) m_stats.setATlevels(i, std::uint8_t(n));
    else if (is(u"setATXPdecay")) m_stats.setATXPdecay(i, std::uint8_t(n));
    else if (is(u"setATXP")) m_stats.setATXP(i, std::uint16_t(n));
    else if (is(u"setATranks")) m_stats.setATranks(i, std::uint32_t(n));
    else m_stats.setATlastGame(i, std::uint64_t(std::uint32_t(n)));
    return true;
}
