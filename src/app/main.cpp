#include <QApplication>
#include <QMainWindow>

// Until the application delegate lands, the program opens one empty main window
// and quits when it is closed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Dupliqa"));
    QApplication::setApplicationName(QStringLiteral("Dupliqa"));
    QApplication::setApplicationVersion(QStringLiteral(DUPLIQA_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Dupliqa"));
    window.resize(800, 560);
    window.show();
    return app.exec();
}
