// The yardsticks of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the app's size, bare or (with --text) with one line of Chinese text in the
// default font. It reports its first painted frame and, with a settling time, its
// memory again later, and ends, as the app's probe does.
#include "app/ProcessMemory.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {
class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_seen)
            return;
        m_seen = true;
        QTimer::singleShot(0, [] { ProcessMemory::reportFirstFrameAndEnd(false); });
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window w;
    w.resize(320, 568);
    if (app.arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("代驾服务"), &w))->move(20, 20);
    w.show();
    return app.exec();
}
