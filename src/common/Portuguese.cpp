/*
 * Makes Brazilian Portuguese the default locale and installs Qt's qtbase translation for it,
 * trying Qt's translations folder first and a "translations" folder beside the program second.
 */
#include "Portuguese.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vesk {

bool installPortuguese(QCoreApplication &app)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // Qt's installed translations first; a copy beside the program serves an
    // installation without them.
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    // Parented to the application so that it lives as long as the application; deleted when
    // neither folder holds the translation, while the locale stays set.
    auto *translator = new QTranslator(&app);
    for (const QString &folder : folders) {
        if (translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace vesk
