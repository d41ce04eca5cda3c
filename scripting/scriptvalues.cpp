/*
 * Converts texts, lists and QVariants into script values, and script values back into QString.
 * Lengths are passed along explicitly, so a text with a null character inside survives both ways.
 */
#include "scripting/scriptvalues.h"

#include "scripting/vbs/conversion.h"

namespace ScriptValues {

vbs::Variant text(const QString& s) {
    return vbs::Variant::string(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                                               std::size_t(s.size())));
}

QString text(const vbs::Variant& v) {
    const std::u16string s = vbs::toString(v.deref());
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

vbs::Variant fromQt(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return vbs::Variant::boolean(v.toBool());
    case QMetaType::Int:
    // Example: 0xFFFFFFFF becomes -1.
    case QMetaType::UInt:
        // Flags and pings are longs to scripts; the bit pattern is kept.
        return vbs::Variant::longValue(std::int32_t(v.toUInt()));
    // Keeps the low 32 bits: 4294967297 becomes 1.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return vbs::Variant::longValue(std::int32_t(v.toLongLong()));
    case QMetaType::Double:
        return vbs::Variant::dbl(v.toDouble());
    case QMetaType::UnknownType:
        return vbs::Variant();
    default:
        return text(v.toString());
    }
}

vbs::Variant array(const QStringList& items) {
    auto* a = new vbs::ArrayData;
    // Upper bounds are inclusive: three items give 2, an empty list gives -1.
    a->upper.push_back(std::int32_t(items.size()) - 1);
    for (const QString& item : items)
        a->items.push_back(text(item));
    return vbs::Variant::array(a);
}

// An argument skipped in the middle still has an index but carries an Error value, so the count
// alone is not enough.
bool given(std::span<vbs::Variant> args, std::size_t i) {
    return i < args.size() && args[i].deref().tag() != vbs::Variant::Tag::Error;
}

} // namespace ScriptValues
