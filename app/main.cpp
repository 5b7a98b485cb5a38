#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvane"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
