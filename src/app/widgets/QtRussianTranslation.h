#pragma once

class QCoreApplication;

// Qt's own texts, those of the file dialogs and the standard buttons, in
// Russian like the rest of the window, whatever the system's language. They
// come from Debian's qt6-translations-l10n; without it they stay English.
class QtRussianTranslation
{
public:
    // False when the catalogue is not installed.
    static bool install(QCoreApplication &application);
};
