#pragma once

#include <QString>
#include <QtGlobal>

// A four-letter Battle.net product identifier. It is kept and compared in its reversed
// form ("RATS" for STAR, "PX3W" for W3XP), which is also its byte order on the wire: the
// DWORD 0x53544152 ('STAR') is sent as the bytes R A T S.
class ProductCode {
public:
    ProductCode() = default;
    // From the reversed form, as the profile and statstrings hold it.
    static ProductCode fromReversed(const QString& reversed) { return ProductCode(reversed); }
    // From the product's own name ("STAR").
    static ProductCode fromForward(const QString& forward);
    // From a DWORD read off the wire.
    static ProductCode fromWire(quint32 value);

    const QString& reversed() const { return m_reversed; }
    QString forward() const;
    // The DWORD whose little-endian bytes are the reversed form.
    quint32 toWire() const;
    bool isEmpty() const { return m_reversed.isEmpty(); }

    bool operator==(const ProductCode&) const = default;

private:
    explicit ProductCode(QString reversed) : m_reversed(std::move(reversed)) {}
    QString m_reversed;
};
