// Not a test: pictures of the main window and the transaction dialog in a pseudo-language made from
// the English text (every text a third longer, with accented letters; placeholders and accelerators
// kept), to see where a longer language would be cut, and the same right to left:
//   xvfb-run -a -s "-screen 0 1024x600x24" quillfen_language_shots OUTDIR
// Given language codes, the same pictures in those built-in languages ("pseudo-xx": the pseudo-language
// as language xx):
//   xvfb-run -a -s "-screen 0 1024x600x24" quillfen_language_shots OUTDIR de-de ru ar-sy
#include "shots_support.h"
#include "test_environment.h"

#include "app/translator.h"
#include "domain/data_module.h"
#include "ui/application_language.h"
#include "ui/gui_host.h"
#include "ui/main/main_window.h"
#include "ui/text_sections.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>

#include <cstdio>

namespace {

QString g_out;

void Save(QWidget* w, const QString& name) {
    shots::Save(w, QDir(g_out).filePath(name + QStringLiteral(".png")));
}

// A text a third longer with accented letters; "%s", "%1" and "&" stay as they are.
QString Pseudo(const QString& text) {
    static const QString plain = QStringLiteral("aeiouAEIOUcnsyz");
    static const QString accented = QStringLiteral("àéîöûÀÉÎÖÛçñšýž");
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%' && i + 1 < text.size()) {
            out += c;
            out += text[++i];
            continue;
        }
        const qsizetype k = plain.indexOf(c);
        out += k >= 0 ? accented[k] : c;
    }
    const int extra = int(text.size()) / 3;
    return text.trimmed().isEmpty() ? text : out + QString(extra, u'~');
}

QByteArray PseudoLanguage() {
    QByteArray out;
    for (const QString& line : QString::fromUtf8(FormatLanguageFile(AllTextSections())).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        out += (line.contains(u'[') || eq < 0 ? line : line.left(eq + 1) + Pseudo(line.mid(eq + 1))).toUtf8() + '\n';
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    testenv::Prepare();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillfen_language_shots OUTDIR [LANGUAGE...]\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    const QDir home(testenv::Home());
    RegisterProcessTextSections();
    TGuiTdmHost host;
    Tdm dm(&host, home.filePath(QStringLiteral("shots.ini")));
    const QString path = home.filePath(QStringLiteral("shots.qfdb"));
    QFile::remove(path);
    if (!dm.CreateDataBaseFile(path))
        return 1;
    dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(path, QStringLiteral("Family"))));
    dm.LoadDatabase();
    dm.LoadCategories();
    const int food = shots::AddCategory(dm, QStringLiteral("Groceries"), 1, 0x80C0FF);
    const int salary = shots::AddCategory(dm, QStringLiteral("Salary"), 2, 0x80FF80);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 6; ++i) {
        TTransaction t;
        t.Date = today.addDays(-i);
        t.TransactionType = i == 3 ? ttIncome : ttExpense;
        t.Category = i == 3 ? salary : food;
        (i == 3 ? t.AmountIn : t.AmountOut) = i == 3 ? 2450.0 : 12.5 * (i + 1);
        t.Notes = i == 3 ? QStringLiteral("pay") : QStringLiteral("market");
        dm.AddTransactionToDB(t);
    }
    dm.ApplySavedLanguage();

    QStringList tags;
    for (int i = 2; i < argc; ++i)
        tags << QString::fromLocal8Bit(argv[i]);
    if (tags.isEmpty())
        tags = {QStringLiteral("pseudo-de"), QStringLiteral("pseudo-he")};
    for (const QString& tag : tags) {
        // "pseudo-xx": the pseudo-language written as the user's file of language xx.
        const bool pseudo = tag.startsWith(QStringLiteral("pseudo-"));
        const QString code = pseudo ? tag.mid(7) : tag;
        if (pseudo) {
            QFile f(home.filePath(code + QStringLiteral(".lng")));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            f.write(PseudoLanguage());
        } else if (!Translator().IsTranslationAvailable(code)) {
            std::fprintf(stderr, "no language text %s\n", qPrintable(code));
            return 1;
        }
        Translator().SetLanguage(code);
        ApplyApplicationLanguage();
        dm.LoadCategories(); // the special categories' names, as at a start in this language
        dm.LoadScheduleTypes();
        TfmMain window(dm);
        window.resize(QGuiApplication::primaryScreen()->availableSize());
        window.show();
        QApplication::processEvents();
        Save(&window, QStringLiteral("main-%1").arg(tag));
        shots::GrabNextModal([tag](QWidget* w) { Save(w, QStringLiteral("transaction-%1").arg(tag)); });
        window.NewTransaction();
        window.close();
    }
    return 0;
}
