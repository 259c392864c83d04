#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace platform {

TGermanTranslations::TGermanTranslations() {
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    // qtbase holds the texts of the widgets and dialogs the program uses.
    loaded_ = translator_.load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&translator_);
}

TGermanTranslations::~TGermanTranslations() {
    if (loaded_)
        QCoreApplication::removeTranslator(&translator_);
}

} // namespace platform
