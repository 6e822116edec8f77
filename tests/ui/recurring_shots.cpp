// Not a test: saves pictures of the recurring tab and of the schedule, approval, bulk-delete and
// transaction-view windows on demo data, at the size of the screen it runs on:
//   xvfb-run -a -s "-screen 0 1024x600x24" quillfen_recurring_shots OUTDIR
#include "shots_support.h"
#include "test_environment.h"

#include "domain/data_module.h"
#include "ui/dialogs/approve_transactions_dialog.h"
#include "ui/dialogs/bulk_delete_dialog.h"
#include "ui/dialogs/schedule_dialog.h"
#include "ui/dialogs/transaction_view_dialog.h"
#include "ui/gui_host.h"
#include "ui/main/main_window.h"
#include "ui/main/recurring_tab.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Set once in main before any picture is saved: the output folder and the "WxH" size suffix.
QString g_out;
QString g_size;

void Save(QWidget* w, const QString& name) {
    // Each picture name ends with the screen size, so on a 1024x600 screen "recurring-tab" is
    // saved as recurring-tab-1024x600.png.
    shots::Save(w, QDir(g_out).filePath(name + QLatin1Char('-') + g_size + QStringLiteral(".png")));
}

// Grabs the next modal window once it is shown, then closes it.
void GrabModal(const QString& name) {
    // Arms the capture; each use below comes just before the call that opens the window it is
    // meant for.
    shots::GrabNextModal([name](QWidget* w) { Save(w, name); });
}

void AddSchedule(Tdm& dm, const QDate& next, int code, int type, int catid, double amount, const QString& notes,
                 bool hold = false, const QDate& end = QDate()) {
    TSchedule s;
    s.Date = next;
    s.EndDate = end;
    s.ScheduleType = code;
    s.TransactionType = type;
    s.Category = catid;
    (type == ttIncome ? s.AmountIn : s.AmountOut) = amount;
    s.Notes = notes;
    s.Hold = hold;
    dm.AddScheduleToDB(s);
}

} // namespace

int main(int argc, char** argv) {
    testenv::Prepare();
    QApplication app(argc, argv);
    // The argument check comes after QApplication is built, since QApplication takes argc by
    // reference and removes the Qt options it recognises.
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillfen_recurring_shots OUTDIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The suffix comes from the primary screen, e.g. "1024x600" for the screen size in the run
    // command above.
    g_size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    TGuiTdmHost host;
    const QString home = testenv::Home();
    Tdm dm(&host, home + QStringLiteral("/quillfen.ini"));
    const QString file = home + QStringLiteral("/shots.qfdb");
    // Removing the file of an earlier run gives every run the same freshly created demo data.
    QFile::remove(file);
    dm.CreateDataBaseFile(file);
    // AppendBudgetFile's result is passed to SetCurrentBudgetFile, which makes the new file
    // current before it is loaded.
    dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("My Finances"))));
    dm.LoadDatabase();
    dm.LoadScheduleTypes();
    dm.LoadCategories();
    const int rent = shots::AddCategory(dm, QStringLiteral("Rent and utilities"), 1, 0xCCE5FF);
    const int food = shots::AddCategory(dm, QStringLiteral("Groceries"), 1, 0x99FF99);
    const int car = shots::AddCategory(dm, QStringLiteral("Car"), 1, clWindow);
    const int salary = shots::AddCategory(dm, QStringLiteral("Salary"), 2, 0x00FF00);
    const QDate today = QDate::currentDate();
    AddSchedule(dm, today.addDays(-3), 4, 1, rent, 1450, QStringLiteral("Flat, Elm Street 12"), true);
    AddSchedule(dm, today.addDays(2), 4, 2, salary, 3210.55, QStringLiteral("Employer Ltd."));
    AddSchedule(dm, today.addDays(9), 1, 1, food, 95.2, QStringLiteral("Weekly shop"));
    // Its end date lies a month before its next date, so the schedule has already ended.
    AddSchedule(dm, today.addMonths(-1), 10, 1, car, 412, QStringLiteral("Insurance"), false, today.addMonths(-2));
    AddSchedule(dm, today, 6, 1, car, 60, QStringLiteral("Fuel, when needed"));
    AddSchedule(dm, today.addMonths(1), 5, 1, 0, 1234567.89, QStringLiteral("A very large yearly amount"));
    for (int i = 0; i < 12; ++i) {
        TTransaction t;
        // Spreads twelve transactions over the current month: the day offset is i * 2 modulo the
        // month's length, so in a 30-day month i = 0 to 11 gives offsets 0 to 22, all inside the
        // month.
        t.Date = QDate(today.year(), today.month(), 1).addDays(i * 2 % today.daysInMonth());
        t.TransactionType = 1;
        t.Category = i % 2 ? food : car;
        // Amounts rise in steps of 10.5, from 10.5 for the first receipt to 126 for the twelfth.
        t.AmountOut = 10.5 * (i + 1);
        t.Notes = QStringLiteral("Receipt %1").arg(i + 1);
        dm.AddTransactionToDB(t);
    }

    TfmMain window(dm);
    // The whole screen, as a maximized window has it (there is no window manager to maximize it).
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    // The delays are nested so each step runs after the previous one: 600 ms after showing, the
    // tab is switched, and 300 ms later the picture is taken so the tab has been drawn.
    QTimer::singleShot(600, [&] {
        window.SetActiveTab(TfmMain::tabRecurring);
        QTimer::singleShot(300, [&] {
            Save(&window, QStringLiteral("recurring-tab"));
            // The schedule dialog on the held rent schedule.
            dm.tmSchedule()->First();
            GrabModal(QStringLiteral("schedule-dialog"));
            TSchedule s;
            dm.FillSchedule(s);
            TfmSchedule::EditSchedule(dm, s, &window, &window);
            // The approval of all due occurrences (the yearly insurance has ended; add a daily one).
            AddSchedule(dm, today.addDays(-4), 0, 1, food, 4.2, QStringLiteral("Bakery"));
            GrabModal(QStringLiteral("approve-dialog"));
            // The store callback does nothing and returns 0, so the approval window can be
            // pictured without storing transactions.
            TfmApproveTransactions::ShowForApprove(
                dm, [&dm](const auto& callback, int atid) { return dm.TryProcessSchedule(callback, atid); },
                [](const std::vector<TTransaction*>&, const std::vector<QDate>&) { return 0; }, 0, &window, &window);
            GrabModal(QStringLiteral("bulk-delete-dialog"));
            TfmBulkDelete::GetBulkDeleteRange(dm.GetEarliestDate(), &window);
            GrabModal(QStringLiteral("transaction-view"));
            TfmTransactionView::ShowTransactionView(dm, window, today, TfmTransactionView::vrYearToDate, food, {},
                                                    &window);
            window.SetActiveTab(TfmMain::tabCategories);
            QTimer::singleShot(300, [&] {
                Save(&window, QStringLiteral("categories-tab"));
                // Ends app.exec below once the last picture is saved.
                app.quit();
            });
        });
    });
    // Every step above runs from timers, so nothing happens until this event loop runs.
    return app.exec();
}
