#pragma once

#include "scripting/vbs/variant.h"
#include "social/wcuserstats.h"

#include <QDate>

// A Warcraft III ladder record as scripts see it (Event_WCUserStats): the record's
// members by name, the per-team values by index (Empty outside the teams), their
// setters, and the totals.
class WCUserStatsObject final : public vbs::Object {
public:
    WCUserStatsObject(WCUserStats stats, QDate today) : m_stats(std::move(stats)), m_today(today) {}

    std::u16string typeName() const override { return u"WCUserStats"; }
    bool invoke(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
                vbs::Variant& result) override;

    const WCUserStats& stats() const { return m_stats; }

private:
    bool field(std::u16string_view name, vbs::InvokeKind kind, std::span<vbs::Variant> args,
               vbs::Variant& result);
    bool team(std::u16string_view name, std::span<vbs::Variant> args, vbs::Variant& result);
    bool setTeam(std::u16string_view name, std::span<vbs::Variant> args);

    WCUserStats m_stats;
    QDate m_today;
};
