#include "ui/application_language.h"

#include "app/translator.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <memory>

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void ApplyApplicationLanguage() {
    const QString code = Translator().Language();
    // "default" and English are the design texts: the system's locale stays as it is.
    const bool designTexts = code == TLingvarTranslator::kDefaultLanguage || code == TLingvarTranslator::kEnglish;
    const QLocale locale = designTexts ? QLocale::system() : QLocale(QString(code).replace(u'-', u'_'));
    QLocale::setDefault(locale);
    // Open windows take the new locale too (month and day names, a calendar's first day of the week);
    // windows made later start from the default.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->setLocale(locale);
    }

    static std::unique_ptr<QTranslator> qtTexts;
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts.get());
        qtTexts.reset();
    }
    if (!designTexts) {
        auto translator = std::make_unique<QTranslator>();
        // "qt_" loads qtbase's texts with the other modules' files the catalogue names.
        if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), QtTranslationsFolder())) {
            QCoreApplication::installTranslator(translator.get());
            qtTexts = std::move(translator);
        }
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QString language = code.section(u'-', 0, 0);
        QGuiApplication::setLayoutDirection(
            language == QStringLiteral("ar") || language == QStringLiteral("he") ? Qt::RightToLeft : Qt::LeftToRight);
    }
}
