#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "quillfen-cli: no commands yet" << Qt::endl;
    return 1;
}
