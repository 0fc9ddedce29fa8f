#include "SeriesSubscriber.h"

#include "SeriesIds.h"

SeriesSubscriber::SeriesSubscriber(SeriesStore &store)
    : m_store(store),
      m_uplink(store.addSeries({SeriesIds::UplinkRssi, QStringLiteral("RSSI модели"), QString()})),
      m_downlink(store.addSeries({SeriesIds::DownlinkRssi, QStringLiteral("RSSI телеметрии"), QString()})),
      m_a1(store.addSeries({SeriesIds::A1, QStringLiteral("A1"), QString()})),
      m_a2(store.addSeries({SeriesIds::A2, QStringLiteral("A2"), QString()}))
{
    m_hub.fill(-1);
}

void SeriesSubscriber::hubFrame(const HubFrameSample &sample)
{
    if (sample.dataId < 0 || sample.dataId >= HubIdLimit)
        return;
    int &index = m_hub[std::size_t(sample.dataId)];
    if (index < 0) {
        const QString hex = QStringLiteral("0x%1").arg(sample.dataId, 2, 16, QLatin1Char('0'));
        index = m_store.addSeries({SeriesIds::hubRaw(sample.dataId),
                                   QStringLiteral("Датчик %1 (сырое значение)").arg(hex), QString()});
    }
    m_store.append(index, sample.timeMs, float(sample.value));
}

void SeriesSubscriber::linkFrame(const LinkFrameSample &sample)
{
    m_store.append(m_uplink, sample.timeMs, float(sample.uplinkRssi));
    m_store.append(m_downlink, sample.timeMs, float(sample.downlinkRssi));
    m_store.append(m_a1, sample.timeMs, float(sample.a1));
    m_store.append(m_a2, sample.timeMs, float(sample.a2));
}
