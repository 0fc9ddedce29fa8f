#pragma once

#include "flight/QuantityId.h"

#include <QString>
#include <QStringView>

// One column of a radio's CSV log, told by its header: the sensor's label
// and the unit the radio appends in brackets, "Alt(m)", "VFAS(V)", "GPS".
// The labels are the radio's defaults for D-series sensors (EdgeTX
// radio/src/telemetry/sensor_names.h and frsky_d.cpp, commit
// e2bcbd6c7f2f81a5305b3e8983c420661bfccbe5); the units those of its
// STR_VTELEMUNIT, where OpenTX writes "@" for a degree (radio/src/
// translations/en.h.txt, commit 2d56c8cd01ec1eb0b2d4eebd83c1194b896ac3de).
class RadioLogColumn
{
public:
    enum class Kind {
        Ignored,  // no quantity of this program, or a unit it cannot convert
        Quantity, // a number in the quantity's unit after toPilot()
        Position  // "lat lon" in decimal degrees
    };

    static RadioLogColumn fromHeader(QStringView header);

    Kind kind() const { return m_kind; }
    QuantityId quantity() const { return m_quantity; }
    const QString &label() const { return m_label; }
    const QString &unit() const { return m_unit; }
    // The logged number in the unit QuantityCatalog gives the quantity.
    double toPilot(double logged) const { return logged * m_factor + m_offset; }

private:
    Kind m_kind = Kind::Ignored;
    QuantityId m_quantity = QuantityId::Count;
    QString m_label;
    QString m_unit;
    double m_factor = 1;
    double m_offset = 0;
};
