// quillfen-bench-generate <file> <transactions>: writes one generated budget file.
#include "budget_generator.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    // The count is parsed only when exactly two arguments follow the program name; otherwise ok
    // stays false and the usage text is shown.
    const int count = args.size() == 3 ? args[2].toInt(&ok) : 0;
    // A negative or unparsable count exits with status 2; zero is allowed and gives a file with
    // categories only.
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: quillfen-bench-generate <file> <transactions>\n");
        return 2;
    }
    bench::GenerateBudgetFile(args[1], count);
    return 0;
}
