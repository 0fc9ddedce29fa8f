#pragma once

#include "settings/MapSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Подложки и GPS": the tile servers the map can use besides OpenStreetMap,
// added, changed and removed, and where the pilot's own position comes from.
class MapSourcesDialog : public QDialog
{
    Q_OBJECT
public:
    // `positionSources`: Qt Positioning's sources on this machine; empty
    // when the program is built without it, and then there is no GPS to choose.
    MapSourcesDialog(const MapSettings &choices, const QStringList &positionSources, QWidget *parent = nullptr);

    // The choices given, with the servers and the GPS as the pilot left them.
    MapSettings choices() const;
    QString gpsProblemText() const;

private:
    void fillList();
    void addTemplate();
    void editTemplate();
    void removeTemplate();
    void openEditor(int index);
    void gpsKindChosen();
    QString gpsProblem() const;
    void checkGps();
    QString gpsChoice() const;
    static QString templateText(const QString &url, const TemplateLabel &label);

    MapSettings m_choices;
    QStringList m_templates; // besides OpenStreetMap's, which is always first
    QListWidget *m_list;
    QPushButton *m_edit;
    QPushButton *m_remove;
    QComboBox *m_gpsKind;
    QLineEdit *m_gpsWhere;
    QLabel *m_gpsProblem;
    QPushButton *m_save;
};
