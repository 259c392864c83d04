#pragma once

#include <QTranslator>

namespace platform {

// Qt's own texts in German (buttons "Ja", "Nein", "Abbrechen", the file dialogs, the context menus of
// edit fields), and German number and date formats in Qt's dialogs, for as long as it lives. The
// translations come from Qt's translations folder (Debian's qt6-translations-l10n); without them Qt
// keeps its English texts and nothing else changes. Threads: GUI.
class TGermanTranslations {
public:
    // Made once the application object exists: the translator is installed into it.
    TGermanTranslations();
    ~TGermanTranslations();
    TGermanTranslations(const TGermanTranslations&) = delete;
    TGermanTranslations& operator=(const TGermanTranslations&) = delete;

    // Whether Qt's German texts were found and are in force.
    bool Loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

} // namespace platform
