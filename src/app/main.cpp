#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Verolt"));
    label.resize(320, 568);
    label.show();
    return app.exec();
}
