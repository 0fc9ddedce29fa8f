#pragma once

#include "settings/MapSettings.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

// One tile server: its name, its address with {z}, {x} and {y}, and the
// credit its tiles must carry. Saving is possible only once all of it reads.
class TileTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    // `taken`: the addresses already in the list, which this one may not repeat.
    TileTemplateDialog(const QString &url, const TemplateLabel &label, const QStringList &taken,
                       QWidget *parent = nullptr);

    QString url() const;
    TemplateLabel label() const;
    // What keeps it from being saved; empty when it can be.
    QString problem() const;
    QString problemText() const;
    QString noteText() const;

private:
    void check();

    QStringList m_taken;
    QLineEdit *m_name;
    QLineEdit *m_url;
    QLineEdit *m_attribution;
    QLabel *m_problem;
    QLabel *m_note;
    QPushButton *m_save;
};
