/*
 * Turns decoded frames into stored samples. The four link curves are added at construction and
 * their indices kept, while a hub curve is added with the first frame of its data ID, so IDs that
 * never come add nothing. Later frames append by index.
 */
#include "SeriesSubscriber.h"

#include "SeriesIds.h"
#include "flight/QuantityCatalog.h"
#include "records/RecordSlots.h"

namespace {

// The record's caption for a data ID it shows, so the list names what the table names.
QString hubLabel(int dataId)
{
    // At least two hex digits, padded with zero: data ID 5 gives 0x05.
    const QString hex = QStringLiteral("0x%1").arg(dataId, 2, 16, QLatin1Char('0'));
    for (const RecordSlots::Value &v : RecordSlots::Values) {
        if (v.source != RecordSlots::Source::Hub)
            continue;
        if (v.slot == dataId)
            return QStringLiteral("Запись: %1 (%2)").arg(QString::fromUtf8(v.caption), hex);
        if (v.fraction == dataId)
            return QStringLiteral("Запись: %1, дробная часть (%2)").arg(QString::fromUtf8(v.caption), hex);
    }
    return QStringLiteral("Датчик %1 (сырое значение)").arg(hex);
}

// A link quantity's curve, a bare number.
int addLinkSeries(SeriesStore &store, QuantityId id)
{
    const QuantityCatalog::Entry &e = QuantityCatalog::entry(id);
    return store.addSeries({QString::fromLatin1(e.key), QString::fromUtf8(e.plotLabel), QString()});
}

// The link is lost after this long without a link frame; its curves break there too.
constexpr qint64 LinkLostMs = 1500;

} // namespace

SeriesSubscriber::SeriesSubscriber(SeriesStore &store)
    : m_store(store), m_uplink(addLinkSeries(store, QuantityId::UplinkRssi)),
      m_downlink(addLinkSeries(store, QuantityId::DownlinkRssi)), m_a1(addLinkSeries(store, QuantityId::A1)),
      m_a2(addLinkSeries(store, QuantityId::A2))
{
    // 0 is a valid store index, so -1 marks a data ID not seen yet.
    m_hub.fill(-1);
    for (int index : {m_uplink, m_downlink, m_a1, m_a2})
        m_store.series(index).gapThreshold().setFixedMs(LinkLostMs);
}

void SeriesSubscriber::hubFrame(const HubFrameSample &sample)
{
    // The data ID indexes m_hub, so one outside 0 to HubIdLimit - 1 must be dropped before the
    // access.
    if (sample.dataId < 0 || sample.dataId >= HubIdLimit)
        return;
    // A reference, so the index from addSeries is remembered in m_hub and the label is built once
    // per ID.
    int &index = m_hub[std::size_t(sample.dataId)];
    if (index < 0)
        index = m_store.addSeries({SeriesIds::hubRaw(sample.dataId), hubLabel(sample.dataId), QString()});
    m_store.append(index, sample.timeMs, float(sample.value));
}

void SeriesSubscriber::linkFrame(const LinkFrameSample &sample)
{
    m_store.append(m_uplink, sample.timeMs, float(sample.uplinkRssi));
    m_store.append(m_downlink, sample.timeMs, float(sample.downlinkRssi));
    m_store.append(m_a1, sample.timeMs, float(sample.a1));
    m_store.append(m_a2, sample.timeMs, float(sample.a2));
}
