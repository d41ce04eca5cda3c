#include "core/valueconversion.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A radix literal: &H1F or &O17. Returns false when `text` is not one.
bool radixValue(const QString& text, double* value, qsizetype* used = nullptr) {
    if (text.size() < 3 || text[0] != '&')
        return false;
    const QChar kind = text[1].toUpper();
    const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (base == 0)
        return false;
    double result = 0;
    qsizetype i = 2;
    for (; i < text.size(); ++i) {
        const int digit = text[i].isDigit() ? text[i].digitValue()
                          : (base == 16 && text[i].toUpper() >= 'A' && text[i].toUpper() <= 'F')
                              ? text[i].toUpper().unicode() - 'A' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            break;
        result = result * base + digit;
    }
    if (i == 2)
        return false;
    *value = result;
    if (used)
        *used = i;
    return true;
}

// A whole text that is a number: decimal with optional exponent, or &H / &O.
std::optional<double> textToNumber(const QString& t) {
    double value = 0;
    qsizetype used = 0;
    if (radixValue(t, &value, &used))
        return used == t.size() ? std::optional<double>(value) : std::nullopt;
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    value = QString(t).replace('d', 'e').replace('D', 'e').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

double roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5)
        return floor + 1;
    if (diff < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<bool> textToBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any number, fractions included: 0.4 is not zero, so it is true.
    if (const auto number = textToNumber(t))
        return *number != 0;
    return std::nullopt;
}

std::optional<long long> textToWhole(const QString& text, long long min, long long max) {
    const auto value = textToNumber(text.trimmed());
    if (!value)
        return std::nullopt;
    const double rounded = roundHalfEven(*value);
    if (rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return static_cast<long long>(rounded);
}

double leadingNumber(const QString& text) {
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            t += c;
    }
    double value = 0;
    if (radixValue(t, &value))
        return value;
    static const QRegularExpression prefix(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const auto match = prefix.match(t);
    if (!match.hasMatch())
        return 0;
    value = match.captured(0).replace('d', 'e').replace('D', 'e').toDouble();
    return std::isfinite(value) ? value : 0;
}

QString booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString doubleText(double value) { return QString::number(value, 'g', 15).toUpper(); }
