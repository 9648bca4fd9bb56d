// The text view with a grey hint: the hint shows exactly while the view's own text is
// empty, whether the text changes by typing, by deleting or in code.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/UIPlaceHolderTextView.h"

#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {

const QString Hint = QStringLiteral("请输入您的宝贵意见");

struct FeedbackScreen
{
    ViewController *controller = new ViewController;
    UIPlaceHolderTextView *text = new UIPlaceHolderTextView(QRectF(10, 80, 300, 120));
    UIPlaceHolderTextView *other = new UIPlaceHolderTextView(QRectF(10, 220, 300, 80));

    explicit FeedbackScreen(const QString &hint = Hint)
    {
        controller->view()->setBackgroundColor(Qt::white);
        text->setPlaceHolder(hint);
        text->layer()->setBorderWidth(1);
        text->layer()->setBorderColor(Qt::lightGray);
        controller->view()->addSubview(text);
        controller->view()->addSubview(other);
        UiTestDriver::showRoot(controller);
    }
    // Draws the window as the platform would before a person sees it.
    QImage draw() const { return ScreenCapture::grab(controller); }
};

Label *hintOf(UIPlaceHolderTextView *view)
{
    return qobject_cast<Label *>(view->viewWithTag(UIPlaceHolderTextView::PlaceHolderLabelTag));
}

// The delete key, pressed in the view's editor as the customer would.
void deleteBackward(TextView *view, int count)
{
    auto *editor = view->findChild<QPlainTextEdit *>();
    QVERIFY(editor);
    for (int i = 0; i < count; ++i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    UiTestDriver::waitForMainQueue();
}

} // namespace

class TestUIPlaceHolderTextView : public QObject
{
    Q_OBJECT

private slots:
    void startsWithAnEmptyGreyHintAndNoLabel()
    {
        UIPlaceHolderTextView view(QRectF(0, 0, 200, 100));
        QVERIFY(!view.placeHolder().isNull());
        QVERIFY(view.placeHolder().isEmpty());
        QCOMPARE(view.placeHolderColor(), QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3, 1));
        QVERIFY(view.placeHolderLabel() == nullptr);
        view.setPlaceHolder(Hint);
        view.setText(QString()); // a check before the first drawing finds no label
        QVERIFY(hintOf(&view) == nullptr);
    }

    void firstDrawingShowsTheHintInGreyAtTheTopLeft()
    {
        FeedbackScreen screen;
        const QImage shot = screen.draw();
        ScreenCapture::save(shot, "placeholder-text-view-empty");

        Label *hint = hintOf(screen.text);
        QVERIFY(hint);
        QCOMPARE(screen.text->placeHolderLabel(), hint);
        QCOMPARE(hint->text(), Hint);
        QCOMPARE(hint->textColor(), QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3, 1));
        QCOMPARE(hint->font().pixelSize(), 14);
        QCOMPARE(hint->frame().topLeft(), QPointF(8, 8));
        QVERIFY(hint->frame().width() > 0 && hint->frame().width() <= 300 - 16);
        QVERIFY(hint->frame().height() > 0);
        QCOMPARE(hint->numberOfLines(), 0);
        QCOMPARE(hint->alpha(), 1.0);
        QVERIFY(!hint->isUserInteractionEnabled());
        // Behind everything else of the text view: the typed text draws over it.
        QCOMPARE(screen.text->subviews().first(), hint);

        // Grey ink where the hint is, none below it.
        bool grey = false;
        for (int x = 18; x < 18 + int(hint->frame().width()) && !grey; ++x)
            for (int y = 88; y < 88 + int(hint->frame().height()) && !grey; ++y) {
                const QColor c = ScreenCapture::colorAt(shot, QPointF(x, y));
                grey = c.red() < 235 && qAbs(c.red() - c.blue()) < 8;
            }
        QVERIFY(grey);
    }

    void typingHidesTheHintAndDeletingShowsItAgain()
    {
        FeedbackScreen screen;
        screen.draw();
        Label *hint = hintOf(screen.text);
        QVERIFY(hint);

        UiTestDriver::typeText(screen.text, QStringLiteral("好的"));
        QCOMPARE(screen.text->text(), QStringLiteral("好的"));
        QCOMPARE(hint->alpha(), 0.0);
        ScreenCapture::save(screen.draw(), "placeholder-text-view-typed");
        QCOMPARE(hint->alpha(), 0.0); // a redraw with text keeps it hidden

        deleteBackward(screen.text, 1);
        QCOMPARE(hint->alpha(), 0.0); // one character left
        deleteBackward(screen.text, 1);
        QVERIFY(screen.text->text().isEmpty());
        QCOMPARE(hint->alpha(), 1.0);
    }

    void textSetInCodeShowsOrHidesTheHint()
    {
        FeedbackScreen screen;
        // Set before the first drawing: the label is made hidden.
        screen.text->setText(QStringLiteral("司机很准时"));
        screen.draw();
        Label *hint = hintOf(screen.text);
        QVERIFY(hint);
        QCOMPARE(hint->alpha(), 0.0);

        screen.text->setText(QString());
        QCOMPARE(hint->alpha(), 1.0);
        screen.text->setText(QStringLiteral("x"));
        QCOMPARE(hint->alpha(), 0.0);
    }

    void emptyHintMakesNoLabel()
    {
        FeedbackScreen screen(QStringLiteral(""));
        screen.draw();
        QVERIFY(hintOf(screen.text) == nullptr);
        UiTestDriver::typeText(screen.text, QStringLiteral("a"));
        deleteBackward(screen.text, 1);
        screen.draw();
        QVERIFY(hintOf(screen.text) == nullptr);
    }

    void anotherViewsChangeIsJudgedByThisViewsOwnText()
    {
        FeedbackScreen screen;
        screen.draw();
        Label *hint = hintOf(screen.text);
        QVERIFY(hint);

        UiTestDriver::typeText(screen.other, QStringLiteral("abc"));
        QCOMPARE(hint->alpha(), 1.0); // this view is still empty

        screen.text->setText(QStringLiteral("已填写"));
        QCOMPARE(hint->alpha(), 0.0);
        screen.other->setText(QString());
        QCOMPARE(hint->alpha(), 0.0); // the other view's emptiness is not ours
    }

    void releasedViewStopsListening()
    {
        auto &center = NotificationCenter::defaultCenter();
        const int before = center.observerCount(TextView::TextDidChangeNotification);
        auto *view = new UIPlaceHolderTextView(QRectF(0, 0, 100, 50));
        QCOMPARE(center.observerCount(TextView::TextDidChangeNotification), before + 1);
        delete view;
        QCOMPARE(center.observerCount(TextView::TextDidChangeNotification), before);
        center.postNotificationName(TextView::TextDidChangeNotification);
    }
};

VEROLT_UI_TEST_MAIN(TestUIPlaceHolderTextView)
#include "tst_UIPlaceHolderTextView.moc"
