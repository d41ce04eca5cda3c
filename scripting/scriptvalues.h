#pragma once

#include "scripting/vbs/variant.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

// Values between the bot (Qt) and scripts (the engine's variants).
namespace ScriptValues {

vbs::Variant text(const QString& s);
QString text(const vbs::Variant& v); // the script's conversion to text; raises on objects
vbs::Variant fromQt(const QVariant& v);
// A script array of texts, from element 0.
vbs::Variant array(const QStringList& items);
// Whether argument i was passed (not left out).
bool given(std::span<vbs::Variant> args, std::size_t i);

} // namespace ScriptValues
