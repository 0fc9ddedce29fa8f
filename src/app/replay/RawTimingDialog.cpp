/*
 * Asks for a pace and a start time for raw bytes and gives them back as a RawTiming. The fields
 * are filled from the current timing, and timing() reads them back at any moment. An edit of the
 * start runs check(), which uses timing() itself as the test, so the message, the OK button and
 * the result agree.
 */
#include "app/replay/RawTimingDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

RawTimingDialog::RawTimingDialog(const RawTiming &current, QWidget *parent)
    : QDialog(parent), m_rate(new QDoubleSpinBox(this)), m_start(new QLineEdit(this)), m_problem(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QStringLiteral("Темп сырых байтов"));
    m_rate->setObjectName(QStringLiteral("rawRate"));
    m_start->setObjectName(QStringLiteral("rawStart"));
    m_problem->setObjectName(QStringLiteral("rawTimingProblem"));
    m_rate->setRange(0, RawTiming::MaxBytesPerSecond);
    m_rate->setDecimals(1);
    m_rate->setSuffix(QStringLiteral(" байт/с"));
    // 0 leaves the pace to the clock in the stream.
    m_rate->setSpecialValueText(QStringLiteral("по записи"));
    // Set after the range and the decimals, because the spin box clamps and rounds at once: under
    // its default range 5760 would be cut to 99.99.
    m_rate->setValue(current.bytesPerSecond);
    // The date is shown only if the start was given with one; otherwise the time stands alone, as
    // 11:58:40.
    if (current.start.isValid())
        m_start->setText(current.startHasDate ? current.start.toString(Qt::ISODateWithMs)
                                              : current.start.time().toString(Qt::ISODate));
    m_start->setPlaceholderText(QStringLiteral("по записи; 2024-06-14T11:58:40 или 11:58:40"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Темп:"), m_rate);
    form->addRow(QStringLiteral("Начало:"), m_start);
    form->addRow(m_problem);
    form->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_start, &QLineEdit::textChanged, this, &RawTimingDialog::check);
    // The start was filled in before textChanged was connected, so the first check is made by
    // hand.
    check();
}

std::optional<RawTiming> RawTimingDialog::timing() const
{
    RawTiming timing;
    timing.bytesPerSecond = m_rate->value();
    const QString start = m_start->text().trimmed();
    // An empty or blank field is valid and leaves the start as RawTiming has it by default; only
    // text that takeStart refuses gives no timing.
    if (!start.isEmpty() && !timing.takeStart(start))
        return std::nullopt;
    return timing;
}

void RawTimingDialog::check()
{
    const bool ok = timing().has_value();
    m_problem->setText(ok ? QString() : QStringLiteral("Начало не похоже на время ISO 8601"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}
