// Stand-in for the synchronisation program. Called as
//   vesksync PROGRAM [/R:TITLE]
// it starts PROGRAM again with "RUN" and ends, as the real one does once
// its own work is done.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "uso: vesksync PROGRAMA [/R:TITULO]\n");
        return 2;
    }
    const QString program = args.first();
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "vesksync: programa não encontrado: %s\n", program.toLocal8Bit().constData());
        return 1;
    }
    return QProcess::startDetached(program, {QStringLiteral("RUN")}) ? 0 : 1;
}
