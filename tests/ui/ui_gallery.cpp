// Shows one window of the program on demo data, for looking at layouts on a real display:
//   xvfb-run -a sh -c 'quillfen_ui_gallery manager & sleep 2; import -window root manager.png'
#include "test_environment.h"

#include "domain/data_module.h"
#include "ui/dialogs/backup_setup_dialog.h"
#include "ui/dialogs/budget_file_manager_dialog.h"
#include "ui/dialogs/db_password_dialog.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/set_db_password_dialog.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/gui_host.h"
#include "ui/import/csv_config_dialog.h"
#include "ui/import/import_window.h"
#include "ui/main/main_window.h"
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>

#include <cstdio>

// Picks one dialog or window by the first argument and shows it on demo data built under
// testenv::Home(). Most branches run a modal dialog whose own loop keeps the program alive until
// it closes, then fall through to return 0. The main, main-menu and import branches return from
// inside the branch instead.
int main(int argc, char** argv) {
    testenv::Prepare();
    QApplication app(argc, argv);
    // With no argument this is an empty string, which matches no branch and ends in the usage
    // message with exit code 2.
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString home = testenv::Home();

    TGuiTdmHost host;
    // The settings file lives under testenv::Home(), next to the Documents folder where the demo
    // budget files are created below.
    Tdm dm(&host, home + QStringLiteral("/quillfen.ini"));
    const QString docs = home + QStringLiteral("/Documents/Quillfen/");
    // mkpath creates Documents/Quillfen and any missing parent folders, so the database files can
    // be created inside it.
    QDir().mkpath(docs);
    // Makes three demo entries; the third has a long alias and file name, so lists and columns
    // show how long text is laid out.
    for (const auto& [alias, name] :
         {std::pair{"My Finances", "quillfen.qfdb"}, std::pair{"Holiday savings", "holiday.qfdb"},
          std::pair{"Shared flat with a rather long name", "flat_2024_household.qfdb"}}) {
        dm.CreateDataBaseFile(docs + QString::fromLatin1(name));
        dm.AppendBudgetFile(
            std::make_unique<TBudgetFile>(docs + QString::fromLatin1(name), QString::fromLatin1(alias)));
    }
    // front() needs a non-empty list; it is non-empty here only because the loop above appended
    // three entries.
    dm.SaveBudgetFiles();
    dm.SetDefaultBudgetFileName(dm.BudgetFiles().front().get());

    // These hold the dialogs' outputs, which are never read afterwards.
    QString text;
    TBudgetFile entry;
    QString backup;
    store::TBackupSettings settings;
    settings.Location = docs + QStringLiteral("Backup/");
    if (which == QLatin1String("password")) {
        TfmDBPassword::GetPassword(text);
    } else if (which == QLatin1String("setpassword")) {
        TfmSetDBPassword::GetPassword(text);
    } else if (which == QLatin1String("welcome-add")) {
        TfmWelcome::doWelcome(dm, entry, backup, TfmWelcome::dtAdd);
    } else if (which == QLatin1String("welcome-restore")) {
        // The restore option can only be chosen once the modal dialog is open, so a timer 200 ms
        // later finds the active modal widget and clicks its rbRestore button. If no modal window
        // is up yet, or it has no such child, nothing happens and the dialog keeps its preselected
        // option.
        QTimer::singleShot(200, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                if (auto* rb = w->findChild<QAbstractButton*>(QStringLiteral("rbRestore")))
                    rb->click();
        });
        TfmWelcome::doWelcome(dm, *dm.BudgetFiles().front(), backup, TfmWelcome::dtEdit);
    } else if (which == QLatin1String("manager")) {
        TfmBudgetFileManager::GetBudgetFile(dm, nullptr);
    } else if (which == QLatin1String("backup")) {
        TfmBackupSetup::GetSettings(settings);
    } else if (which == QLatin1String("messagebox")) {
        ExecMessageBox(nullptr, QStringLiteral("Delete 12 transactions between 1/1/2024 and 1/31/2024?"), 308);
    } else if (which == QLatin1String("main") || which == QLatin1String("main-menu")) {
        // The main window and the import window need the data module created first; if creating it
        // fails, the exit code is 1.
        if (!dm.DataModuleCreate())
            return 1;
        TfmMain window(dm);
        window.show();
        // 300 ms after showing, the File menu pops up just below the menu bar at the window's left
        // edge. The timer has the window as its context object, so it does not fire once the
        // window is gone.
        if (which == QLatin1String("main-menu"))
            QTimer::singleShot(300, &window, [&window] {
                if (auto* menu = window.findChild<QMenu*>(QStringLiteral("mnFile")))
                    menu->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
            });
        return app.exec();
    } else if (which == QLatin1String("import") && argc > 2) {
        // import FILE [WIDTHxHEIGHT OUT.png]: the import window on FILE; with OUT the window (and the
        // CSV configuration, as OUT-csv.png) are saved as pictures of that size and the program ends.
        if (!dm.DataModuleCreate())
            return 1;
        // Adds demo categories to the freshly created data module, so the import window has
        // categories to offer for its rows.
        for (const auto& [name, type] : {std::pair{"Groceries", 1}, std::pair{"Eating out", 1},
                                         std::pair{"Utilities", 1}, std::pair{"Salary", 2}}) {
            TCategory c;
            c.Name = QString::fromLatin1(name);
            c.CategoryType = type;
            dm.AddCategory(c, true);
        }
        const QString file = QString::fromLocal8Bit(argv[2]);
        QSize size(1024, 600);
        // A size such as "800x500" splits into two parts and gives 800 by 500. Any other number of
        // parts keeps 1024x600, and a part that is not a number becomes 0 through toInt.
        if (argc > 3) {
            const QStringList parts = QString::fromLatin1(argv[3]).split(u'x');
            if (parts.size() == 2)
                size = QSize(parts[0].toInt(), parts[1].toInt());
        }
        const QString out = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
        TDefaultDialogHost dialogHost(dm, nullptr);
        TfmImportTransactions fm(dm, dialogHost);
        fm.resize(size);
        fm.edFileName->setText(file);
        fm.show();
        // Without OUT the window stays interactive. LoadFile is queued with a zero timer, so it
        // runs inside fm.exec() after the window is shown.
        if (out.isEmpty()) {
            QTimer::singleShot(0, &fm, [&fm, file] { fm.LoadFile(file); });
            return fm.exec();
        }
        // With OUT, LoadFile may open the CSV configuration dialog modally. This timer keeps
        // firing every 50 ms inside that nested loop. Once the configuration dialog is the active
        // modal widget, the timer stops itself, resizes and captures the dialog, then presses
        // Proceed so LoadFile can return.
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&poll, size, out] {
            if (auto* config = qobject_cast<TfmCSVConfig*>(QApplication::activeModalWidget())) {
                poll.stop();
                config->resize(size);
                QApplication::processEvents();
                QString name = out;
                // Example: "shots/import.png" becomes "shots/import-csv.png".
                name.insert(name.lastIndexOf(u'.'), QStringLiteral("-csv"));
                config->grab().save(name);
                config->btProceedClick();
            }
        });
        poll.start();
        fm.LoadFile(file);
        // Selects the second row so the picture shows a selection; processEvents lets layout and
        // painting finish before grab().
        fm.lvImport->selectRow(1);
        QApplication::processEvents();
        fm.grab().save(out);
        // The program ends here without entering an event loop, since both pictures are already
        // saved.
        return 0;
    } else {
        std::fprintf(stderr, "usage: quillfen_ui_gallery password|setpassword|welcome-add|welcome-restore|manager|"
                             "backup|messagebox|main|main-menu|import FILE [WxH OUT.png]\n");
        return 2;
    }
    return 0;
}
